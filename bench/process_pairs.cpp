// What the machine alone charges for more processes: pairs of processes pass a message back
// and forth, as a desk and its server session do, and each side reads and writes its own
// memory between messages, as both sides of a desk command do. The work a round trip is the
// same whatever the number of pairs, so any rise in the CPU a round trip with more pairs is
// the cost of sharing the cores and their caches among more processes, with no database and
// none of this system's code involved. The circulation stress bench runs a desk process and a
// server session per desk on the same cores; this one shows how much of its shortfall with more
// desks the machine alone would cause.
//
//   bench_process_pairs [--pairs 4] [--seconds 10] [--kb 64]
//
// --kb is the memory each process works in: its cache lines are walked once a message, in a
// fixed random order, each load waiting for the one before. With the default 64 KB the
// memory of 32 processes still fits the caches of two cores, and what rises is the cost of
// switching among more processes; with 256 KB or more it no longer fits.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kLine = 64;

struct alignas(kLine) Line {
    Line* next = nullptr;
    long long visits = 0;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The machine's CPU ticks so far and those its host took (steal); zeros when unreadable.
std::pair<long long, long long> machineTicks() {
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f)
        return {0, 0};
    long long v[8] = {};
    const int read = std::fscanf(f, "cpu %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1],
                                 &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    std::fclose(f);
    if (read != 8)
        return {0, 0};
    return {std::accumulate(std::begin(v), std::end(v), 0LL), v[7]};
}

bool exchange(int fd, char* message, std::size_t size, bool writeFirst) {
    if (writeFirst)
        return write(fd, message, size) == ssize_t(size) && read(fd, message, size) > 0;
    return read(fd, message, size) > 0 && write(fd, message, size) == ssize_t(size);
}

// One side of a pair: waits for the start (its end of `start` closing), then answers or asks
// until the deadline, walking its memory before every message. Writes its round trips and CPU
// seconds to `report` (and where the walk ended, so that the walk cannot be left out).
[[noreturn]] void side(int fd, bool asks, int start, int report, int seconds, std::size_t bytes) {
    // The memory's cache lines linked into one cycle in random order: walking it is a chain of
    // loads each waiting for the one before, as a lookup through pages and hash tables is.
    const std::size_t lines = std::max<std::size_t>(1, bytes / kLine);
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(getpid())));
    std::vector<Line> memory(lines);
    for (std::size_t i = 0; i < lines; ++i)
        memory[order[i]].next = &memory[order[(i + 1) % lines]];
    char go = 0;
    (void)!read(start, &go, 1); // end of file when the parent lets every pair begin
    const double cpuBefore = cpuSeconds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long long trips = 0;
    char message[64] = {};
    Line* at = &memory[0];
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < lines; ++i) {
            ++at->visits;
            at = at->next;
        }
        if (!exchange(fd, message, sizeof message, asks))
            break;
        ++trips;
    }
    shutdown(fd, SHUT_RDWR); // the other side's read ends
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%lld %.6f %lld\n", trips,
                                cpuSeconds() - cpuBefore, at->visits);
    (void)!write(report, text, std::size_t(n));
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 4, seconds = 10, kb = 64;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--pairs")
            pairs = value;
        else if (option == "--seconds")
            seconds = value;
        else if (option == "--kb")
            kb = value;
    }
    std::signal(SIGPIPE, SIG_IGN); // a side writing after the other ended just stops
    int start[2], report[2];
    if (pipe(start) != 0 || pipe(report) != 0) {
        std::perror("pipe");
        return 1;
    }
    for (int p = 0; p < pairs; ++p) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
            std::perror("socketpair");
            return 1;
        }
        for (int s = 0; s < 2; ++s) {
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                return 1;
            }
            if (pid == 0) {
                close(start[1]);
                close(report[0]);
                close(ends[1 - s]);
                side(ends[s], s == 0, start[0], report[1], seconds, std::size_t(kb) * 1024);
            }
        }
        close(ends[0]);
        close(ends[1]);
    }
    close(start[0]);
    close(report[1]);
    const auto [ticksBefore, stealBefore] = machineTicks();
    close(start[1]); // every side's read of the start returns: all begin together
    long long trips = 0;
    double cpu = 0;
    std::FILE* in = fdopen(report[0], "r");
    long long t = 0;
    double c = 0;
    long long visits = 0;
    int sides = 0;
    while (in && std::fscanf(in, "%lld %lf %lld", &t, &c, &visits) == 3) {
        trips += t;
        cpu += c;
        ++sides;
    }
    const auto [ticksAfter, stealAfter] = machineTicks();
    while (wait(nullptr) > 0) {
    }
    if (sides != 2 * pairs || trips == 0) {
        std::fprintf(stderr, "only %d of %d processes reported\n", sides, 2 * pairs);
        return 1;
    }
    trips /= 2; // each side counted every round trip
    std::printf("%d pairs, %d s, %d KB each: %.0f round trips/s, CPU a round trip %.1f us (both "
                "sides)",
                pairs, seconds, kb, double(trips) / seconds, cpu * 1e6 / double(trips));
    if (ticksAfter > ticksBefore)
        std::printf("; the host took %.0f %% of the cores",
                    100.0 * double(stealAfter - stealBefore) / double(ticksAfter - ticksBefore));
    std::printf("\n");
    return 0;
}
