/*
 * Tests startUp, which reads a home folder's configuration and opens the library database together
 * with its optional remote and master connections. It reports the outcome in a StartupState:
 * iniOk, errors, library, libraryError, remoteOnline, the z3950 settings and a schema check.
 * makeHome writes a configuration from Config::defaults with per-test overrides, and can create a
 * SQLite file holding the current schema. Other tests cover reservation expiry and bringing an
 * older schema up to date when the library starts. SchemaAtStartupTest builds an older library
 * either in a file or in the fixture's server database, depending on the engine parameter.
 */
#include "core/Startup.h"
#include "core/ItemKind.h"
#include "core/RankingLines.h"
#include "core/ReservationRelease.h"
#include "core/Schema.h"
#include "core/ServerRole.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace cangshu;

namespace {

// A fixed date is passed to startUp or set on the clock, so that due dates and reservation ends do
// not depend on when the test runs.
const QDate kToday(2024, 5, 10);

// A home with a configuration (defaults, then the given overrides) and, optionally, an empty
// SQLite library file.
Home makeHome(bool withDatabase, const std::function<void(Config&)>& adjust = {}) {
    // Each home sits in its own temporary folder. The set_ini and excel subfolders are created
    // before the configuration is saved.
    const Home home(test::temporaryFolder());
    QDir().mkpath(home.path(QStringLiteral("set_ini")));
    QDir().mkpath(home.path(QStringLiteral("excel")));
    Config c = Config::defaults();
    // The remote driver defaults to "none", so no remote connection is attempted unless a test's
    // adjust function sets one.
    c.remote.driver = QStringLiteral("none");
    if (adjust)
        adjust(c);
    c.save(home.iniFile());
    if (withDatabase) {
        QString error;
        // The database is opened inside this block, so the connection is released when the block
        // ends, before the home is handed to startUp.
        auto db = Database::openSqlite(home.databaseFile(), true, &error);
        createSchema(*db);
    }
    return home;
}

} // namespace

// The file holds the server password: a new one and an older readable one end owner-only.
TEST(StartupTest, TheConfigurationFileIsTheOwnersOnly) {
    const QString ini = test::temporaryFolder() + QStringLiteral("/init_ini.ini");
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    Config c = Config::defaults();
    c.serverPassword = QStringLiteral("secret");
    // The file is saved with a password in it, and must come out with no group or other permission
    // bits.
    ASSERT_TRUE(c.save(ini));
    EXPECT_FALSE(QFile::permissions(ini) & others);
    // The file is then widened so that group and others can read it. The rewrite through
    // writeIniValue must narrow it again, and the password must still load afterwards.
    QFile::setPermissions(ini, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(
        writeIniValue(ini, QStringLiteral("skin"), QStringLiteral("s"), QStringLiteral("x")));
    EXPECT_FALSE(QFile::permissions(ini) & others);
    Config read;
    ASSERT_TRUE(Config::load(ini, &read));
    EXPECT_EQ(read.serverPassword, QStringLiteral("secret"));
}

TEST(StartupTest, MissingConfigurationStopsEverything) {
    const Home home(test::temporaryFolder());
    // With no configuration file, startup stops at the first step: exactly one error, iniOk false
    // and no library.
    const StartupState s = startUp(home);
    EXPECT_FALSE(s.iniOk);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("INI文件连接错误！")});
    EXPECT_FALSE(s.library);
}

TEST(StartupTest, MissingOrUnknownDatabaseIsAConnectionErrorAndCreatesNothing) {
    // No database file exists here. The error is the connection message, and the file must still
    // be absent afterwards.
    const Home noFile = makeHome(false);
    StartupState s = startUp(noFile);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("数据库连接错误！")});
    EXPECT_FALSE(QFile::exists(noFile.databaseFile()));

    // net=2 gets the same connection error even though a valid database file exists.
    const Home net2 = makeHome(true, [](Config& c) { c.net = 2; });
    s = startUp(net2);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("数据库连接错误！")});
    EXPECT_FALSE(s.library);

    const Home notSqlite = makeHome(false);
    QFile f(notSqlite.databaseFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just text that happens to sit there");
    f.close();
    EXPECT_EQ(startUp(notSqlite).errors, QStringList{QStringLiteral("数据库连接错误！")});

    // SQLite would take an empty file for a new database and write into it.
    const Home empty = makeHome(false);
    QFile e(empty.databaseFile());
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    // The empty file must be rejected before anything writes to it. It stays at size 0, no -wal
    // file appears beside it, and libraryError holds the reason.
    s = startUp(empty);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("数据库连接错误！")});
    EXPECT_FALSE(s.libraryError.isEmpty());
    EXPECT_EQ(QFileInfo(empty.databaseFile()).size(), 0);
    EXPECT_FALSE(QFile::exists(empty.databaseFile() + QStringLiteral("-wal")));
}

