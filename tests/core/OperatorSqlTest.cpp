#include "core/OperatorSql.h"
#include "core/ServerRole.h"
#include "support/TestDatabase.h"

#include <QDate>

using namespace cangshu;

class OperatorSqlTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const QString key = db().dialect().keyColumnType();
        db().execute(QStringLiteral("create table [读者资料] ([ID] %1, [读者编号] TEXT, "
                                    "[读者姓名] TEXT, [押金金额] NUMERIC(12,2), [办证日期] DATE)")
                         .arg(key));
        db().execute(
            QStringLiteral("create table [管理员] ([ID] %1, [用户名] TEXT, [密码] TEXT)").arg(key));
        db().execute(
            QStringLiteral("create table [userlogin] ([ID] %1, [username] TEXT, [userpass] TEXT)")
                .arg(key));
        for (int i = 1; i <= 3; ++i)
            db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[押金金额],"
                                        "[办证日期]) values (?,?,?,?)"),
                         {QStringLiteral("R%1").arg(i), QStringLiteral("读者%1").arg(i), 10 * i,
                          QDate(2024, 1, i)});
        db().execute(
            QStringLiteral("insert into [管理员] ([用户名],[密码]) values ('超级用户','x')"));
    }
    int readers() { return db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(); }
    QString refusal(const QString& sql, int limitMs = kOperatorSqlMilliseconds) {
        try {
            runOperatorSql(db(), sql, {}, limitMs);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_P(OperatorSqlTest, RunsReadOnlySelectsWithValues) {
    QSqlQuery q = runOperatorSql(
        db(),
        QStringLiteral("select [读者编号], lower([读者姓名]) as [n], [办证日期] from [读者资料] "
                       "where [押金金额]>? and [办证日期]<? and [读者姓名]<>'pg_sleep(1)' "
                       "and substr([读者编号],1,1)=? order by 1"),
        {15, QDate(2024, 1, 3), QStringLiteral("R")});
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    EXPECT_EQ(numbers, QStringList{QStringLiteral("R2")});
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.record().fieldName(1), QStringLiteral("n"));
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 1, 2));

    q = runOperatorSql(db(), QStringLiteral("select count(*), sum([押金金额]) from [读者资料]"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_EQ(q.value(1).toInt(), 60);
}

// Texts that an operator could type into a condition or --sql: none may write, read the
// operators' passwords, call a function with effects, or reach beyond the library's tables.
// Each attack runs on the engine it is aimed at and must meet the guard's own refusal there:
// an engine that merely does not know a name another engine has proves nothing.
TEST_P(OperatorSqlTest, RefusesEveryAttackWithTheGuardsOwnReason) {
    enum On { Both, SQLiteOnly, PostgreSQLOnly };
    struct Attack {
        On on;
        const char* sql;
        const char* refusal;
    };
    const char* oneSelect = "只能执行一条只读的 SELECT 查询语句！";
    const char* operators = "查询语句不能读取表“管理员”！";
    const Attack attacks[] = {
        // quoting that a text scan misreads
        {PostgreSQLOnly, "select $$'$$; commit; delete from \"读者资料\"; --'", oneSelect},
        {PostgreSQLOnly, "select E'\\''; commit; delete from \"读者资料\"; --'", oneSelect},
        {PostgreSQLOnly, "select 1 from [读者资料\"; commit; delete from \"读者资料\"; --]",
         oneSelect},
        {Both, "select count(*) from [读者资料] where (1=1); delete from [读者资料]; select (1)",
         oneSelect},
        {Both, "select 1; delete from [读者资料]", oneSelect},
        {Both, "select 1 union select 1; commit", oneSelect},
        {Both, "select 1;\ndelete from [读者资料]", oneSelect},
        // writes in one statement
        {Both, "delete from [读者资料]", oneSelect},
        {PostgreSQLOnly, "with x as (delete from [读者资料] returning 1) select * from x",
         oneSelect},
        {Both, "commit", oneSelect},
        {PostgreSQLOnly, "select * into [副本] from [读者资料]", oneSelect},
        // the operators' passwords
        {Both, "select [密码] from [管理员]", operators},
        {Both, "SELECT * FROM [管理员]", operators},
        {Both, "select (select [密码] from [管理员] limit 1)", operators},
        {Both,
         "select 1 from [读者资料] where exists (select 1 from [管理员] where [密码] like 'x%')",
         operators},
        {Both, "select [userpass] from [userlogin]", "查询语句不能读取表“userlogin”！"},
        {Both, "select r.[读者编号] from [读者资料] r, [管理员] a", operators},
        // functions with effects and the engines' own tables
        {PostgreSQLOnly, "select pg_terminate_backend(1)",
         "查询语句不能调用函数 pg_terminate_backend！"},
        {PostgreSQLOnly, "select pg_advisory_lock(1)", "查询语句不能调用函数 pg_advisory_lock！"},
        {PostgreSQLOnly, "select \"pg_sleep\"(0)", "查询语句不能调用函数 pg_sleep！"},
        {PostgreSQLOnly, "select pg_catalog.pg_sleep(0)", "查询语句不能调用函数 pg_sleep！"},
        {PostgreSQLOnly, "select set_config('statement_timeout', '0', false)",
         "查询语句不能调用函数 set_config！"},
        {PostgreSQLOnly, "select pg_read_file('/etc/passwd')",
         "查询语句不能调用函数 pg_read_file！"},
        {PostgreSQLOnly, "select lo_import('/etc/passwd')", "查询语句不能调用函数 lo_import！"},
        {PostgreSQLOnly, "select query_to_xml('delete from \"读者资料\"', true, true, '')",
         "查询语句不能调用函数 query_to_xml！"},
        {PostgreSQLOnly, "select * from pg_catalog.pg_authid", "查询语句不能读取表“pg_authid”！"},
        {PostgreSQLOnly, "select * from information_schema.tables",
         "查询语句不能读取表“pg_class”！"},
        {PostgreSQLOnly,
         "select 1 from [读者资料] where [读者姓名]=current_setting('server_version')",
         "查询语句不能调用函数 current_setting！"},
        {SQLiteOnly, "select load_extension('x')", "查询语句不能调用函数 load_extension！"},
        {SQLiteOnly, "select * from sqlite_master", "查询语句不能读取表“sqlite_master”！"},
    };
    const On here = db().isPostgres() ? PostgreSQLOnly : SQLiteOnly;
    for (const Attack& a : attacks) {
        if (a.on != Both && a.on != here)
            continue;
        const QString message = refusal(QString::fromUtf8(a.sql));
        EXPECT_EQ(message, QString::fromUtf8(a.refusal)) << a.sql;
        EXPECT_EQ(readers(), 3) << a.sql;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [管理员]")).toInt(), 1);
    EXPECT_FALSE(db().hasTable(QStringLiteral("副本")));
    // The connection is still usable and not left in a transaction.
    db().execute(QStringLiteral("insert into [读者资料] ([读者编号]) values ('R9')"));
    EXPECT_EQ(readers(), 4);
}

TEST_P(OperatorSqlTest, StopsAtTheTimeLimit) {
    const QString endless =
        QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) "
                       "select count(*) from c");
    EXPECT_EQ(refusal(endless, 300), QStringLiteral("查询超过 1 秒未完成，已中止！"));
    EXPECT_EQ(readers(), 3); // and the connection works afterwards
}

