/*
 * Test helpers for the lookup tests: a yaz-ztest Z39.50 server on a loopback port reserved by a
 * file lock, a fixed CNMARC book record, a canned HTTP responder and a small encoded picture.
 * Ztest's constructor walks a port range, taking each port's lock, probing the port, then starting
 * the server and waiting until it answers. start sets the log path and error text, and stop ends
 * the process and releases the lock. HttpResponder gathers each connection's bytes in a socket
 * property until a whole request is in, records it in requests, and replies from the table that
 * serve fills.
 */
#include "LookupTestSupport.h"

#include "marc/MarcWriter.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cangshu::test {

// Port 0 lets the system choose an unused port; the probe closes when it goes out of scope on
// return, so the port is only known to be free at that moment.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

namespace {

// Below the kernel's ephemeral ports (32768 up), so that no outgoing connection holds one.
constexpr int kFirstPort = 21000;
// Ports 21000 to 28999.
constexpr int kPorts = 8000;
// Bounds both the wait for the process to start and the wait for it to answer.
constexpr int kStartSeconds = 30;

// Holds the port's lock file in the temporary folder until the descriptor is closed (or the
// process ends); -1 when another process holds it.
int lockPort(int port) {
    const QByteArray path =
        QDir::temp().filePath(QStringLiteral("cangshu-test-port-%1.lock").arg(port)).toLocal8Bit();
    // O_CLOEXEC keeps the started yaz-ztest from inheriting the descriptor, so the lock ends when
    // stop closes it, not when the child exits.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // LOCK_NB fails at once instead of waiting while another test process holds this port.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Catches ports held by programs that take no lock file; the probe releases the port again on
// return.
bool portFree(int port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(port));
}

} // namespace

Ztest::Ztest() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("yaz-ztest"));
    if (program.isEmpty())
        return;
    m_installed = true;
    // The starting point spreads parallel processes over the range: pid 1000 gives 7919000 % 8000
    // = 7000, so the walk runs 28000 to 28999, then wraps to 21000.
    const int first = int(QCoreApplication::applicationPid() * 7919 % kPorts);
    int taken = 0;
    // Gives up after 20 ports whose bind failed, or after the whole range.
    for (int i = 0; i < kPorts && taken < 20; ++i) {
        const int port = kFirstPort + (first + i) % kPorts;
        // Each try overwrites the descriptor; the stop at the end of the loop closed the previous
        // one.
        m_portLock = lockPort(port);
        if (m_portLock < 0)
            continue;
        if (portFree(port)) {
            switch (start(program, port)) {
            case Start::Running:
                m_port = port;
                return;
            case Start::Failed:
                // Any failure other than a taken port ends the search, keeping start's error text.
                stop();
                return;
            case Start::PortTaken:
                ++taken;
                break;
            }
        }
        // Releases the lock (and any process) of a port that could not be used before trying the
        // next.
        stop();
    }
    // Keeps the last start's reason when one was tried; this text appears only if no start was
    // tried.
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free port for yaz-ztest from %1 to %2")
                      .arg(kFirstPort)
                      .arg(kFirstPort + kPorts - 1);
}

Ztest::Start Ztest::start(const QString& program, int port) {
    m_log = temporaryFolder() + QStringLiteral("/ztest-%1.log").arg(port);
    // Threads rather than forked children, so that stopping the process stops every session.
    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("-T"), QStringLiteral("-l"), m_log,
                            QStringLiteral("tcp:127.0.0.1:%1").arg(port)});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    // What it wrote to its log, else to its output.
    auto log = [this] {
        QFile f(m_log);
        // Falls back to the merged stdout/stderr when the log file is missing or empty.
        const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return QString::fromLocal8Bit(text.isEmpty() ? m_process.readAll() : text).trimmed();
    };
    if (!m_process.waitForStarted(kStartSeconds * 1000)) {
        m_error =
            QStringLiteral("yaz-ztest is installed but does not start: ") + m_process.errorString();
        return Start::Failed;
    }
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) {
            const QString why = log();
            m_error = QStringLiteral("yaz-ztest ended on port %1 (exit code %2): %3")
                          .arg(port)
                          .arg(m_process.exitCode())
                          .arg(why);
            // Only a failed bind sends the constructor on to another port; any other exit is
            // final.
            return why.contains(QLatin1String("Address already in use")) ? Start::PortTaken
                                                                         : Start::Failed;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        // Connected to this server, not to one that held the port and made it fail to bind.
        const bool connected = probe.waitForConnected(200);
        // Also notices the process's end.
        m_process.waitForFinished(50);
        // A connection alone could reach another listener on the port, so the process must also
        // still be running.
        if (connected && m_process.state() != QProcess::NotRunning)
            return Start::Running;
    }
    m_error = QStringLiteral("yaz-ztest is installed but did not answer on port %1 within %2 s: %3")
                  .arg(port)
                  .arg(kStartSeconds)
                  .arg(log());
    return Start::Failed;
}

