// cangshu-admin lookup, z3950 and cover end to end: a real home, its SQLite library, a remote
// catalogue service in a SQLite file, a real yaz-ztest and a loopback web server.
#include "LookupTestSupport.h"
#include "core/Database.h"
#include "core/Home.h"
#include "lookup/CoverPages.h"
#include "lookup/RemoteCatalogue.h"
#include "support/TestDatabase.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <optional>

namespace cangshu::test {

namespace {

// Status stays -1 unless filled from the finished process.
struct AdminRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the command while this process's event loop keeps serving the web fixtures.
AdminRun admin(const QString& home, const QStringList& args) {
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Quitting on errorOccurred as well keeps a program that cannot start from blocking the test
    // forever.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // "--home" always comes before the subcommand's own arguments.
    p.start(QStringLiteral(CANGSHU_ADMIN), QStringList{QStringLiteral("--home"), home} + args);
    loop.exec();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class LookupCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = temporaryFolder() + QStringLiteral("/cli-") + QString::number(++s_count);
        // Every test starts from a home made by the real init command, which must succeed before
        // the settings are edited.
        ASSERT_EQ(admin(m_home, {QStringLiteral("init")}).status, 0);
        QSettings ini(m_home + QStringLiteral("/set_ini/init_ini.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("remote/driver"), QStringLiteral("QSQLITE"));
        // The remote database is a SQLite file named relative to the home, the same file opened
        // below to seed the catalogue.
        ini.setValue(QStringLiteral("remote/file"), QStringLiteral("remote.db"));
        ini.setValue(QStringLiteral("cover/site"), m_web.base());
        ini.sync();
        QString error;
        m_remote = Database::openSqlite(m_home + QStringLiteral("/remote.db"), true, &error);
        ASSERT_TRUE(m_remote) << error.toStdString();
        createRemoteCatalogue(*m_remote);
        // The remote catalogue is online with its Z39.50 server's row; the server itself is
        // started by the tests that ask it.
        m_remote->execute(
            QStringLiteral("insert into z39 (ip1,db1,port1,user1,pass1) values (?,?,?,?,?)"),
            {QStringLiteral("127.0.0.1"), QStringLiteral("Default"), QString::number(freePort()),
             QString(), QString()});
    }
    // Starts yaz-ztest and makes it the remote catalogue's Z39.50 server.
    Ztest& ztest() {
        // Any earlier server is replaced. The port is written only when the server really runs,
        // and callers skip the test through CANGSHU_REQUIRE_ZTEST when it does not.
        m_ztest.emplace();
        if (m_ztest->running())
            m_remote->execute(QStringLiteral("update z39 set port1=?"),
                              {QString::number(m_ztest->port())});
        return *m_ztest;
    }
    int count(const QString& table) {
        return m_remote->scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toInt();
    }

    static inline int s_count = 0;
    std::optional<Ztest> m_ztest;
    HttpResponder m_web;
    QString m_home;
    std::unique_ptr<Database> m_remote;
};

TEST_F(LookupCommandsTest, Z3950PrintsTheResultListOfTheGivenOrConfiguredServer) {
    // The explicit run lists only four records, although its header reports 45 hits.
    const Ztest& server = ztest();
    CANGSHU_REQUIRE_ZTEST(server);
    const AdminRun given =
        admin(m_home, {"z3950", "--host", "127.0.0.1", "--port", QString::number(server.port()),
                       "--database", "Default", "--isbn", "45", "--max", "4"});
    ASSERT_EQ(given.status, 0) << given.err.toStdString();
    EXPECT_EQ(given.out.count(QStringLiteral("record ")), 4);
    EXPECT_TRUE(given.out.contains(QStringLiteral("共搜索到本数：4 (hits 45")));

    // Without host options, the configured z39 row is used. JSON output gives one object per line,
    // three lines for this query.
    const AdminRun configured = admin(m_home, {"--json", "z3950", "--pqf", "@attr 1=4 2"});
    ASSERT_EQ(configured.status, 0) << configured.err.toStdString();
    const QStringList lines = configured.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(
        QJsonDocument::fromJson(lines[0].toUtf8()).object().contains(QStringLiteral("ISBN")));

    const AdminRun closed = admin(m_home, {"z3950", "--host", "127.0.0.1", "--port",
                                           QString::number(freePort()), "--isbn", "3"});
    // A closed port gives status 3, while conflicting search options give status 2.
    EXPECT_EQ(closed.status, 3);
    EXPECT_EQ(admin(m_home, {"z3950", "--isbn", "3", "--issn", "4"}).status, 2);
}

TEST_F(LookupCommandsTest, LookupIsbnAsksTheRemoteCatalogueThenZ3950AndReportsUnknownIsbns) {
    const Ztest& server = ztest();
    CANGSHU_REQUIRE_ZTEST(server);
    // The ISBN is stored bare but looked up with hyphens, and the price's currency prefix is
    // dropped in the output.
    m_remote->execute(
        QStringLiteral("insert into [bookinfo] ([IsbnNo],[Title],[Price]) values (?,?,?)"),
        {QStringLiteral("9787111123456"), QStringLiteral("红楼梦"), QStringLiteral("CNY25.00")});
    const AdminRun remote = admin(m_home, {"--json", "lookup", "isbn", "978-7-111-12345-6"});
    ASSERT_EQ(remote.status, 0) << remote.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(remote.out.trimmed().toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("source")).toString(), QStringLiteral("remote"));
    EXPECT_EQ(o.value(QStringLiteral("书籍名称")).toString(), QStringLiteral("红楼梦"));
    EXPECT_EQ(o.value(QStringLiteral("书籍价格")).toString(), QStringLiteral("25.00"));

    const AdminRun z = admin(m_home, {"lookup", "isbn", "5-000000000"});
    ASSERT_EQ(z.status, 0) << z.err.toStdString();
    EXPECT_TRUE(z.out.startsWith(QStringLiteral("source: z3950 (5 candidates)")));
    // The remote table grows from one row to six, so the five Z39.50 candidates were written into
    // it.
    EXPECT_EQ(count(QStringLiteral("bookinfo")), 6);

    // An ISBN found nowhere gives status 1 and leaves one row in NotFind.
    const AdminRun none = admin(m_home, {"lookup", "isbn", "0-000000000"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("系统已经上传ISBN号到服务器")));
    EXPECT_EQ(count(QStringLiteral("NotFind")), 1);

    // A five-digit ISBN is refused with the fixed input message.
    EXPECT_EQ(admin(m_home, {"lookup", "isbn", "12345"}).err.trimmed(),
              QStringLiteral("请输入13位ISBN号，不需要横线！"));
}

TEST_F(LookupCommandsTest, LookupTitleSearchesTheRemoteCatalogueByTitlePrefix) {
    m_remote->execute(QStringLiteral("insert into [bookinfo] ([IsbnNo],[Title]) values (?,?)"),
                      {QStringLiteral("1"), QStringLiteral("红楼梦")});
    // A two-character prefix finds the full title. A one-character title is refused, and a title
    // with no match gets its own message.
    const AdminRun found = admin(m_home, {"lookup", "title", "红楼"});
    ASSERT_EQ(found.status, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.contains(QStringLiteral("书籍名称: 红楼梦")));
    const AdminRun shortTitle = admin(m_home, {"lookup", "title", "红"});
    EXPECT_EQ(shortTitle.status, 1);
    EXPECT_EQ(shortTitle.err.trimmed(), QStringLiteral("书名太短！"));
    EXPECT_EQ(admin(m_home, {"lookup", "title", "水浒传"}).err.trimmed(),
              QStringLiteral("未找到匹配记录！"));
}

TEST_F(LookupCommandsTest, CoverStoresTheFilesAndRefusesIsbnsUnfitForFileNames) {
    const QString isbn = QStringLiteral("9787111123456");
    // The large and medium links are both served, and the command prints the two stored file
    // paths, one per line.
    m_web.serve(QStringLiteral("/isbn/%1/").arg(isbn),
                {200, "text/html", "<div id=mainpic><a href=/lpic/c.png>c</a></div>", 0});
    m_web.serve(QStringLiteral("/lpic/c.png"), {200, "image/png", pictureBytes("PNG"), 0});
    m_web.serve(QStringLiteral("/mpic/c.png"), {200, "image/png", pictureBytes("PNG"), 0});
    const AdminRun r = admin(m_home, {"cover", isbn});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed().split(u'\n'), (QStringList{coverFile(Home(m_home), isbn),
                                                         secondSizeCoverFile(Home(m_home), isbn)}));
    // A name with parent-directory steps is refused with status 2. "7-111-1" passes the name check
    // but finds no cover, so its status is 1.
    EXPECT_EQ(admin(m_home, {"cover", "1/../../x"}).status, 2);
    EXPECT_EQ(admin(m_home, {"cover", "7-111-1"}).status, 1);
}

} // namespace cangshu::test