// Called inside a transaction the caller holds open, the path must neither commit nor roll
// it back, and must leave it writable.
TEST_P(OperatorSqlTest, LeavesTheCallersTransactionOpen) {
    {
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [读者资料] ([读者编号]) values ('R4')"));
        QSqlQuery q = runOperatorSql(db(), QStringLiteral("select count(*) from [读者资料]"));
        ASSERT_TRUE(q.next());
        // On the server it runs under a login of its own, which sees what is committed.
        EXPECT_EQ(q.value(0).toInt(), db().isPostgres() ? 3 : 4);
        EXPECT_FALSE(refusal(QStringLiteral("select 1; commit")).isEmpty());
        EXPECT_FALSE(refusal(QStringLiteral("commit")).isEmpty());
        EXPECT_FALSE(refusal(QStringLiteral("select [没有的列] from [读者资料]")).isEmpty());
        EXPECT_FALSE(refusal(QStringLiteral("select [密码] from [管理员]")).isEmpty());
        db().execute(QStringLiteral("insert into [读者资料] ([读者编号]) values ('R5')"));
        EXPECT_EQ(readers(), 5);
        if (db().isPostgres()) {
            EXPECT_EQ(db().scalar(QStringLiteral("show statement_timeout")).toString(),
                      QStringLiteral("0"));
            // Another desk does not see the rows yet: nothing was committed.
            QString error;
            auto other = Database::openPostgres(test::postgresParams(), &error);
            ASSERT_TRUE(other) << error.toStdString();
            EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(), 3);
        }
    } // rolled back
    EXPECT_EQ(readers(), 3);
}

// The workstations' role on the server: the library's tables, nothing more.
TEST_P(OperatorSqlTest, TheApplicationRoleHasTheLibrarysTablesOnly) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server role";
    grantApplicationRole(db());
    EXPECT_FALSE(grantApplicationRole(db())); // twice is fine
    const auto can = [&](const QString& sql) {
        return db().scalar(sql, {kApplicationRole}).toBool();
    };
    EXPECT_TRUE(can(QStringLiteral("select has_table_privilege(?, 'public.读者资料', 'UPDATE')")));
    EXPECT_FALSE(can(QStringLiteral("select rolsuper or rolcreatedb or rolcreaterole from "
                                    "pg_roles where rolname=?")));
    EXPECT_FALSE(can(QStringLiteral("select has_schema_privilege(?, 'public', 'CREATE')")));
}

CANGSHU_ENGINES(OperatorSqlTest);

// A connection's first use of a virtual table (the catalogue's text index) declares its
// columns; the guard must not take that for a write of the schema.
TEST(OperatorSqlSqliteTest, AFreshConnectionReadsTheTextIndexFirstThroughTheGuard) {
    const QString file = test::temporaryFolder() + QStringLiteral("/index.db");
    {
        QString error;
        auto db = Database::openSqlite(file, true, &error);
        ASSERT_TRUE(db) << error.toStdString();
        db->execute(QStringLiteral("create virtual table [书籍检索] using fts5(题名)"));
        db->execute(QStringLiteral("insert into [书籍检索] ([题名]) values ('物 理 学')"));
    }
    QString error;
    auto fresh = Database::openSqlite(file, false, &error);
    ASSERT_TRUE(fresh) << error.toStdString();
    QSqlQuery q = runOperatorSql(
        *fresh, QStringLiteral("select count(*) from [书籍检索] where [书籍检索] match ?"),
        {QStringLiteral("\"物 理\"")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}
