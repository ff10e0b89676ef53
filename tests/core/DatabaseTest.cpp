/*
 * Tests the database layer: reading PostgreSQL connection strings and server names, rewriting
 * bracketed identifiers for PostgreSQL, binding values and returning keys, running statements
 * again, failing or abandoned transactions, side queries on a second connection, the session's
 * application name, and reopening connections that the server dropped or whose host went silent.
 * The PostgresParams and Dialect tests are plain tests. The DatabaseTest cases run once per engine
 * through CANGSHU_ENGINES and skip the server-only ones on SQLite.
 */
#include "core/SideQueries.h"
#include "support/ServerAcrossALink.h"
#include "support/TestDatabase.h"
#include <QElapsedTimer>
#include <QSqlRecord>

using namespace cangshu;
using namespace Qt::StringLiterals;

// CANGSHU_PG as libpq reads it, quoting and URIs included; and the configuration's server
// name written and read back.
TEST(PostgresParamsTest, ReadsConnectionStringsAsLibpqDoes) {
    // One connection string with the fields expected from it; a port that is not given is expected
    // as 5432.
    struct Case {
        QString text, host, user, password, database;
        int port;
    };
    // These cases cover spaces around '=', a quoted value that keeps its space and turns a
    // backslashed quote into a plain one, and a URI whose %40 decodes to @ and whose bracketed
    // IPv6 host loses its brackets. The last case shows hostaddr read as the host, with the
    // database defaulting to postgres.
    const Case cases[] = {
        {u"host=/tmp/pg port=5433 user=owner dbname=lib"_s,
         u"/tmp/pg"_s,
         u"owner"_s,
         {},
         u"lib"_s,
         5433},
        {u"host = db.example  password='two words\\'s' dbname='藏 书'"_s,
         u"db.example"_s,
         {},
         u"two words's"_s,
         u"藏 书"_s,
         5432},
        {u"postgresql://owner:s%40cret@[::1]:5434/lib"_s, u"::1"_s, u"owner"_s, u"s@cret"_s,
         u"lib"_s, 5434},
        {u"hostaddr=10.0.0.5 user=u"_s, u"10.0.0.5"_s, u"u"_s, {}, u"postgres"_s, 5432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString error;
        const PostgresParams p = PostgresParams::fromConnectionString(c.text, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.user, c.user);
        EXPECT_EQ(p.password, c.password);
        EXPECT_EQ(p.database, c.database);
    }
    QString error;
    // An unclosed quote must leave a message in error.
    PostgresParams::fromConnectionString(u"host=x password='unclosed"_s, &error);
    EXPECT_FALSE(error.isEmpty());
}

TEST(PostgresParamsTest, ServerNamesReadBackAsWritten) {
    const std::pair<QString, int> servers[] = {{u"db.example"_s, 5432},
                                               {u"/var/run/postgresql"_s, 5433},
                                               {u"::1"_s, 5434},
                                               {u"10.0.0.5"_s, 6000},
                                               {QString(), 5432}};
    // serverName followed by fromServerName must round-trip a name, a socket directory, an IPv6
    // address, an IPv4 address and an empty host.
    for (const auto& [host, port] : servers) {
        PostgresParams p;
        p.host = host;
        p.port = port;
        const PostgresParams back = PostgresParams::fromServerName(p.serverName());
        EXPECT_EQ(back.host, host) << p.serverName().toStdString();
        EXPECT_EQ(back.port, port) << p.serverName().toStdString();
    }
    // Names written by hand: no port, or an IPv6 address alone.
    EXPECT_EQ(PostgresParams::fromServerName(u"db.example"_s).port, 5432);
    // An IPv6 address written alone must not be split at its last colon into host and port.
    EXPECT_EQ(PostgresParams::fromServerName(u"fe80::1"_s).host, u"fe80::1"_s);
}

TEST(DialectTest, RewritesBracketsOnPostgresOnly) {
    const Dialect pg(Engine::PostgreSQL), lite(Engine::SQLite);
    // Brackets outside string literals become double-quoted, lower-cased names on PostgreSQL.
    // Brackets inside literals, including after a doubled quote, stay as they are.
    const QString sql = QStringLiteral(
        "select [ID],[标准ISBN] from [书籍资料] where [书名]='[x]' and a='it''s [y]'");
    EXPECT_EQ(lite.rewrite(sql), sql);
    EXPECT_EQ(
        pg.rewrite(sql),
        QStringLiteral(
            "select \"id\",\"标准isbn\" from \"书籍资料\" where \"书名\"='[x]' and a='it''s [y]'"));
}

class DatabaseTest : public test::EngineTest {};

TEST_P(DatabaseTest, BindsValuesAndReturnsKeys) {
    db().execute(QStringLiteral("create table [书籍资料] ([ID] %1, [书籍名称] TEXT, [入库时间] "
                                "DATE, [选中] BOOLEAN, [书籍价格] NUMERIC(14,2))")
                     .arg(db().dialect().keyColumnType()));
    // Bound as a parameter, this text is stored verbatim and the table survives the insert.
    const QString evil = QStringLiteral("x'); drop table [书籍资料]; --");
    // The last argument names the key column whose new value insert returns.
    const qint64 id = db().insert(
        QStringLiteral(
            "insert into [书籍资料] ([书籍名称],[入库时间],[选中],[书籍价格]) values (?,?,?,?)"),
        {evil, QDate(2024, 5, 1), true, 12.5}, QStringLiteral("ID"));
    EXPECT_GT(id, 0);
    const auto r = db().row(QStringLiteral("select * from [书籍资料] where [ID]=?"), {id});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(QStringLiteral("书籍名称")).toString(), evil);
    EXPECT_EQ(r->value(QStringLiteral("入库时间")).toDate(), QDate(2024, 5, 1));
    EXPECT_TRUE(r->value(QStringLiteral("选中")).toBool());
    EXPECT_DOUBLE_EQ(r->value(QStringLiteral("书籍价格")).toDouble(), 12.5);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from [书籍资料] where [选中]=TRUE")).toInt(),
        1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [书籍资料] where [入库时间]<?"),
                          {QDate(2024, 5, 2)})
                  .toInt(),
              1);
    EXPECT_TRUE(db().hasColumn(QStringLiteral("书籍资料"), QStringLiteral("ID")));
    EXPECT_FALSE(db().hasColumn(QStringLiteral("书籍资料"), QStringLiteral("拼音")));
    EXPECT_TRUE(db().hasTable(QStringLiteral("书籍资料")));
    EXPECT_FALSE(db().hasTable(QStringLiteral("读者资料")));
    // The pattern is upper case while the stored text is lower case, so a count of 1 needs the
    // dialect's like operator to ignore case.
    const QString like = QStringLiteral("select count(*) from [书籍资料] where [书籍名称] %1 ?")
                             .arg(db().dialect().likeOperator());
    EXPECT_EQ(db().scalar(like, {QStringLiteral("%DROP TABLE%")}).toInt(), 1);
}

