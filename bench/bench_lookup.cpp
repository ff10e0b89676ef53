// A Z39.50 search by ISBN on loopback against yaz-ztest: connect, search, fetch 30 records,
// parse them and fill the result list "选择搜索到的信息". The target is under 300 ms.
// The retrieval alone is also set beside yaz-client doing the same (open, find, show 1+30),
// in alternating rounds: medians and ranges of the wall times and of the CPU times.
#include "lookup/IsbnLookup.h"
#include "lookup/ui/LookupChoosers.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace cangshu;

namespace {

// yaz-ztest on a free loopback port for the whole run.
struct Server {
    // A port of 0 means no server is running, and every benchmark checks this before it starts.
    QProcess process;
    int port = 0;
    Server() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("yaz-ztest"));
        if (program.isEmpty())
            return;
        // Listening on port 0 lets the system pick a free loopback port. The probe is closed so
        // that yaz-ztest can bind that port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int p = probe.serverPort();
        probe.close();
        process.start(program,
                      {QStringLiteral("-T"), QStringLiteral("-l"), QStringLiteral("/dev/null"),
                       QStringLiteral("tcp:127.0.0.1:%1").arg(p)});
        // Tries a connection every 200 ms plus 50 ms for up to 10 s. port is set only once a
        // connection succeeds, and the loop also ends if the process fails to start.
        const QDeadlineTimer deadline(10000);
        while (process.waitForStarted(100) && !deadline.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(p));
            if (s.waitForConnected(200)) {
                port = p;
                return;
            }
            QThread::msleep(50);
        }
    }
    // Runs at static destruction, after all benchmarks. It asks the server to stop and waits up to
    // 3 s.
    ~Server() {
        process.terminate();
        process.waitForFinished(3000);
    }
    Z3950Target target() const {
        Z3950Target t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = port;
        t.database = QStringLiteral("Default");
        return t;
    }
};

// One server for all the benchmarks of the run.
Server& ztest() {
    // A function-local static, so the server starts on the first call and only once per run.
    static Server server;
    return server;
}

void BM_Z3950SearchToFilledList(benchmark::State& state) {
    if (!ztest().port) {
        state.SkipWithError("yaz-ztest is not installed");
        return;
    }
    const Z3950Target target = ztest().target();
    SilentProgress progress;
    for (auto _ : state) {
        // Each iteration times the whole path: search, fetching 30 records, parsing, and building
        // the chooser whose grid must end with 30 rows.
        const Z3950Lookup z = searchZ3950(target, isbnQuery(QStringLiteral("30")), 30, progress);
        const auto chooser = webBookChooser(z.list.items);
        if (chooser->grid()->rowCount() != 30)
            state.SkipWithError("the list did not fill");
        benchmark::DoNotOptimize(chooser.get());
    }
}
BENCHMARK(BM_Z3950SearchToFilledList)->Unit(benchmark::kMillisecond);

// Adds user and system time in milliseconds. For example, 1 s user plus 250,000 µs system gives
// 1000 + 250 = 1250 ms. RUSAGE_CHILDREN counts only children that have ended and been waited for.
double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return 1000.0 * (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}

// The median of an even count averages the two middle values; sorted 1, 2, 3, 5 gives 2.5. With
// the 21 iterations used here it is simply index 10.
void putFigures(benchmark::State& state, const char* name, QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    state.counters[std::string(name) + "_median"] =
        n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    state.counters[std::string(name) + "_min"] = values.first();
    state.counters[std::string(name) + "_max"] = values.last();
}

// Rounds alternating our retrieval of the 30 records with yaz-client's (a process of its own:
// its figures include its start).
void BM_Z3950RetrievalAgainstClient(benchmark::State& state) {
    const QString client = QStandardPaths::findExecutable(QStringLiteral("yaz-client"));
    if (!ztest().port || client.isEmpty()) {
        state.SkipWithError("yaz-ztest or yaz-client is not installed");
        return;
    }
    const Z3950Target target = ztest().target();
    QTemporaryFile commands;
    if (!commands.open())
        return;
    commands.write(QStringLiteral("open tcp:127.0.0.1:%1/Default\nfind @attr 1=7 \"30\"\n"
                                  "show 1+30\nquit\n")
                       .arg(ztest().port)
                       .toUtf8());
    // Flushing writes the commands to disk before yaz-client opens the file by its name.
    commands.flush();
    SilentProgress progress;
    QList<double> ours, oursCpu, theirs, theirsCpu;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Our wall and CPU figures cover retrieveZ3950 alone, without filling a list, so they
        // match what yaz-client does.
        const double cpu = cpuMs(RUSAGE_SELF);
        const Z3950Retrieval r =
            retrieveZ3950(target, isbnQuery(QStringLiteral("30")), 30, progress);
        ours << double(timer.nsecsElapsed()) / 1e6;
        oursCpu << cpuMs(RUSAGE_SELF) - cpu;
        if (r.records.size() != 30)
            state.SkipWithError("the retrieval lost records");

        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        // The children's CPU total rises only after waitForFinished has reaped the client. The
        // difference is therefore that client's own CPU time, including its start.
        const double childCpu = cpuMs(RUSAGE_CHILDREN);
        timer.restart();
        p.start(client, {QStringLiteral("-f"), commands.fileName()});
        p.waitForFinished(30000);
        theirs << double(timer.nsecsElapsed()) / 1e6;
        theirsCpu << cpuMs(RUSAGE_CHILDREN) - childCpu;
    }
    putFigures(state, "ours_ms", ours);
    putFigures(state, "ours_cpu_ms", oursCpu);
    putFigures(state, "client_ms", theirs);
    putFigures(state, "client_cpu_ms", theirsCpu);
}
// An odd count of 21 rounds gives each median a single middle value.
BENCHMARK(BM_Z3950RetrievalAgainstClient)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21)
    ->UseRealTime();

} // namespace
