/*
 * Provides the shared fixtures of the database tests. On PostgreSQL each test process works in a
 * database named after its pid, made on first use of postgresParams() and dropped with its roles
 * at exit. That database's sessions can be ended, and connections to it refused, through a
 * separate admin connection to the database named in CANGSHU_TEST_PG. The admin connection exists
 * because a database cannot act on its own connections that way. Workstation helpers open further
 * connections to the same database or SQLite file so that tests can race them.
 */
#include "TestDatabase.h"

#include "core/ServerRole.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

namespace cangshu::test {

namespace {

PostgresParams parseConnectionString(const QString& text) {
    return PostgresParams::fromConnectionString(text);
}

// A connection to the server's database named in CANGSHU_TEST_PG, not this process's own;
// null, with the reason, when it cannot be opened.
std::unique_ptr<Database> openServerAdmin(QString* error) {
    return Database::openPostgres(parseConnectionString(qEnvironmentVariable("CANGSHU_TEST_PG")),
                                  error);
}

QString ownDatabaseName() {
    // Named after the pid, so test processes running side by side never share a database.
    return QStringLiteral("cangshu_test_%1").arg(QCoreApplication::applicationPid());
}

void dropOwnDatabase() {
    QString error;
    auto admin = openServerAdmin(&error);
    if (admin) {
        // WITH (FORCE) ends sessions still connected, so the drop at exit does not fail on them.
        admin->tryExecute(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ownDatabaseName()));
        // The roles of that library alone belong to the server: they go too.
        for (const QString& role : {operatorSqlRoleName(ownDatabaseName()),
                                    perLibraryRoleName(kApplicationRole, ownDatabaseName()),
                                    perLibraryRoleName(kWebRole, ownDatabaseName())})
            admin->tryExecute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
}

bool ensureOwnDatabase() {
    // Creation happens once per process; later calls return at once.
    static bool created = false;
    if (created)
        return true;
    QString error;
    auto admin = openServerAdmin(&error);
    if (!admin)
        throw DatabaseError(QStringLiteral("cannot reach the PostgreSQL test server: ") + error,
                            {});
    // Clears a database left behind by an earlier process that had the same pid.
    admin->tryExecute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ownDatabaseName()));
    // template0 lets the UTF8 encoding be chosen whatever the encoding of template1.
    admin->execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                       .arg(ownDatabaseName()));
    // Dropping is registered only after creation succeeded.
    std::atexit(dropOwnDatabase);
    created = true;
    return true;
}

} // namespace

std::vector<Engine> engines() {
    std::vector<Engine> out{Engine::SQLite};
    if (!qEnvironmentVariableIsEmpty("CANGSHU_TEST_PG")) {
        out.push_back(Engine::PostgreSQL);
    } else {
        // A hand run without a server must not read as a run on both engines.
        static const bool told = [] {
            std::fprintf(stderr, "note: CANGSHU_TEST_PG is not set: the PostgreSQL half of the "
                                 "database tests is left out; they run on SQLite only "
                                 "(scripts/test.sh starts a server and sets it)\n");
            return true;
        }();
        Q_UNUSED(told);
    }
    return out;
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

PostgresParams postgresParams() {
    // Makes sure the database exists before anyone connects to it.
    ensureOwnDatabase();
    PostgresParams p = parseConnectionString(qEnvironmentVariable("CANGSHU_TEST_PG"));
    p.database = ownDatabaseName();
    return p;
}

PostgresParams serverOverTcp() {
    PostgresParams p = postgresParams();
    p.host = QStringLiteral("127.0.0.1");
    return p;
}

std::unique_ptr<Database> openEmpty(Engine engine) {
    if (engine == Engine::SQLite)
        return Database::openMemory();
    QString error;
    auto db = Database::openPostgres(postgresParams(), &error);
    if (!db)
        throw DatabaseError(error, {});
    // Dropping public with CASCADE removes every table and object in it, so each test starts from
    // an empty schema.
    db->execute(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    db->execute(QStringLiteral("CREATE SCHEMA public"));
    return db;
}

QString temporaryFolder() {
    static QTemporaryDir dir; // removed when the process ends
    static int n = 0;
    // The counter gives t1, t2 and so on, so each call returns a new empty folder inside one
    // process-wide temporary directory.
    const QString path = dir.path() + QStringLiteral("/t%1").arg(++n);
    QDir().mkpath(path);
    return path;
}

std::unique_ptr<Database> openWorkstation(Engine engine, const QString& sqliteFile) {
    QString error;
    auto db = engine == Engine::SQLite ? Database::openSqlite(sqliteFile, true, &error)
                                       : Database::openPostgres(postgresParams(), &error);
    if (!db)
        throw DatabaseError(error, {});
    return db;
}

namespace {

// Ends the sessions on the PostgreSQL server that `which` selects from pg_stat_activity and
// returns once they are gone.
void endSessionsWhere(const QString& which, const QVariantList& values) {
    QString error;
    auto admin = openServerAdmin(&error);
    if (!admin)
        throw DatabaseError(error, {});
    const QString sessions = u" from pg_stat_activity where "_s + which;
    // pg_terminate_backend only signals. The loop below waits up to 100 × 20 ms = 2 s for the
    // sessions to vanish, then returns regardless.
    admin->rows(u"select pg_terminate_backend(pid)"_s + sessions, values);
    for (int i = 0; i < 100 && admin->scalar(u"select count(*)"_s + sessions, values).toInt() > 0;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

QVariant backendOf(const Database& db) {
    return db.scalar(QStringLiteral("select pg_backend_pid()"));
}

} // namespace

void endServerSession(const Database& db) {
    endSessionsWhere(u"pid = ?"_s, {backendOf(db)});
}

void endOtherServerSessions(const Database& db) {
    // Excludes the caller's own session and limits the match to this process's database.
    endSessionsWhere(u"pid <> ? and datname = ?"_s, {backendOf(db), ownDatabaseName()});
}

ServerRefusingConnections::ServerRefusingConnections() {
    // A database cannot refuse connections from a connection of its own.
    QString error;
    // The admin connection is kept open for the object's lifetime so the destructor can allow
    // connections again.
    m_admin = openServerAdmin(&error);
    if (!m_admin)
        throw DatabaseError(error, {});
    m_admin->execute(
        QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(ownDatabaseName()));
}

ServerRefusingConnections::~ServerRefusingConnections() {
    m_admin->tryExecute(
        QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(ownDatabaseName()));
}

void runOnTwoWorkstationsAtOnce(Engine engine, const QString& sqliteFile, const QString& sql,
                                const QVariantList& params) {
    std::vector<std::thread> workstations;
    for (int w = 0; w < 2; ++w)
        workstations.emplace_back([&, w] {
            auto db = openWorkstation(engine, sqliteFile);
            Transaction tx(*db);
            db->execute(sql, params);
            // The first thread sleeps 80 ms and the second 160 ms, so both transactions are open
            // together and the second commits last.
            std::this_thread::sleep_for(std::chrono::milliseconds(80 * (w + 1)));
            tx.commit();
        });
    for (std::thread& t : workstations)
        t.join();
}

} // namespace cangshu::test
