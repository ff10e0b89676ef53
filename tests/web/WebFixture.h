#pragma once
#include "support/TestDatabase.h"
#include "web/WebServer.h"

#include <QJsonObject>
#include <atomic>
#include <httplib.h>
#include <thread>

namespace cangshu::test {

// A browser's side of one conversation: the session cookie it was given, kept as a browser
// keeps it.
class Browser {
public:
    explicit Browser(int port, std::string address = {});
    struct Answer {
        int status = 0;
        std::string body;
        httplib::Headers headers;
        QJsonObject json() const;
        std::string header(const std::string& name) const;
    };
    Answer get(const std::string& path, bool json = true);
    Answer post(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& fields, bool json = true);
    // Signs in through the form (GET /login for the token, POST /login).
    Answer signIn(const QString& reader, const QString& password);
    // The session's form token, as a page hands it out.
    std::string token();

    std::string cookie;
    std::string forwardedFor; // sent as X-Forwarded-For when set

private:
    Answer keep(const httplib::Result& r);
    httplib::Client m_client;
};

// A library on a real database (a SQLite file, or the PostgreSQL test database) with two
// readers who have web passwords, and the web catalogue serving it on a free loopback port.
class WebTest : public ::testing::TestWithParam<Engine> {
protected:
    static QDate today() { return {2024, 5, 10}; }
    static QString password() { return QStringLiteral("secret-1"); }
    void SetUp() override;
    void TearDown() override;

    Database& db() { return *m_db; }
    int port() const { return m_server->port(); }
    Browser browser() { return Browser(port()); }
    // Moves the server's clock of sessions and sign-in limits on.
    void advance(std::chrono::minutes minutes) { m_elapsed += int(minutes.count()); }

    qint64 addBook(const QString& number, const QString& title,
                   const QString& state = QStringLiteral("在馆"));
    qint64 addLoan(const QString& reader, qint64 bookId, int daysAgo, int dueInDays);
    int count(const QString& sql) { return m_db->scalar(sql, {}, 0).toInt(); }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<web::WebServer> m_server;
    std::thread m_serving;
    std::atomic<int> m_elapsed{0}; // minutes
};

} // namespace cangshu::test
