// What operator SQL can reach when a check in front of the engine fails: on the server it runs
// under a login of its own, so the server refuses what the plan check misses; a plan that
// cannot be read is refused; functions the planner runs early see only what that login sees.
#include "core/OperatorSql.h"
#include "core/OperatorSqlDetail.h"
#include "core/ServerRole.h"
#include "support/TestDatabase.h"


using namespace cangshu;

namespace {

class OperatorSqlRoleTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const QString key = db().dialect().keyColumnType();
        for (const QString& ddl :
             {QStringLiteral("create table [读者资料] ([ID] %1, [读者编号] TEXT, [读者姓名] TEXT)"),
              QStringLiteral("create table [管理员] ([ID] %1, [用户名] TEXT, [密码] TEXT)"),
              QStringLiteral(
                  "create table [userlogin] ([ID] %1, [username] TEXT, [userpass] TEXT)"),
              // a library table with a password column among its others
              QStringLiteral("create table [读者口令] ([ID] %1, [读者编号] TEXT, [密码] TEXT)")})
            db().execute(ddl.arg(key));
        db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名]) values "
                                    "('R1','读者1')"));
        db().execute(QStringLiteral("insert into [管理员] ([用户名],[密码]) values ('admin',?)"),
                     {kAdminSecret});
        db().execute(
            QStringLiteral("insert into [userlogin] ([username],[userpass]) values ('web',?)"),
            {kWebSecret});
        db().execute(QStringLiteral("insert into [读者口令] ([读者编号],[密码]) values ('R1',?)"),
                     {kReaderSecret});
    }
    // The message of a refusal or failure; empty when the text ran.
    QString outcome(const QString& sql) {
        try {
            runOperatorSql(db(), sql);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }
    bool revealsASecret(const QString& text) const {
        return text.contains(kAdminSecret) || text.contains(kWebSecret) ||
               text.contains(kReaderSecret);
    }
    const QString kAdminSecret = QStringLiteral("pbkdf2-admin-secret");
    const QString kWebSecret = QStringLiteral("web-plain-secret");
    const QString kReaderSecret = QStringLiteral("reader-secret");
};

// Scalar subqueries nest in the plan: this many make the plan deeper than a JSON reader takes.
QString nested(const QString& inner, int depth) {
    QString sql = inner;
    for (int i = 0; i < depth; ++i)
        sql = QStringLiteral("select (%1)").arg(sql);
    return sql + QStringLiteral(" from [读者资料]");
}

} // namespace

TEST_P(OperatorSqlRoleTest, RefusesAPlanTooDeepToRead) {
    // A function of the refused list, out of the check's sight if the plan is not read.
    const QString sql = nested(QStringLiteral("select pg_sleep(0)"), 600);
    const QString message = outcome(sql);
    EXPECT_FALSE(message.isEmpty());
    // Shallow, the same text is refused by name: the check itself works.
    EXPECT_FALSE(outcome(nested(QStringLiteral("select pg_sleep(0)"), 3)).isEmpty());
    EXPECT_TRUE(outcome(nested(QStringLiteral("select [读者姓名] from [读者资料]"), 3)).isEmpty());
}

// Texts whose secrets would surface while the server plans them, or that the check is blind
// to: whatever the message says, it holds no secret, and nothing runs.
TEST_P(OperatorSqlRoleTest, NoSecretReachesTheOperator) {
    const char* attacks[] = {
        "select 1 from [读者资料] limit (table_to_xml('userlogin',true,false,''))::text::int",
        "select 1 from [读者资料] limit (table_to_xml('管理员',true,false,''))::text::int",
        "select 1 from [读者资料] limit (table_to_xml('读者口令',true,false,''))::text::int",
        "select 1 from [读者资料] offset (query_to_xml('select * from userlogin',true,false,''))"
        "::text::int",
        "select [密码] from [读者口令]",
        "select * from [读者口令]",
        "select [读者编号] from [读者口令] where [密码] like 'r%'",
    };
    for (const char* a : attacks) {
        const QString message = outcome(QString::fromUtf8(a));
        EXPECT_FALSE(message.isEmpty()) << a;
        EXPECT_FALSE(revealsASecret(message)) << a << ": " << message.toStdString();
    }
    // What is not secret stays readable.
    QSqlQuery q = runOperatorSql(db(), QStringLiteral("select [读者编号] from [读者口令]"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("R1"));
}

// The server's own refusal, whatever the text: logged in as the role, a client reads the
// library's tables and nothing of the operators or of any password.
TEST_P(OperatorSqlRoleTest, TheRoleReadsTheLibrarysTablesOnly) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server role";
    ServerLogin login;
    ASSERT_TRUE(setUpOperatorSqlRole(db(), &login));
    EXPECT_FALSE(setUpOperatorSqlRole(db())); // kept: the stored login still works
    PostgresParams p = test::postgresParams();
    p.user = login.role;
    p.password = login.password;
    QString error;
    auto role = Database::openPostgres(p, &error);
    ASSERT_TRUE(role) << error.toStdString();
    const auto runs = [&](const QString& sql) {
        try {
            QString text;
            for (const QSqlRecord& r : role->rows(sql))
                text += r.value(0).toString();
            EXPECT_FALSE(revealsASecret(text)) << sql.toStdString();
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    };
    EXPECT_TRUE(runs(QStringLiteral("select [读者姓名] from [读者资料]")));
    EXPECT_TRUE(runs(QStringLiteral("select [读者编号] from [读者口令]")));
    for (const char* refused :
         {"select [密码] from [管理员]", "select * from userlogin", "select [密码] from [读者口令]",
          "select * from [数据库角色]", "select table_to_xml('userlogin', true, false, '')::text",
          "select pg_read_file('/etc/hostname')", "select * from pg_authid"})
        EXPECT_FALSE(runs(QString::fromUtf8(refused))) << refused;
    // Writes are refused by the server too, even in a transaction that asks to write.
    EXPECT_FALSE(role->tryExecute(QStringLiteral("begin read write")) &&
                 role->tryExecute(QStringLiteral("delete from [读者资料]")));
    role.reset();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(), 1);
}

