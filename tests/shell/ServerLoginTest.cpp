// Workstations reach a shared server over the network, where every login needs its password:
// the roles made for them log in with theirs and no other, and what a workstation starts
// besides its own connection (typed SQL's login, pg_dump of a backup) carries a password too.
// The test server's unix socket trusts every login, so these go over TCP.
#include "core/Config.h"
#include "core/OperatorSql.h"
#include "core/Schema.h"
#include "core/SchemaUpgrade.h"
#include "core/Seed.h"
#include "core/ServerRole.h"
#include "shell/Maintenance.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

class ServerLoginTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!db().isPostgres())
            GTEST_SKIP() << "server logins";
        createSchema(db());
        seedNewDatabase(db());
        m_role = u"cangshu_pw_%1"_s.arg(QCoreApplication::applicationPid());
        m_webRole = u"cangshu_pw_web_%1"_s.arg(QCoreApplication::applicationPid());
        dropRoles();
        // As init and upgrade set them up, in this order.
        setUpOperatorSqlRole(db());
        grantApplicationRole(db(), m_role, m_password);
    }
    void TearDown() override {
        if (!m_role.isEmpty())
            dropRoles();
        EngineTest::TearDown();
    }
    // A workstation logged in as the role, over the network.
    std::unique_ptr<Database> workstation(const QString& password, QString* error) {
        return loginAs(m_role, password, error);
    }
    std::unique_ptr<Database> loginAs(const QString& role, const QString& password,
                                      QString* error) {
        PostgresParams p = test::serverOverTcp();
        p.user = role;
        p.password = password;
        return Database::openPostgres(p, error);
    }
    void dropRoles() {
        for (const QString& role : {m_role, m_webRole})
            if (db().scalar(u"select count(*) from pg_roles where rolname=?"_s, {role}).toInt()) {
                db().execute(u"DROP OWNED BY %1"_s.arg(role));
                db().execute(u"DROP ROLE %1"_s.arg(role));
            }
    }
    QString m_role, m_webRole;                          // the workstations' and the web catalogue's
    const QString m_password = u"Right-Pass'word\\1"_s; // a quote and a backslash in it
};

} // namespace

TEST_P(ServerLoginTest, RolesMadeWithAPasswordLogInWithItOnly) {
    grantWebRole(db(), m_webRole, m_password);
    for (const QString& role : {m_role, m_webRole}) {
        SCOPED_TRACE(role.toStdString());
        QString error;
        EXPECT_FALSE(loginAs(role, u"wrong"_s, &error));
        EXPECT_TRUE(error.contains(u"password authentication failed"_s)) << error.toStdString();
        EXPECT_FALSE(loginAs(role, {}, &error));

        auto login = loginAs(role, m_password, &error);
        ASSERT_TRUE(login) << error.toStdString();
        EXPECT_EQ(login->scalar(u"select current_user"_s).toString(), role);
    }
}

TEST_P(ServerLoginTest, TypedSqlBackupAndRestoreWorkFromAWorkstation) {
    QString error;
    auto ws = workstation(m_password, &error);
    ASSERT_TRUE(ws) << error.toStdString();

    QSqlQuery typed = runOperatorSql(*ws, u"select current_user from [读者类型]"_s);
    ASSERT_TRUE(typed.next());
    EXPECT_EQ(typed.value(0).toString(), operatorSqlRoleName(ws->handle().databaseName()));

    const BackupResult b = backupDatabase(*ws, test::temporaryFolder(), QDate(2026, 3, 14));
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_GT(QFileInfo(b.path).size(), 0);
    const Outcome r = restoreDatabase(*ws, b.path, test::temporaryFolder());
    EXPECT_TRUE(r.ok) << r.message.toStdString();
}