// A statement run again on its prepared query: each run's rows carry their own values and
// nulls, and the columns as they are after the table changed.
TEST_P(DatabaseTest, RowsOfAStatementRunAgainAreTheirOwn) {
    db().execute(QStringLiteral("create table [t] ([ID] INTEGER, [a] TEXT, [b] INTEGER)"));
    db().execute(
        QStringLiteral("insert into [t] values (1, NULL, 7), (2, 'x', NULL), (3, 'y', 9)"));
    const QString one = QStringLiteral("select * from [t] where [ID]=?");
    const QString from = QStringLiteral("select * from [t] where [ID]>=? order by [ID]");
    // The second round runs each statement again on its prepared query, and no NULL or value may
    // carry over between rows.
    for (int round = 0; round < 2; ++round) {
        const auto r1 = db().row(one, {1});
        const auto r2 = db().row(one, {2});
        ASSERT_TRUE(r1 && r2);
        EXPECT_TRUE(r1->isNull(QStringLiteral("a")));
        EXPECT_EQ(r1->value(QStringLiteral("b")).toInt(), 7);
        EXPECT_EQ(r2->value(QStringLiteral("a")).toString(), QStringLiteral("x"));
        EXPECT_TRUE(r2->isNull(QStringLiteral("b")));
        const QList<QSqlRecord> rows = db().rows(from, {2});
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].value(QStringLiteral("a")).toString(), QStringLiteral("x"));
        EXPECT_TRUE(rows[0].isNull(QStringLiteral("b")));
        EXPECT_EQ(rows[1].value(QStringLiteral("a")).toString(), QStringLiteral("y"));
        EXPECT_EQ(rows[1].value(QStringLiteral("b")).toInt(), 9);
    }
    // After a column is added, rows of the same statements must show four columns, so results are
    // not read with the column list from before.
    db().execute(QStringLiteral("alter table [t] add column [c] TEXT"));
    db().execute(QStringLiteral("update [t] set [c]='z' where [ID]=3"));
    const auto r3 = db().row(one, {3});
    ASSERT_TRUE(r3);
    ASSERT_EQ(r3->count(), 4);
    EXPECT_EQ(r3->value(QStringLiteral("c")).toString(), QStringLiteral("z"));
    const QList<QSqlRecord> rows = db().rows(from, {1});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].count(), 4);
    EXPECT_EQ(rows[2].value(QStringLiteral("c")).toString(), QStringLiteral("z"));
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("c")));
}