// A library whose first write fails (a read-only file) did not start: the house-keeping's
// failure is the connection error, with the engine's reason.
TEST(StartupTest, ADatabaseThatCannotBeWrittenIsAConnectionError) {
    const Home home = makeHome(true);
    {
        QString error;
        auto db = Database::openSqlite(home.databaseFile(), false, &error);
        // Journal mode DELETE, set and closed before the file is locked, means writes go into the
        // database file itself and not into a -wal file beside it.
        db->execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QString file = home.databaseFile();
    // Immutable works for root too; the permission bits for everyone else.
    QProcess chattr;
    chattr.setProcessChannelMode(QProcess::MergedChannels);
    // chattr +i is tried first. If it fails, only the permission bits are cleared, and those may
    // not bind every user.
    chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), file});
    const bool immutable = chattr.waitForFinished() &&
                           chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
    if (!immutable)
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // If neither method made the file read-only, the test is skipped. The message names the chattr
    // failure: either that the program could not start, or the program's own output.
    if (QFileInfo(file).isWritable())
        GTEST_SKIP() << "cannot make a read-only file here: chattr +i failed ("
                     << (chattr.error() == QProcess::FailedToStart
                             ? QStringLiteral("chattr is not installed")
                             : QString::fromLocal8Bit(chattr.readAll()).trimmed())
                            .toStdString()
                     << ") and the permission bits do not bind this user";
    const StartupState s = startUp(home, kToday);
    // The immutable flag is removed right after startUp and before any EXPECT, so that a failing
    // check still leaves a file that can be deleted.
    if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("数据库连接错误！")});
    EXPECT_TRUE(s.libraryError.contains(QStringLiteral("read-only")))
        << s.libraryError.toStdString();
}

TEST(StartupTest, LocalFileWithRemoteServiceOfflineUsesFallbackZ3950) {
    const Home home = makeHome(true, [](Config& c) {
        c.remote.driver = QStringLiteral("QSQLITE");
        c.remote.file = QStringLiteral("missing.db");
    });
    // The remote file is missing, yet the library opens on SQLite with no errors. remoteOnline is
    // false, and the z3950 settings fall back to fixed values.
    const StartupState s = startUp(home, kToday);
    ASSERT_TRUE(s.library);
    EXPECT_TRUE(s.iniOk);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join(u'|').toStdString();
    EXPECT_EQ(s.library->engine(), Engine::SQLite);
    EXPECT_EQ(s.library->today(), kToday);
    EXPECT_FALSE(s.remoteOnline);
    EXPECT_EQ(s.z3950.port, QStringLiteral("210"));
    EXPECT_EQ(s.z3950.database, QStringLiteral("biucc"));
    EXPECT_EQ(s.z3950.password, QStringLiteral("tqkwrpsn768"));
}

TEST(StartupTest, ReachableRemoteServiceGivesItsZ3950SettingsTrimmed) {
    const Home home = makeHome(true, [](Config& c) {
        c.remote.driver = QStringLiteral("QSQLITE");
        c.remote.file = QStringLiteral("remote.db");
    });
    {
        QString error;
        // The remote database gets a z39 table whose first set of fields is padded with spaces.
        // The second set is left empty.
        auto remote = Database::openSqlite(home.path(QStringLiteral("remote.db")), true, &error);
        remote->execute(QStringLiteral(
            "create table z39 (ip1 TEXT, db1 TEXT, port1 TEXT, user1 TEXT, pass1 TEXT, "
            "ip2 TEXT, db2 TEXT, port2 TEXT, user2 TEXT, pass2 TEXT)"));
        remote->execute(QStringLiteral("insert into z39 values (' 127.0.0.1 ','Default ',' "
                                       "9999','u1 ',' p1','','','','','')"));
    }
    // Every value read from the remote must come back trimmed.
    const StartupState s = startUp(home);
    EXPECT_TRUE(s.remoteOnline);
    EXPECT_EQ(s.z3950.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.z3950.port, QStringLiteral("9999"));
    EXPECT_EQ(s.z3950.database, QStringLiteral("Default"));
    EXPECT_EQ(s.z3950.user, QStringLiteral("u1"));
    EXPECT_EQ(s.z3950.password, QStringLiteral("p1"));
}