// A superuser's connection in the configuration does not lend operator SQL its rights.
TEST_P(OperatorSqlRoleTest, RunsUnderItsOwnLoginWhateverTheConnection) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server role";
    ASSERT_TRUE(db().scalar(QStringLiteral("select rolsuper from pg_roles where "
                                           "rolname=current_user"))
                    .toBool())
        << "the test server's login is a superuser";
    QSqlQuery q = runOperatorSql(db(), QStringLiteral("select current_user from [读者资料]"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(),
              storedServerLogin(db(), kOperatorSqlPurpose).value_or(ServerLogin{}).role);
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("cangshu_query_")));
}

// The server ended the login of its own between two typed statements (it restarted): the
// second runs on the login opened again, as the workstation's own connection is.
TEST_P(OperatorSqlRoleTest, RunsAgainAfterTheServerEndedItsLogin) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server login";
    const QString sql = QStringLiteral("select [读者编号] from [读者资料]");
    ASSERT_EQ(outcome(sql), QString());
    test::endOtherServerSessions(db());
    EXPECT_EQ(outcome(sql), QString());
}

// A workstation's role cannot set the login up: until the owner does, operator SQL is
// refused with what to do, never run with the workstation's rights.
TEST_P(OperatorSqlRoleTest, WithoutItsLoginNothingRuns) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server role";
    grantApplicationRole(db());
    PostgresParams p = test::postgresParams();
    p.user = kApplicationRole;
    QString error;
    auto workstation = Database::openPostgres(p, &error);
    ASSERT_TRUE(workstation) << error.toStdString();
    try {
        runOperatorSql(*workstation, QStringLiteral("select [读者编号] from [读者资料]"));
        ADD_FAILURE() << "ran without its login";
    } catch (const OperatorSqlRefused& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cangshu-admin upgrade")))
            << e.message().toStdString();
    }
    setUpOperatorSqlRole(db()); // what upgrade does, as the owner
    QSqlQuery q = runOperatorSql(*workstation, QStringLiteral("select [读者编号] from [读者资料]"));
    EXPECT_TRUE(q.next());
}

CANGSHU_ENGINES(OperatorSqlRoleTest);

// The rows of a typed statement: past a share in memory they wait in a file, read back in
// any order; past the limit the statement is stopped instead of taking what memory there is.
class OperatorSqlRowsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        db().execute(QStringLiteral("create table [读者资料] ([ID] %1, [读者编号] TEXT)")
                         .arg(db().dialect().keyColumnType()));
        for (int i = 0; i < 40; ++i)
            db().execute(QStringLiteral("insert into [读者资料] ([读者编号]) values (?)"),
                         {QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'))});
    }
    void TearDown() override {
        operator_sql::RowStore::memoryBytes = m_memory;
        operator_sql::RowStore::maxBytes = m_max;
        EngineTest::TearDown();
    }
    // 40 × 40 = 1600 rows of two numbers and a text.
    const QString kCrossJoin = QStringLiteral(
        "select a.[ID] as [a], b.[ID] as [b], a.[读者编号] || b.[读者编号] as [t] from "
        "[读者资料] a, [读者资料] b order by a.[ID], b.[ID]");
    const qint64 m_memory = operator_sql::RowStore::memoryBytes;
    const qint64 m_max = operator_sql::RowStore::maxBytes;
};

TEST_P(OperatorSqlRowsTest, RowsBeyondMemoryComeBackFromTheFile) {
    operator_sql::RowStore::memoryBytes = 4096;
    QSqlQuery q = runOperatorSql(db(), kCrossJoin);
    const auto expect = [&](int row) {
        EXPECT_EQ(q.value(0).toInt(), row / 40 + 1) << row;
        EXPECT_EQ(q.value(1).toInt(), row % 40 + 1) << row;
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("R%1R%2")
                                             .arg(row / 40, 2, 10, QLatin1Char('0'))
                                             .arg(row % 40, 2, 10, QLatin1Char('0')));
    };
    int rows = 0;
    while (q.next())
        expect(rows++);
    EXPECT_EQ(rows, 1600);
    for (int row : {1599, 3, 777, 776, 1200, 0}) {
        ASSERT_TRUE(q.seek(row)) << row;
        expect(row);
    }
    EXPECT_TRUE(q.value(2).metaType() == QMetaType::fromType<QString>());
}

TEST_P(OperatorSqlRowsTest, AResultPastTheLimitIsStopped) {
    operator_sql::RowStore::memoryBytes = 4096;
    operator_sql::RowStore::maxBytes = 16 * 1024;
    try {
        runOperatorSql(db(), kCrossJoin);
        ADD_FAILURE() << "read whole";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), operator_sql::resultTooBigMessage());
    }
    // The path works on afterwards.
    QSqlQuery q = runOperatorSql(db(), QStringLiteral("select count(*) from [读者资料]"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 40);
}

CANGSHU_ENGINES(OperatorSqlRowsTest);