TEST_P(DatabaseTest, FailedStatementThrowsAndTransactionRollsBack) {
    db().execute(QStringLiteral("create table [t] ([a] INTEGER)"));
    EXPECT_THROW(db().execute(QStringLiteral("insert into [missing] values (1)")), DatabaseError);
    // The inner transaction commits into the outer one. The failing insert throws before
    // tx.commit, and the outer transaction's destruction rolls back rows 1 and 2.
    try {
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [t] values (1)"));
        {
            Transaction inner(db());
            db().execute(QStringLiteral("insert into [t] values (2)"));
            inner.commit();
        }
        db().execute(QStringLiteral("insert into [nowhere] values (3)"));
        tx.commit();
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [t]")).toInt(), 0);
    {
        // A transaction after the failed one must work normally.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [t] values (4)"));
        tx.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [t]")).toInt(), 1);
}

TEST_P(DatabaseTest, InnerTransactionThatGivesUpFailsTheOuterCommit) {
    db().execute(QStringLiteral("create table [t] ([a] INTEGER)"));
    {
        Transaction outer(db());
        db().execute(QStringLiteral("insert into [t] values (1)"));
        {
            Transaction inner(db());
            db().execute(QStringLiteral("insert into [t] values (2)"));
        } // gave up without commit
        // An inner transaction left without commit makes the outer commit throw, and the outer
        // transaction's rollback then removes row 1 too.
        EXPECT_THROW(outer.commit(), DatabaseError);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [t]")).toInt(), 0);
    // The next transaction starts clean.
    Transaction tx(db());
    db().execute(QStringLiteral("insert into [t] values (3)"));
    tx.commit();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [t]")).toInt(), 1);
}

TEST_P(DatabaseTest, SideQueriesReadOnASecondConnectionUnlessATransactionIsOpen) {
    db().execute(QStringLiteral("create table [t] ([a] INTEGER)"));
    db().execute(QStringLiteral("insert into [t] values (1)"));
    const Statement count{QStringLiteral("select count(*) from [t]"), {}};
    {
        // Two statements yield two result lists in the order given.
        SideQueries side(db(), {count, {QStringLiteral("select [a] from [t] where [a]=?"), {1}}});
        const QList<QList<QSqlRecord>> rows = side.rows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(0).first().value(0).toInt(), 1);
        EXPECT_EQ(rows.at(1).size(), 1);
    }
    if (db().isPostgres()) {
        // A different backend pid shows that the side statements ran in another session.
        const Statement pid{QStringLiteral("select pg_backend_pid()"), {}};
        SideQueries side(db(), {pid});
        EXPECT_NE(side.rows().first().first().value(0), db().scalar(pid.sql));
    }
    // A transaction's own rows are seen only on its connection.
    {
        // With a transaction open, the side query runs on this connection and so sees the
        // uncommitted row, giving 2.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [t] values (2)"));
        SideQueries side(db(), {count});
        EXPECT_EQ(side.rows().first().first().value(0).toInt(), 2);
    }
    // A statement that fails on the side fails for the caller too.
    SideQueries bad(db(), {{QStringLiteral("select [nothing] from [t]"), {}}});
    EXPECT_THROW(bad.rows(), DatabaseError);
}

// The server lists a session under the program that opened it.
TEST_P(DatabaseTest, TheServerNamesASessionAfterItsProgram) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server session";
    // The session must be named core_tests on the server.
    EXPECT_EQ(db().scalar(u"select application_name from pg_stat_activity where "
                          "pid = pg_backend_pid()"_s)
                  .toString(),
              u"core_tests"_s);
}

// The server ended the connection's session while it stood idle (a restart): the next
// statement opens it again, with the session's settings and a statement prepared before.
// Inside a transaction the work is lost and the statement says so; the next one goes on.
// Rows of a statement left unread are no sign of a dropped connection.
TEST_P(DatabaseTest, AConnectionTheServerDroppedIsOpenedAgain) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server connection";
    db().execute(QStringLiteral("create table [t] ([a] INTEGER)"));
    db().execute(QStringLiteral("insert into [t] select generate_series(1, 20000)"));
    // A setting kept this way must be applied again to each new session.
    db().keepSessionSetting(QStringLiteral("SET statement_timeout = '7s'"));
    const QString count = QStringLiteral("select count(*) from [t] where [a]>?");
    const QString backend = QStringLiteral("select pg_backend_pid()");
    const QVariant first = db().scalar(backend);
    {
        // A query with rows left unread must not be taken for a lost connection while other
        // statements run; the backend pid stays the same.
        QSqlQuery unread = db().run(QStringLiteral("select [a] from [t] order by [a]"));
        ASSERT_TRUE(unread.next());
        EXPECT_EQ(db().scalar(count, {0}).toInt(), 20000);
        EXPECT_EQ(db().scalar(backend), first);
    }

    test::endServerSession(db());
    // The prepared count runs in the new session, and only row 20000 exceeds 19999.
    EXPECT_EQ(db().scalar(count, {19999}).toInt(), 1);
    EXPECT_NE(db().scalar(backend), first);
    // lock_timeout, which this test never sets, must come back alongside the kept
    // statement_timeout.
    EXPECT_EQ(db().scalar(QStringLiteral("show lock_timeout")).toString(), u"5s"_s);
    EXPECT_EQ(db().scalar(QStringLiteral("show statement_timeout")).toString(), u"7s"_s);

    test::endServerSession(db());
    {
        // After the drop, the transaction's first statement reopens the connection and row 20001
        // commits.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [t] values (20001)"));
        tx.commit();
    }
    // A drop inside the transaction loses row 20002, and the next statement must throw with
    // kConnectionLostMessage. Afterwards only rows 20000 and 20001 exceed 19999, giving 2.
    try {
        Transaction tx(db());
        db().execute(QStringLiteral("insert into [t] values (20002)"));
        test::endServerSession(db());
        db().execute(QStringLiteral("insert into [t] values (20003)"));
        ADD_FAILURE() << "a statement on a dropped connection succeeded";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(kConnectionLostMessage)) << e.message().toStdString();
    }
    EXPECT_EQ(db().scalar(count, {19999}).toInt(), 2);
}