// Can be called more than once: it checks the process state and resets the lock to -1. It sends
// terminate, then kill if the process is still alive after 3 s.
void Ztest::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    if (m_portLock >= 0)
        ::close(m_portLock);
    m_portLock = -1;
}

Ztest::~Ztest() {
    stop();
}

Z3950Target Ztest::target(const QString& database) const {
    Z3950Target t;
    t.host = QStringLiteral("127.0.0.1");
    // Zero when the server is not running.
    t.port = m_port;
    t.database = database;
    t.timeoutSeconds = 5;
    return t;
}

// Only the title (200$a), ISBN (010$a) and price (010$d) vary; every other field is the same for
// each record, including control number 0001.
QByteArray cnmarcBook(const QString& title, const QString& isbn, const QString& price) {
    MarcWriter w;
    w.controlField(QStringLiteral("001"), QStringLiteral("0001"));
    w.dataField(QStringLiteral("010"), QStringLiteral("  "),
                {{u'a', isbn}, {u'b', QStringLiteral("精装")}, {u'd', price}});
    w.dataField(QStringLiteral("101"), QStringLiteral("0 "), {{u'a', QStringLiteral("chi")}});
    w.dataField(QStringLiteral("200"), QStringLiteral("1 "),
                {{u'a', title},
                 {u'd', QStringLiteral("副题")},
                 {u'e', QStringLiteral("说明")},
                 {u'f', QStringLiteral("张三著")},
                 {u'g', QStringLiteral("李四译")},
                 {u'h', QStringLiteral("第2册")}});
    w.dataField(QStringLiteral("205"), QStringLiteral("  "), {{u'a', QStringLiteral("2版")}});
    w.dataField(QStringLiteral("210"), QStringLiteral("  "),
                {{u'a', QStringLiteral("北京")},
                 {u'b', QStringLiteral("海淀区")},
                 {u'c', QStringLiteral("某某出版社")},
                 {u'd', QStringLiteral("2020")}});
    w.dataField(QStringLiteral("215"), QStringLiteral("  "),
                {{u'a', QStringLiteral("300页")},
                 {u'd', QStringLiteral("26cm")},
                 {u'e', QStringLiteral("光盘1张")}});
    w.dataField(QStringLiteral("225"), QStringLiteral("2 "), {{u'a', QStringLiteral("某丛书")}});
    w.dataField(QStringLiteral("330"), QStringLiteral("  "),
                {{u'a', QStringLiteral("It's a book")}});
    w.dataField(QStringLiteral("606"), QStringLiteral("0 "), {{u'a', QStringLiteral("计算机")}});
    w.dataField(QStringLiteral("690"), QStringLiteral("  "), {{u'a', QStringLiteral("TP311")}});
    return w.toIso2709();
}

HttpResponder::HttpResponder() {
    // Port 0 picks a free port, which base reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            // Parenting to the responder deletes leftover sockets with it.
            s->setParent(this);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { handle(s); });
        }
    });
}

QString HttpResponder::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void HttpResponder::handle(QTcpSocket* socket) {
    // One request per connection: gather it until its head (and a POST's body) is complete.
    const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(requestLine.value(0));
    QString target = QString::fromLatin1(requestLine.value(1));
    if (method == QLatin1String("POST")) {
        // The header is matched case-insensitively; 15 is the length of "content-length:". For
        // "Content-Length: 7\r\n" the slice after the colon trims to 7.
        const qsizetype at = buffer.toLower().indexOf("content-length:");
        const int length =
            at < 0 ? 0
                   : buffer.mid(at + 15, buffer.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        // The body starts 4 bytes after the blank line's start; wait until all of it has arrived.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // A POST body is appended as a query, so serve keys of the form "/path?body" match it just
        // like a GET.
        target += u'?' + QString::fromLatin1(buffer.mid(headerEnd + 4, length));
    }
    socket->setProperty("buffer", QByteArray());
    requests << method + u' ' + target;
    const Answer answer =
        m_answers.value(target, Answer{404, "text/html", "<html>not here</html>", 0});
    auto reply = [socket, answer] {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          (answer.status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: " + answer.contentType +
                          "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head + answer.body);
        socket->disconnectFromHost();
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, reply);
    else
        reply();
}

QByteArray pictureBytes(const char* format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace cangshu::test
