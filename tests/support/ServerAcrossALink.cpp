/*
 * Puts the test's PostgreSQL server behind a veth pair whose far end lives in a network namespace
 * of this process's own. A relay thread accepts TCP connections on the far address and starts one
 * pump thread per client, which copies bytes to and from the server's unix socket. cut() and
 * mend() take the far end down and up, so packets vanish without a reset reaching either side. The
 * destructor raises m_stop, which every relay and pump loop checks at least every 100 ms. It then
 * joins the threads and deletes the namespace and the near link.
 */
#include "ServerAcrossALink.h"
#include "TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cangshu::test {

using namespace Qt::StringLiterals;

namespace {

// Success needs a normal exit with code 0 within 10 s. Otherwise `why`, when given, gets the
// arguments and the trimmed standard error.
bool ip(const QStringList& args, QString* why = nullptr) {
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    const bool ran = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
    if (ran && p.exitCode() == 0)
        return true;
    if (why)
        *why =
            QStringLiteral("ip %1: %2")
                .arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return false;
}

// Writes all of it; false once the other end is gone.
bool sendAll(int fd, const char* data, ssize_t size) {
    // Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into a
    // failed send rather than SIGPIPE.
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

int connectToSocket(const QString& path) {
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    // The path and its terminating zero must fit sun_path, which the zeroed struct supplies. A
    // longer path gives -1, as does a failed connect.
    if (size_t(bytes.size()) >= sizeof to.sun_path)
        return -1;
    memcpy(to.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A test process killed before it took its link down leaves it behind, and its addresses
// could clash with a later process's.
void removeLinksOfEndedProcesses() {
    QProcess list;
    list.start(u"ip"_s, {u"netns"_s, u"list"_s});
    if (!list.waitForFinished(10000))
        return;
    const QString prefix = u"cangshu-link-"_s;
    for (const QString& line : QString::fromLocal8Bit(list.readAllStandardOutput()).split(u'\n')) {
        // `ip netns list` may add details after the name, so only the first word is taken.
        const QString name = line.section(u' ', 0, 0);
        bool number = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&number);
        // Only names with the prefix and a numeric suffix whose process no longer has a /proc
        // entry are removed.
        if (!name.startsWith(prefix) || !number || QFileInfo::exists(u"/proc/%1"_s.arg(pid)))
            continue;
        ip({u"netns"_s, u"delete"_s, name});
        // The near link's name is rebuilt from the pid exactly as open() builds it.
        ip({u"link"_s, u"delete"_s, u"csn%1"_s.arg(pid % 10000000)});
    }
}

} // namespace

std::unique_ptr<ServerAcrossALink> ServerAcrossALink::open(const Database& testDatabase,
                                                           QString* why) {
    if (!testDatabase.isPostgres()) {
        *why = QStringLiteral("a server connection");
        return nullptr;
    }
    const PostgresParams server = postgresParams();
    // The relay reaches the server only through a unix socket path, so a TCP host is refused here.
    if (!server.host.startsWith(u'/')) {
        *why = QStringLiteral("the test server is not on a unix socket");
        return nullptr;
    }
    removeLinksOfEndedProcesses();
    std::unique_ptr<ServerAcrossALink> link(new ServerAcrossALink);
    const int pid = int(::getpid());
    link->m_server = server;
    link->m_namespace = QStringLiteral("cangshu-link-%1").arg(pid);
    // Taking the pid modulo 10000000 keeps "csn" plus at most seven digits within the 15
    // characters Linux allows for an interface name.
    link->m_near = QStringLiteral("csn%1").arg(pid % 10000000);
    link->m_far = QStringLiteral("csf%1").arg(pid % 10000000);
    const QString net = QStringLiteral("10.231.%1.").arg(pid % 250 + 1);
    link->m_farAddress = net + u'2';
    const QString ns = link->m_namespace;
    // The names are already set, so any failure from here on lets the destructor delete whatever
    // was made.
    if (!ip({u"netns"_s, u"add"_s, ns}, why))
        return nullptr;
    if (!ip({u"link"_s, u"add"_s, link->m_near, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s,
             link->m_far, u"netns"_s, ns},
            why) ||
        !ip({u"addr"_s, u"add"_s, net + u"1/24"_s, u"dev"_s, link->m_near}, why) ||
        !ip({u"link"_s, u"set"_s, link->m_near, u"up"_s}, why) ||
        !ip({u"-n"_s, ns, u"addr"_s, u"add"_s, net + u"2/24"_s, u"dev"_s, link->m_far}, why) ||
        !ip({u"-n"_s, ns, u"link"_s, u"set"_s, link->m_far, u"up"_s}, why))
        return nullptr;

    // The relay listens on the far side: a thread enters the namespace just to make the socket.
    std::thread([&] {
        // setns moves only the calling thread, so a short-lived thread enters the namespace while
        // the test's threads stay outside. The socket keeps the namespace it was made in.
        const int nsFd = ::open(("/var/run/netns/" + ns).toLocal8Bit().constData(), O_RDONLY);
        if (nsFd < 0 || ::setns(nsFd, CLONE_NEWNET) != 0) {
            if (nsFd >= 0)
                ::close(nsFd);
            return;
        }
        ::close(nsFd);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        ::inet_pton(AF_INET, link->m_farAddress.toLatin1().constData(), &at.sin_addr);
        socklen_t size = sizeof at;
        // Binding with port 0 lets the kernel choose a port, and getsockname reads it back into
        // m_port.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
            ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
            link->m_listener = fd;
            link->m_port = ntohs(at.sin_port);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }).join();
    // m_listener stays -1 when opening, entering or binding in the namespace failed.
    if (link->m_listener < 0) {
        *why = QStringLiteral("no listening socket in the namespace");
        return nullptr;
    }
    // The relay starts only after the listener exists. It gets a raw pointer because the object
    // owns and joins the thread.
    link->m_accepting = std::thread([l = link.get()] { l->relay(); });
    return link;
}

ServerAcrossALink::~ServerAcrossALink() {
    // m_stop goes first so that the relay and every pump leave their 100 ms poll loops.
    m_stop = true;
    // The accepting thread is joined before the pumps, so no new pump can be appended while the
    // vector is walked.
    if (m_accepting.joinable())
        m_accepting.join();
    for (std::thread& t : m_pumps)
        t.join();
    if (m_listener >= 0)
        ::close(m_listener);
    if (!m_namespace.isEmpty())
        ip({u"netns"_s, u"delete"_s, m_namespace});
    if (!m_near.isEmpty())
        ip({u"link"_s, u"delete"_s, m_near});
}

// Keeps the server's user and database but points host and port at the relay's far address.
PostgresParams ServerAcrossALink::params(int patienceSeconds) const {
    PostgresParams p = m_server;
    p.host = m_farAddress;
    p.port = m_port;
    p.silenceSeconds = patienceSeconds;
    p.connectTimeoutSeconds = patienceSeconds;
    return p;
}

void ServerAcrossALink::cut() {
    // Only the far end is set down, inside the namespace. The near end stays up, so the kernel
    // drops packets and tells neither side.
    ip({u"-n"_s, m_namespace, u"link"_s, u"set"_s, m_far, u"down"_s});
}

void ServerAcrossALink::mend() {
    ip({u"-n"_s, m_namespace, u"link"_s, u"set"_s, m_far, u"up"_s});
    // Back once the far side is reached again (the link coming up and finding its neighbour
    // takes a moment, and meanwhile a connection is refused as having no route).
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(m_port));
    ::inet_pton(AF_INET, m_farAddress.toLatin1().constData(), &to.sin_addr);
    // Probes with fresh TCP connects up to 100 times, 100 ms apart. After about 10 s without
    // success it returns anyway.
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        ::close(fd);
        if (reached)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void ServerAcrossALink::relay() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The short poll timeout lets the loop notice m_stop within about 100 ms.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // The mutex guards m_pumps against the destructor's walk.
        std::lock_guard lock(m_mutex);
        m_pumps.emplace_back([this, client] { pump(client); });
    }
}

// Bytes both ways between one client and the server, until either end closes or the link
// is taken down. A cut link is felt by neither: what the client sends never arrives.
void ServerAcrossALink::pump(int client) {
    // Each client gets its own server connection on PostgreSQL's socket file, for example
    // "/tmp/pg/.s.PGSQL.5432". When that fails, the loop is skipped and the client is closed.
    const int server =
        connectToSocket(QStringLiteral("%1/.s.PGSQL.%2").arg(m_server.host).arg(m_server.port));
    char buffer[16384];
    while (server >= 0 && !m_stop) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 100) <= 0)
            continue;
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
            if (!ends[i].revents)
                continue;
            // MSG_DONTWAIT keeps a readiness event without data from blocking. A result of 0 (peer
            // closed) or an error ends both directions.
            const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            open = got > 0 && sendAll(ends[1 - i].fd, buffer, got);
        }
        if (!open)
            break;
    }
    if (server >= 0)
        ::close(server);
    ::close(client);
}

} // namespace cangshu::test