// The server's host goes silent (switched off, its cable pulled) while a statement waits for
// it: the statement gives up once the connection's silence has passed, where the system would
// wait a quarter of an hour, and says that the connection was lost. Once the host answers
// again, the next statement opens the connection again.
TEST_P(DatabaseTest, AServerGoneSilentIsGivenUpAfterTheSilence) {
    QString why;
    // When the link cannot be set up, the reason returned in why is used to skip the test.
    auto link = test::ServerAcrossALink::open(db(), &why);
    if (!link)
        GTEST_SKIP() << why.toStdString();
    const PostgresParams p = link->params(2);
    QString error;
    auto far = Database::openPostgres(p, &error);
    ASSERT_TRUE(far) << error.toStdString();
    EXPECT_EQ(far->scalar(u"select 1"_s).toInt(), 1);

    // The link is silenced while the connection stays open, so the next statement must fail with
    // kConnectionLostMessage well within 30 seconds.
    link->cut();
    QElapsedTimer waited;
    waited.start();
    QString said;
    try {
        far->scalar(u"select 2"_s);
    } catch (const DatabaseError& e) {
        said = e.message();
    }
    EXPECT_TRUE(said.startsWith(kConnectionLostMessage)) << said.toStdString();
    EXPECT_LT(waited.elapsed(), 30000) << "gave up after the silence, not the system's timeout";

    // Once the link is mended, the next statement must reopen the connection and succeed.
    link->mend();
    EXPECT_EQ(far->scalar(u"select 3"_s).toInt(), 3);
}

CANGSHU_ENGINES(DatabaseTest);
