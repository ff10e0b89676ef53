#pragma once
#include "lookup/Z3950Client.h"

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

namespace cangshu::test {

// A free TCP port on loopback (nothing listens on it when this returns).
int freePort();

// The real yaz-ztest listening on loopback, started by the test and stopped with it. Its port
// comes from a range the kernel never hands out to other connections, and a lock held for the
// server's life keeps test processes running side by side from taking the same one.
class Ztest {
public:
    Ztest();
    ~Ztest();
    Ztest(const Ztest&) = delete;
    Ztest& operator=(const Ztest&) = delete;
    bool installed() const { return m_installed; }
    bool running() const { return m_port > 0; }
    // Why a server that is installed is not running.
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // A target on this server; the database may carry ztest's options ("Default?search-delay=5").
    Z3950Target target(const QString& database = QStringLiteral("Default")) const;

private:
    enum class Start { Running, PortTaken, Failed };
    Start start(const QString& program, int port);
    void stop();

    QProcess m_process;
    QString m_log;
    int m_portLock = -1;
    int m_port = 0;
    bool m_installed = false;
    QString m_error;
};

// Ends the test unless the server runs: a skip when yaz-ztest is not installed, a failure
// when it is installed but did not come up.
#define CANGSHU_REQUIRE_ZTEST(server)                                                              \
    do {                                                                                           \
        if (!(server).installed())                                                                 \
            GTEST_SKIP() << "yaz-ztest is not installed (scripts/deps.sh installs it)";            \
        ASSERT_TRUE((server).running()) << (server).error().toStdString();                         \
    } while (false)

// Records what a retrieval reports, and cancels after a given number of records.
class RecordingProgress : public ProgressSink {
public:
    void setLabel(const QString& text) override { labels << text; }
    void setRange(int maximum) override { range = maximum; }
    void setValue(int value) override {
        this->value = value;
        if (cancelAfter > 0 && value >= cancelAfter)
            cancelled = true;
    }
    bool isCancelled() const override { return cancelled; }
    QStringList labels;
    int range = -1;
    int value = 0;
    int cancelAfter = 0;
    bool cancelled = false;
};

// A CNMARC book record with the fields the result list reads.
QByteArray cnmarcBook(const QString& title, const QString& isbn, const QString& price);

// A small HTTP/1.1 responder on loopback serving fixed answers by path (with query).
class HttpResponder : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        int delayMs = 0; // answer this late
    };
    HttpResponder();
    QString base() const; // "http://127.0.0.1:<port>"
    void serve(const QString& pathAndQuery, Answer answer) { m_answers[pathAndQuery] = answer; }
    QStringList requests; // "GET /path?query" in order

private:
    void handle(class QTcpSocket* socket);
    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};

// A small picture's bytes in the given format ("PNG", "JPG").
QByteArray pictureBytes(const char* format, int width = 20, int height = 30);

} // namespace cangshu::test
