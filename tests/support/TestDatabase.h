#pragma once
#include "core/Database.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable QString values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace cangshu::test {

// The engines a database test runs on: SQLite always, PostgreSQL when CANGSHU_TEST_PG holds a
// libpq-style connection string ("host=/tmp/pg port=5432 user=postgres dbname=postgres").
std::vector<Engine> engines();
std::string engineName(const ::testing::TestParamInfo<Engine>& info);

// An empty database of the engine: SQLite in memory, or a freshly emptied schema in this
// test process's own PostgreSQL database.
std::unique_ptr<Database> openEmpty(Engine engine);

// The PostgreSQL connection of this test process's own database (for tests that open
// the database the way the application does).
PostgresParams postgresParams();
// The same server and database over TCP on 127.0.0.1, where every login needs its password
// (the unix socket trusts all), as a library's workstations reach their server.
PostgresParams serverOverTcp();

// A folder removed when the test process ends.
QString temporaryFolder();

// One more workstation's connection to a shared database of the engine: the SQLite file, or
// this test process's PostgreSQL database. Throws DatabaseError when it cannot be opened.
std::unique_ptr<Database> openWorkstation(Engine engine, const QString& sqliteFile);

// Ends the connection's session on the PostgreSQL server from another connection, as a server
// restart does, and returns once it is gone.
void endServerSession(const Database& db);
// The same for every other session on this test process's PostgreSQL database.
void endOtherServerSessions(const Database& db);

// While it lives, this test process's PostgreSQL database takes no new connections (the
// server unreachable); those open stay.
class ServerRefusingConnections {
public:
    ServerRefusingConnections();
    ~ServerRefusingConnections();
    ServerRefusingConnections(const ServerRefusingConnections&) = delete;
    ServerRefusingConnections& operator=(const ServerRefusingConnections&) = delete;

private:
    std::unique_ptr<Database> m_admin;
};

// Two workstations run one statement each inside their own transactions, both open at once
// (the second commits a little after the first).
void runOnTwoWorkstationsAtOnce(Engine engine, const QString& sqliteFile, const QString& sql,
                                const QVariantList& params);

} // namespace cangshu::test

// Declares a test suite that runs once per engine:
//   class FooTest : public cangshu::test::EngineTest {};
//   TEST_P(FooTest, Works) { db().execute(...); }
//   CANGSHU_ENGINES(FooTest);
namespace cangshu::test {
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { m_db = openEmpty(GetParam()); }
    void TearDown() override { m_db.reset(); }
    Database& db() { return *m_db; }
    std::unique_ptr<Database> m_db;
};
} // namespace cangshu::test

#define CANGSHU_ENGINES(Suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(cangshu::test::engines()),        \
                             cangshu::test::engineName)