TEST(StartupTest, MasterCatalogueFailureIsReportedAndStartContinues) {
    const Home home = makeHome(true, [](Config& c) {
        // With cqb set to 1 and a master file that does not exist, the failure is reported as the
        // only error while the library still opens.
        c.cqb = 1;
        c.master.driver = QStringLiteral("QSQLITE");
        c.master.file = QStringLiteral("no-master.db");
    });
    const StartupState s = startUp(home);
    EXPECT_TRUE(s.library);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("超强版数据库连接错误！")});
}

TEST(StartupTest, ServerDatabaseFromConfiguration) {
    // The test runs only when CANGSHU_TEST_PG is set. The schema is built in the test server's
    // database, and startUp is expected to connect to that same database through the
    // configuration.
    if (qEnvironmentVariableIsEmpty("CANGSHU_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL test server";
    const PostgresParams p = test::postgresParams();
    const Home home = makeHome(false, [&](Config& c) {
        c.net = 1;
        c.serverName = QStringLiteral("%1:%2").arg(p.host).arg(p.port);
        c.serverUser = p.user;
        c.databaseName = p.database;
    });
    {
        auto db = test::openEmpty(Engine::PostgreSQL);
        createSchema(*db);
    }
    const StartupState s = startUp(home, kToday);
    ASSERT_TRUE(s.library) << s.errors.join(u'|').toStdString();
    EXPECT_EQ(s.library->engine(), Engine::PostgreSQL);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join(u'|').toStdString();
}

class ReservationExpiryTest : public test::EngineTest {};

TEST_P(ReservationExpiryTest, OnlyCopiesHeldByNothingButExpiredReservationsReturnToShelf) {
    // Only the columns expireReservations is expected to touch are created, on both tables.
    db().execute(
        QStringLiteral("create table [书籍资料] ([ID] INTEGER PRIMARY KEY, [在馆状态] TEXT)"));
    db().execute(QStringLiteral("create table [读者预定] ([书籍索引] INTEGER, [终止日期] DATE)"));
    // Each book has a status before expiry and the status expected after it. The reservations
    // inserted below give each book its case.
    const struct {
        int id;
        const char* status;
        const char* statusAfter;
    } books[] = {
        {1, "已被预定", "在馆"},     // its only reservation ended yesterday
        {2, "已被预定", "已被预定"}, // ends today: still valid
        {3, "借出", "借出"},         // lent while an old reservation lingered: stays lent
        {4, "已被预定", "已被预定"}, // one expired, one still running
    };
    for (const auto& b : books)
        db().execute(QStringLiteral("insert into [书籍资料] values (?,?)"),
                     {b.id, QString::fromUtf8(b.status)});
    const QDate yesterday = kToday.addDays(-1);
    for (const auto& [id, end] : std::vector<std::pair<int, QDate>>{
             {1, yesterday}, {2, kToday}, {3, yesterday}, {4, yesterday}, {4, kToday.addDays(3)}})
        db().execute(QStringLiteral("insert into [读者预定] values (?,?)"), {id, end});
    // A reservation with a NULL book index and a future end date must be neither removed nor
    // counted, and must not affect any book.
    db().execute(QStringLiteral("insert into [读者预定] values (NULL,?)"), {kToday.addDays(1)});

    // expireReservations takes today from the database clock, so the clock is pinned to kToday.
    db().clock().setToday(kToday);
    // Expected is 3: the reservations of books 1, 3 and 4 that ended yesterday. Book 2's
    // reservation ends today, so it is still valid and not removed.
    EXPECT_EQ(expireReservations(db()), 3);
    for (const auto& b : books)
        EXPECT_EQ(
            db().scalar(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {b.id})
                .toString(),
            QString::fromUtf8(b.statusAfter))
            << b.id;
    // Six reservations less the three expired leaves three: book 2's, book 4's running one and the
    // one with a NULL book index.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者预定]")).toInt(), 3);
    EXPECT_EQ(expireReservations(db()), 0); // nothing left to expire today
}

CANGSHU_ENGINES(ReservationExpiryTest);

// A library of an earlier release opened by this one: the start brings it up to the current
// schema (the ranking lines filled from what it holds), and the next start reads one row.
class SchemaAtStartupTest : public test::EngineTest {
protected:
    // user replaces the configured server user, so a test can start as another role. On SQLite the
    // lambda changes nothing and the library stays a local file.
    Home olderLibrary(const QString& user = {}) {
        Home home = makeHome(false, [&](Config& c) {
            if (GetParam() != Engine::PostgreSQL)
                return;
            const PostgresParams p = test::postgresParams();
            c.net = 1;
            c.serverName = QStringLiteral("%1:%2").arg(p.host).arg(p.port);
            c.serverUser = user.isEmpty() ? p.user : user;
            c.databaseName = p.database;
        });
        std::unique_ptr<Database> file;
        QString error;
        if (GetParam() == Engine::SQLite)
            file = Database::openSqlite(home.databaseFile(), true, &error);
        // For SQLite the older schema goes into the home's file. For PostgreSQL it goes into the
        // fixture's own database, which is the one the configuration names.
        Database& db = file ? *file : this->db();
        createSchema(db, SchemaVersion::BeforeUpgrade);
        // One book with 借出次数 of 5 gives the upgrade something to fill the ranking lines from.
        db.execute(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[借出次数]) "
                                  "values ('B1','甲',5)"));
        return home;
    }
};