// An upgrade that brings the web catalogue's role to a library gives it a login the home keeps,
// as init does; a home that names its own web login keeps it, and a configuration that cannot be
// written takes the role back with the rollback, so no role is left with a password nobody has.
TEST_P(ServerLoginTest, AnUpgradedHomeKeepsTheLoginOfTheWebRoleMadeForIt) {
    const QString home = test::temporaryFolder();
    const QString ini = home + u"/init_ini.ini"_s;
    ASSERT_TRUE(Config::defaults().save(ini));
    const auto setUp = [&](const QString& iniFile) {
        Transaction tx(db());
        const WebRoleSetUp done = grantWebRoleForHome(db(), iniFile, m_webRole);
        tx.commit();
        return done;
    };
    const auto webKey = [&](const QString& key) {
        return QSettings(ini, QSettings::IniFormat).value(u"web/"_s + key).toString();
    };

    WebRoleSetUp done = setUp(ini);
    EXPECT_TRUE(done.created && done.loginWritten);
    EXPECT_EQ(webKey(u"sa"_s), m_webRole);
    const QString password = webKey(u"pw"_s);
    QString error;
    EXPECT_TRUE(loginAs(m_webRole, password, &error)) << error.toStdString();
    EXPECT_EQ(QFile::permissions(ini) & (QFile::ReadOther | QFile::ReadGroup), 0);

    done = setUp(ini); // already there: the role keeps its password, the home its login
    EXPECT_FALSE(done.created || done.loginWritten);
    EXPECT_EQ(webKey(u"pw"_s), password);

    dropRoles();
    ASSERT_TRUE(writeIniValues(ini, u"web"_s, {{u"sa"_s, m_role}, {u"pw"_s, m_password}}));
    done = setUp(ini);
    EXPECT_TRUE(done.created && !done.loginWritten);
    EXPECT_EQ(webKey(u"sa"_s), m_role);
    EXPECT_EQ(webKey(u"pw"_s), m_password);

    dropRoles();
    const QString folder = home + u"/folder.ini"_s; // a folder where the file should be
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_THROW(setUp(folder), DatabaseError);
    EXPECT_EQ(db().scalar(u"select count(*) from pg_roles where rolname=?"_s, {m_webRole}).toInt(),
              0);
}

// Two libraries on one server: the second's set-up gives it roles of its own, so that neither
// library's workstations nor its web catalogue can read the other's readers, and each upgrade
// keeps granting its own library's roles.
TEST_P(ServerLoginTest, EachLibraryOfAServerHasItsOwnRoles) {
    const QString first = db().handle().databaseName(), second = first + u"_second"_s;
    const auto setUpRoles = [](Database& library) {
        for (const ServerRoleSetUp& role : serverRoles(library, u"app-pw"_s, u"web-pw"_s))
            role.setUp(library);
    };
    setUpRoles(db());
    db().execute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(second));
    db().execute(u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(second));
    PostgresParams p = test::postgresParams();
    p.database = second;
    QString error;
    auto other = Database::openPostgres(p, &error);
    ASSERT_TRUE(other) << error.toStdString();
    const auto cleanUp = qScopeGuard([&] {
        other.reset();
        db().tryExecute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(second));
        for (const QString& role :
             {operatorSqlRoleName(second), perLibraryRoleName(kApplicationRole, second),
              perLibraryRoleName(kWebRole, second)})
            db().tryExecute(u"DROP ROLE IF EXISTS %1"_s.arg(role));
    });
    createSchema(*other);
    seedNewDatabase(*other);
    setUpRoles(*other);

    const QString firstApp = applicationRoleOf(db()), firstWeb = webRoleOf(db());
    const QString secondApp = applicationRoleOf(*other), secondWeb = webRoleOf(*other);
    EXPECT_EQ(secondApp, perLibraryRoleName(kApplicationRole, second));
    EXPECT_EQ(secondWeb, perLibraryRoleName(kWebRole, second));
    EXPECT_NE(firstApp, secondApp);
    EXPECT_NE(firstWeb, secondWeb);
    setUpRoles(*other); // an upgrade of the second keeps to its own roles
    EXPECT_EQ(applicationRoleOf(*other), secondApp);

    const auto reads = [&](const QString& role, const QString& password, const QString& database,
                           const QString& table) {
        PostgresParams tcp = test::serverOverTcp();
        tcp.user = role;
        tcp.password = password;
        tcp.database = database;
        QString why;
        auto login = Database::openPostgres(tcp, &why);
        return login && login->tryExecute(u"select count(*) from [%1]"_s.arg(table));
    };
    for (const QString& table : {u"读者资料"_s, kServerLoginsTable}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_TRUE(reads(secondApp, u"app-pw"_s, second, table));
        EXPECT_FALSE(reads(secondApp, u"app-pw"_s, first, table));
    }
    EXPECT_TRUE(reads(secondWeb, u"web-pw"_s, second, u"读者资料"_s));
    EXPECT_FALSE(reads(secondWeb, u"web-pw"_s, first, u"读者资料"_s));
    // The first library's roles were not granted anything of the second's.
    EXPECT_EQ(other
                  ->scalar(u"select count(*) from information_schema.role_table_grants where "
                           "grantee in (?, ?)"_s,
                           {firstApp, firstWeb})
                  .toInt(),
              0);

    // Libraries set up before each had its own roles share one: the upgrade of either says so.
    grantApplicationRole(*other, firstApp);
    const QStringList notes = upgradeSchema(db(), {}).notes;
    EXPECT_TRUE(notes.filter(firstApp).join(u'|').contains(second))
        << notes.join(u'|').toStdString();
}

CANGSHU_ENGINES(ServerLoginTest);
