#include "LookupTestSupport.h"

#include "marc/MarcWriter.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace cangshu::test {

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

Ztest::Ztest() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("yaz-ztest"));
    if (program.isEmpty())
        return;
    const int port = freePort();
    // Threads rather than forked children, so that stopping the process stops every session.
    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("-T"), QStringLiteral("-l"),
                            m_dir.filePath(QStringLiteral("ztest.log")),
                            QStringLiteral("tcp:127.0.0.1:%1").arg(port)});
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(200)) {
            m_port = port;
            return;
        }
        QThread::msleep(50);
    }
}

Ztest::~Ztest() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

int Ztest::requests(const QString& kind) const {
    QFile log(m_dir.filePath(QStringLiteral("ztest.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count(QStringLiteral("[request] %1 ").arg(kind).toUtf8()));
}

Z3950Target Ztest::target(const QString& database) const {
    Z3950Target t;
    t.host = QStringLiteral("127.0.0.1");
    t.port = m_port;
    t.database = database;
    t.timeoutSeconds = 5;
    return t;
}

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
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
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
        const qsizetype at = buffer.toLower().indexOf("content-length:");
        const int length =
            at < 0 ? 0
                   : buffer.mid(at + 15, buffer.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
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