TEST_P(SchemaAtStartupTest, AnOlderDatabaseGetsTheCurrentSchemaAtTheNextStart) {
    const Home home = olderLibrary();
    {
        // The first state lives in this block, so its library is closed before the second start
        // opens the same database.
        const StartupState s = startUp(home, kToday);
        ASSERT_TRUE(s.library) << s.errors.join(u'|').toStdString();
        EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join(u'|').toStdString();
        EXPECT_EQ(s.schema.state, SchemaCheck::State::Upgraded);
        EXPECT_EQ(storedSchemaVersion(*s.library), kSchemaVersion);
        EXPECT_TRUE(s.library->hasColumn(QStringLiteral("书籍资料"), QStringLiteral("收藏次数")));
        ASSERT_TRUE(keepsRankingLines(*s.library));
        // The ranking line kept for books must carry the 借出次数 of the one book inserted in
        // olderLibrary.
        EXPECT_EQ(s.library
                      ->scalar(QStringLiteral("select [次数] from [排行线] where [排行]=?"),
                               {rankingCode(*keptItemLines(ItemKind::books()))})
                      .toInt(),
                  5);
    }
    // The second start finds the stored version already current, and the state must say so with no
    // errors.
    const StartupState again = startUp(home, kToday);
    EXPECT_EQ(again.schema.state, SchemaCheck::State::Current);
    EXPECT_TRUE(again.errors.isEmpty()) << again.errors.join(u'|').toStdString();
}

// The workstations' role may not change a server's schema: the start says who must, and the
// workstation works on meanwhile.
TEST_P(SchemaAtStartupTest, AWorkstationRoleLeavesTheUpgradeToTheAdministrator) {
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server role";
    const Home home = olderLibrary(kApplicationRole);
    // Rights are granted after olderLibrary has built the schema, and startUp then connects as
    // kApplicationRole.
    grantApplicationRole(db());
    const StartupState s = startUp(home, kToday);
    ASSERT_TRUE(s.library) << s.errors.join(u'|').toStdString();
    EXPECT_EQ(s.schema.state, SchemaCheck::State::NeedsAdministrator);
    EXPECT_EQ(s.errors, QStringList{s.schema.message});
    EXPECT_TRUE(s.schema.message.contains(QStringLiteral("请管理员")));
    EXPECT_TRUE(s.schema.message.contains(QStringLiteral("cangshu-admin upgrade")));
    // The refused upgrade must change nothing: no 排行线 table appears, and the stored version stays
    // 0.
    EXPECT_FALSE(db().hasTable(QStringLiteral("排行线")));
    EXPECT_EQ(storedSchemaVersion(db()), 0);
}

CANGSHU_ENGINES(SchemaAtStartupTest);
