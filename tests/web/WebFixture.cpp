#include "WebFixture.h"

#include "core/Password.h"
#include "core/Schema.h"
#include "core/Seed.h"

#include <QJsonDocument>

namespace cangshu::test {

Browser::Browser(int port, std::string address)
    : forwardedFor(std::move(address)), m_client("127.0.0.1", port) {
    // Sixty seconds gives slow sign-ins, with their password hashing, time to answer.
    m_client.set_read_timeout(60);
}

QJsonObject Browser::Answer::json() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::string Browser::Answer::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

Browser::Answer Browser::keep(const httplib::Result& r) {
    Answer a;
    // A failed request leaves a default Answer and the cookie untouched.
    if (!r)
        return a;
    a.status = r->status;
    a.body = r->body;
    a.headers = r->headers;
    const std::string set = r->get_header_value("Set-Cookie");
    if (!set.empty()) {
        // For "cangshu_session=abc; Path=/" the first part is "cangshu_session=abc" and the value
        // is "abc". Max-Age=0 means the server ended the session, so the cookie is forgotten.
        const std::string pair = set.substr(0, set.find(';'));
        const std::string value = pair.substr(pair.find('=') + 1);
        cookie = set.find("Max-Age=0") != std::string::npos ? std::string() : value;
    }
    return a;
}

static httplib::Headers headersOf(const std::string& cookie, const std::string& forwarded,
                                  bool json) {
    httplib::Headers h;
    if (!cookie.empty())
        h.emplace("Cookie", "cangshu_session=" + cookie);
    if (!forwarded.empty())
        h.emplace("X-Forwarded-For", forwarded);
    // The Accept header chooses whether the server answers with JSON or HTML.
    h.emplace("Accept", json ? "application/json" : "text/html");
    return h;
}

Browser::Answer Browser::get(const std::string& path, bool json) {
    return keep(m_client.Get(path.c_str(), headersOf(cookie, forwardedFor, json)));
}

Browser::Answer Browser::post(const std::string& path,
                              const std::vector<std::pair<std::string, std::string>>& fields,
                              bool json) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        // Names are sent as they are, while values are percent-encoded as form data.
        body += name + '=' + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    }
    return keep(m_client.Post(path.c_str(), headersOf(cookie, forwardedFor, json), body,
                              "application/x-www-form-urlencoded"));
}

std::string Browser::token() {
    // This GET also stores any cookie from the login page, so the following post carries the same
    // session as the token.
    return get("/login").json().value(QStringLiteral("token")).toString().toStdString();
}

Browser::Answer Browser::signIn(const QString& reader, const QString& password) {
    const std::string t = token();
    return post(
        "/login",
        {{"token", t}, {"reader", reader.toStdString()}, {"password", password.toStdString()}});
}

void WebTest::SetUp() {
    if (GetParam() == Engine::SQLite) {
        // SQLite uses a file in a fresh temporary folder, opened as a workstation would open it.
        m_db = openWorkstation(Engine::SQLite, temporaryFolder() + QStringLiteral("/excel.cab"));
    } else {
        // Only the emptying matters; the returned connection is dropped at once.
        openEmpty(Engine::PostgreSQL); // empties the test database
        m_db = openWorkstation(Engine::PostgreSQL, {});
    }
    m_db->clock().setToday(today());
    createSchema(*m_db);
    seedNewDatabase(*m_db);
    // Leaves a single reader type with known limits: 5 books for 30 days, one renewal of 15 days
    // and a fine of 0.1.
    m_db->execute(QStringLiteral("delete from [读者类型]"));
    m_db->execute(
        QStringLiteral("insert into [读者类型] ([类型名称], [书籍借出册数], "
                       "[书籍借出天数], [书籍续借次数], [书籍续借天数], [书籍每日租金], "
                       "[书籍超期罚款], [无限制]) values ('学生', 5, 30, 1, 15, 0, 0.1, '否')"));
    // One hash for both: the sign-ins are what the tests pay for.
    static const QString hash = hashPassword(password());
    for (const char* r : {"R1", "R2"}) {
        const QString number = QString::fromLatin1(r);
        m_db->execute(QStringLiteral("insert into [读者资料] ([读者编号], [读者姓名], [读者类型], "
                                     "[读者状态], [无限制], [押金金额], [借阅次数]) "
                                     "values (?, ?, '学生', '正常', '是', 50, 0)"),
                      {number, QStringLiteral("读者") + number});
        m_db->execute(
            QStringLiteral("insert into [读者网上密码] ([读者编号], [密码]) values (?, ?)"),
            {number, hash});
    }

    web::WebSettings settings;
    settings.libraryName = QStringLiteral("测试图书馆");
    const QString source = qEnvironmentVariable("CANGSHU_SOURCE_DIR");
    settings.templateFolders = {source + QStringLiteral("/web/templates")};
    settings.staticFolder = source + QStringLiteral("/web/static");
    settings.coverFolder = temporaryFolder();
    settings.threads = 4;
    settings.trustedProxy = QStringLiteral("127.0.0.1");
    // Each minute in m_elapsed moves the server's clock one minute ahead, so a test can let time
    // pass without waiting.
    m_server = std::make_unique<web::WebServer>(*m_db, settings, [this] {
        return std::chrono::steady_clock::now() + std::chrono::minutes(m_elapsed.load());
    });
    QString error;
    // Port 0 lets the system pick a free port. A failed assertion returns before the serving
    // thread starts, and TearDown copes with that.
    ASSERT_TRUE(m_server->bind(QStringLiteral("127.0.0.1"), 0, &error)) << error.toStdString();
    m_serving = std::thread([this] { m_server->run(); });
}

void WebTest::TearDown() {
    // Stopping comes before the join so run() returns. The server is released before the database
    // it refers to.
    if (m_server)
        m_server->stop();
    if (m_serving.joinable())
        m_serving.join();
    m_server.reset();
    m_db.reset();
}

qint64 WebTest::addBook(const QString& number, const QString& title, const QString& state) {
    // Returns the new row's ID, with one copy in stock and on the shelf.
    return m_db->insert(
        QStringLiteral("insert into [书籍资料] ([书籍编号], [书籍名称], [作者信息], "
                       "[在馆状态], [藏书总量], [馆内剩余], [借出次数]) "
                       "values (?, ?, '某作者', ?, 1, 1, 0)"),
        {number, title, state}, QStringLiteral("ID"));
}

qint64 WebTest::addLoan(const QString& reader, qint64 bookId, int daysAgo, int dueInDays) {
    // Dates are relative to today(). For example, daysAgo 3 and dueInDays 27 mean borrowed three
    // days ago and due in 27 days.
    return m_db->insert(QStringLiteral("insert into [书籍借阅清单] ([读者索引], [书籍索引], "
                                       "[借阅日期], [应还日期], [操作员], [允许续借], [已经续借]) "
                                       "values (?, ?, ?, ?, 'admin', 1, 0)"),
                        {reader, bookId, today().addDays(-daysAgo), today().addDays(dueInDays)},
                        QStringLiteral("序号"));
}

} // namespace cangshu::test
