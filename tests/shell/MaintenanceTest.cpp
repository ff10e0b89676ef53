/*
 * Exercises backup, restore and return-history clearing once for each engine registered through
 * CANGSHU_ENGINES. SetUp creates the shell tables, which hold one operator. Restores must refuse
 * files lacking the library's schema and must bring in data only, never triggers, functions or
 * views. A restore that fails partway must change nothing. A successful restore rebuilds the
 * catalogue text index, and when given a folder it keeps a "-before-restore-" copy of what it
 * replaced. On PostgreSQL, openEmpty empties the single test database, so tests that build a
 * second database rebuild the fixture in m_db afterwards.
 */
#include "shell/Maintenance.h"
#include "ShellTables.h"
#include "core/CatalogueSearch.h"
#include "core/Schema.h"
#include "support/ServerAcrossALink.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

using namespace cangshu;

class MaintenanceTest : public cangshu::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::createShellTables(db());
    }
    // Returns the row count of one table; the table name is bracket-quoted like every identifier
    // in this SQL.
    int count(const QString& table) {
        return db().scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toInt();
    }
    // Adds one return for reader R1 on the given day and leaves the other columns at their
    // defaults.
    void addReturn(const QString& table, const QDate& day) {
        db().execute(
            QStringLiteral("insert into [%1] ([读者索引],[归还日期]) values (?,?)").arg(table),
            {QStringLiteral("R1"), day});
    }
    // A fixed day gives predictable backup names; backups made with it start with "2026-03-14.".
    const QDate day{2026, 3, 14};
};

TEST_P(MaintenanceTest, BackupThenRestoreRoundTripsTheRows) {
    // The operator table now holds two rows: the one from SetUp and li.
    test::addOperator(db(), QStringLiteral("li"), QStringLiteral("x"), false);
    addReturn(QStringLiteral("书籍归还清单"), day);
    const QString folder = test::temporaryFolder() + QStringLiteral("/backup");
    const BackupResult b = backupDatabase(db(), folder, day);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_TRUE(QFileInfo(b.path).fileName().startsWith(QStringLiteral("2026-03-14.")));
    EXPECT_TRUE(QFileInfo::exists(b.path));
    // No file with the .part suffix may be left beside the finished backup.
    EXPECT_FALSE(QFileInfo::exists(b.path + QStringLiteral(".part")));

    // Changes to the library after the backup are undone by the restore; a table that is
    // not the library's is none of its business.
    db().execute(QStringLiteral("delete from [管理员] where [用户名]='li'"));
    db().execute(QStringLiteral("update [系统信息] set [图书馆名称]='改名'"));
    db().execute(QStringLiteral("delete from [书籍归还清单]"));
    db().execute(QStringLiteral("insert into [馆藏地] ([馆藏地]) values ('后来的')"));
    // This table is created after the backup and is not part of the library's schema; it is
    // expected to survive the restore.
    db().execute(QStringLiteral("create table [后来的表] ([a] integer)"));

    const Outcome r = restoreDatabase(db(), b.path, folder);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("还原成功！"));
    // 馆藏地 was empty when the backup was made, so the row added afterwards must be gone.
    EXPECT_EQ(count(QStringLiteral("馆藏地")), 0);
    EXPECT_TRUE(db().hasTable(QStringLiteral("后来的表")));
    // What the restore replaced is kept beside the backups.
    const QStringList kept =
        QDir(folder).entryList({QStringLiteral("*-before-restore-*")}, QDir::Files);
    // Exactly one kept copy, since exactly one restore was made into this folder.
    ASSERT_EQ(kept.size(), 1);
    {
        const QString keptFile = folder + u'/' + kept.first();
        EXPECT_TRUE(keptFile.endsWith(db().isPostgres() ? QStringLiteral(".dump")
                                                        : QStringLiteral(".sqlite")));
    }
    // li is back, so the table holds two operators again, and the library name has its backed-up
    // value.
    EXPECT_EQ(count(QStringLiteral("管理员")), 2);
    EXPECT_EQ(count(QStringLiteral("书籍归还清单")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select [图书馆名称] from [系统信息]")).toString(),
              QStringLiteral("藏书示范图书馆"));
    // Keys and indexes came back with the tables.
    db().execute(
        QStringLiteral("insert into [书籍归还清单] ([读者索引],[归还日期]) values ('R2', ?)"),
        {day});
    // One restored row plus the one just inserted make two.
    EXPECT_EQ(count(QStringLiteral("书籍归还清单")), 2);
}

TEST_P(MaintenanceTest, SecondBackupOfTheDayReplacesTheFirst) {
    const QString folder = test::temporaryFolder();
    const BackupResult first = backupDatabase(db(), folder, day);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    test::addOperator(db(), QStringLiteral("late"), QStringLiteral("x"), false);
    const BackupResult second = backupDatabase(db(), folder, day);
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    // The backup name depends only on the day, so the second backup takes the first one's path and
    // the folder holds a single file.
    EXPECT_EQ(first.path, second.path);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    db().execute(QStringLiteral("delete from [管理员] where [用户名]='late'"));
    ASSERT_TRUE(restoreDatabase(db(), second.path, {}).ok);
    // Two operators means the restore brought back the second backup, which includes late.
    EXPECT_EQ(count(QStringLiteral("管理员")), 2);
}

TEST_P(MaintenanceTest, BackupIntoAnUnusableFolderSaysSo) {
    // A plain file stands where a directory must be created, so backing up into blocker/backup has
    // to fail with a 备份失败： message.
    const QString blocker = test::temporaryFolder() + QStringLiteral("/file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const BackupResult b = backupDatabase(db(), blocker + QStringLiteral("/backup"), day);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.message.startsWith(QStringLiteral("备份失败："))) << b.message.toStdString();
}

// pg_dump is kept waiting for a table we hold, so that the link is cut while it is in the
// middle of its work.
TEST_P(MaintenanceTest, ABackupFromAServerGoneSilentGivesUpAfterTheSilence) {
    QString why;
    auto link = test::ServerAcrossALink::open(db(), &why);
    // The test is skipped when no cuttable link to the server can be set up; why holds the reason.
    if (!link)
        GTEST_SKIP() << why.toStdString();
    const PostgresParams p = link->params(2);

    // An optional, so reset() can end the holding transaction and release the lock at a chosen
    // moment, after the link has been cut.
    std::optional<Transaction> holding(std::in_place, db());
    // An ACCESS EXCLUSIVE lock blocks even reads, so the backup stalls on 管理员 for as long as this
    // transaction stays open.
    db().execute(QStringLiteral("LOCK TABLE [管理员] IN ACCESS EXCLUSIVE MODE"));
    std::atomic<bool> ended{false};
    BackupResult result;
    // The backup runs on its own thread and its own connection through the link, because it has to
    // block while this thread holds the lock and then cuts the link.
    std::thread backup([&] {
        QString error;
        if (auto far = Database::openPostgres(p, &error))
            result = backupDatabase(*far, test::temporaryFolder(), day);
        else
            result.message = error;
        // Set once the backup returns, so waitFor stops early if the backup ends before the
        // expected moment.
        ended = true;
    });
    // Polled with the time it took; pg_locks, unlike the activity view, is not frozen for the
    // length of the holding transaction.
    auto waitFor = [&](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        // Polls every 50 ms until the condition holds, the backup thread ends, or 30 s pass, and
        // returns the elapsed milliseconds in every case.
        while (!done() && !ended && waited.elapsed() < 30000)
            QThread::msleep(50);
        return waited.elapsed();
    };
    bool waiting = false;
    // Waits until some lock request in this database is not granted, which shows the backup is
    // blocked on the held lock.
    waitFor([&] {
        return waiting =
                   db().scalar(QStringLiteral("select count(*) from pg_locks where not granted "
                                              "and database = (select oid from pg_database "
                                              "where datname = current_database())"))
                       .toInt() > 0;
    });
    // The lock is released and the thread joined before failing, because destroying a joinable
    // std::thread calls std::terminate.
    if (!waiting) {
        holding.reset();
        backup.join();
        FAIL() << "pg_dump never waited: " << result.message.toStdString();
    }

    link->cut();
    // A condition that never holds makes this measure how long the backup takes to give up, capped
    // at 30 s.
    const qint64 silence = waitFor([] { return false; });
    // The link is restored and the lock released before joining, so the backup thread cannot stay
    // blocked.
    link->mend();
    holding.reset();
    backup.join();
    EXPECT_LT(silence, 30000) << "gave up after the silence, not the system's timeout";
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("备份失败：")))
        << result.message.toStdString();
}

TEST_P(MaintenanceTest, RestoreRefusesFilesThatAreNotOurBackupsAndChangesNothing) {
    const QString folder = test::temporaryFolder();
    const QString text = folder + QStringLiteral("/notes.sqlite");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The contents begin with the SQLite header string and also mention the pg_dump custom-format
    // signature, so the leading bytes alone must not make the file pass as a backup.
    t.write("SQLite format 3 but not really, PGDMP neither");
    t.close();

    // A genuine database of some other program: right format, none of our tables.
    const QString foreign = folder + QStringLiteral("/foreign.sqlite");
    {
        QString e;
        auto other = Database::openSqlite(foreign, true, &e);
        ASSERT_TRUE(other);
        other->execute(QStringLiteral("create table t (a int)"));
    }
    for (const QString& file : {text, foreign}) {
        const Outcome r = restoreDatabase(db(), file, folder);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("不是本系统的备份文件！")))
            << r.message.toStdString();
    }
    // A file that does not exist is refused as well.
    EXPECT_FALSE(restoreDatabase(db(), folder + QStringLiteral("/missing"), folder).ok);
    // Only the operator from SetUp remains, so none of the refused restores changed the database.
    EXPECT_EQ(count(QStringLiteral("管理员")), 1);
}

// A file holding only two empty tables with our names is no backup of a library.
TEST_P(MaintenanceTest, RestoreRefusesABackupLackingOurSchemaAndChangesNothing) {
    const QString folder = test::temporaryFolder();
    BackupResult twoTables;
    {
        // A separate empty database holding only two schema tables, backed up into its own
        // subfolder.
        auto other = test::openEmpty(GetParam());
        for (const char* name : {"管理员", "系统信息"})
            other->execute(createTableSql(other->dialect(), *schemaTable(QString::fromUtf8(name))));
        twoTables = backupDatabase(*other, folder + QStringLiteral("/other"), day);
        ASSERT_TRUE(twoTables.ok) << twoTables.message.toStdString();
    }
    // openEmpty on PostgreSQL empties the one test database: build ours again.
    if (GetParam() == Engine::PostgreSQL) {
        // Rebuilds the fixture, because the call to openEmpty above emptied the shared PostgreSQL
        // test database.
        m_db = test::openEmpty(GetParam());
        test::createShellTables(db());
    }
    test::addOperator(db(), QStringLiteral("li"), QStringLiteral("x"), false);
    const QString backups = folder + QStringLiteral("/backup");
    // A folder for kept copies is passed, but it must never be created, so the refusal comes
    // before anything is saved.
    const Outcome r = restoreDatabase(db(), twoTables.path, backups);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("不是本系统的备份文件！")));
    EXPECT_TRUE(r.message.contains(QStringLiteral("缺少"))) << r.message.toStdString();
    // Two operators, from SetUp and li, so the refused restore left the rows untouched.
    EXPECT_EQ(count(QStringLiteral("管理员")), 2);
    EXPECT_TRUE(db().hasTable(QStringLiteral("书籍资料")));
    EXPECT_FALSE(QFileInfo::exists(backups));
}

// A backup of a database made before the upgrade is ours: it is restored and upgraded.
TEST_P(MaintenanceTest, RestoreOfAnOlderBackupRunsTheUpgrade) {
    const QString folder = test::temporaryFolder();
    BackupResult older;
    {
        auto old = test::openEmpty(GetParam());
        // The older layout lacks the 申请归还 table and the 身份证号 column; both must exist after the
        // restore.
        createSchema(*old, SchemaVersion::BeforeUpgrade);
        old->execute(QStringLiteral("insert into [管理员] ([用户名]) values ('old')"));
        older = backupDatabase(*old, folder, day);
        ASSERT_TRUE(older.ok) << older.message.toStdString();
    }
    if (GetParam() == Engine::PostgreSQL) {
        m_db = test::openEmpty(GetParam());
        test::createShellTables(db());
    }
    const Outcome r = restoreDatabase(db(), older.path, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select [用户名] from [管理员]")).toString(),
              QStringLiteral("old"));
    EXPECT_TRUE(db().hasTable(QStringLiteral("申请归还")));
    EXPECT_TRUE(db().hasColumn(QStringLiteral("读者资料"), QStringLiteral("身份证号")));
}

// A restore that fails partway (here: rows of the backup that break a unique index of ours)
// leaves the database exactly as it was.
TEST_P(MaintenanceTest, ARestoreThatFailsPartwayChangesNothing) {
    const QString folder = test::temporaryFolder();
    const QString index = indexName(*schemaTable(QStringLiteral("管理员")),
                                    schemaTable(QStringLiteral("管理员"))->indexes.first());
    // Dropping the unique index lets a second admin row in, so the backup holds two operators with
    // the same name.
    db().execute(QStringLiteral("DROP INDEX [%1]").arg(index));
    test::addOperator(db(), QStringLiteral("admin"), QStringLiteral("x"), false); // twice
    const BackupResult b = backupDatabase(db(), folder, day);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // Removes the rows whose password is x, and the recreated index then makes the backup's
    // duplicate rows fail partway through the restore.
    db().execute(QStringLiteral("delete from [管理员] where [密码]='x'"));
    db().execute(createIndexSql(*schemaTable(QStringLiteral("管理员")),
                                schemaTable(QStringLiteral("管理员"))->indexes.first()));
    test::addOperator(db(), QStringLiteral("later"), QStringLiteral("x"), false);
    addReturn(QStringLiteral("书籍归还清单"), day);

    const Outcome r = restoreDatabase(db(), b.path, {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("还原失败："))) << r.message.toStdString();
    // Two operators and one return row, exactly the state that existed just before the failed
    // restore.
    EXPECT_EQ(count(QStringLiteral("管理员")), 2);
    EXPECT_EQ(count(QStringLiteral("书籍归还清单")), 1);
}

// A backup carries only data into the library: its own functions, triggers, checks and views
// never come in and never run, and a table of ours that the file makes something else is
// refused.
TEST_P(MaintenanceTest, ABackupBringsDataOnlyNeverCode) {
    const QString folder = test::temporaryFolder();
    // The live database holds a table that would show any code of the backup running.
    const auto traces = [&] { return count(QStringLiteral("痕迹")); };
    BackupResult b;
    {
        auto source = test::openEmpty(GetParam());
        test::createShellTables(*source);
        source->execute(QStringLiteral("create table [痕迹] ([a] integer)"));
        // On PostgreSQL the backup carries a trigger function and a check-constraint function,
        // both writing to 痕迹. On SQLite it carries a trigger and a view.
        if (GetParam() == Engine::PostgreSQL) {
            source->execute(QStringLiteral(
                "create function leave_trace() returns trigger language plpgsql as $$ begin "
                "insert into public.\"痕迹\" values (1); return new; end $$"));
            source->execute(QStringLiteral(
                "create trigger on_return before insert on [书籍归还清单] for each row "
                "execute function leave_trace()"));
            source->execute(QStringLiteral(
                "create function trace_check(n integer) returns boolean language plpgsql as "
                "$$ begin insert into public.\"痕迹\" values (2); return true; end $$"));
            source->execute(QStringLiteral(
                "alter table [管理员] add constraint traced check (trace_check([ID]))"));
        } else {
            source->execute(QStringLiteral(
                "create trigger on_return before insert on [书籍归还清单] begin insert into "
                "[痕迹] values (1); end"));
            source->execute(QStringLiteral("create view [借阅] as select * from [书籍归还清单]"));
        }
        // This insert fires the source's trigger, so the backup's own 痕迹 is not empty.
        source->execute(QStringLiteral("insert into [书籍归还清单] ([读者索引],[归还日期]) "
                                       "values ('R1', ?)"),
                        {day});
        b = backupDatabase(*source, folder, day);
        ASSERT_TRUE(b.ok) << b.message.toStdString();
    }
    if (GetParam() == Engine::PostgreSQL) {
        m_db = test::openEmpty(GetParam());
        test::createShellTables(db());
    }
    // The live 痕迹 starts empty; it is not a library table, so the backup's copy of it must not
    // replace it.
    db().execute(QStringLiteral("create table [痕迹] ([a] integer)"));

    const Outcome r = restoreDatabase(db(), b.path, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("书籍归还清单")), 1);
    EXPECT_EQ(traces(), 0); // nothing ran, and the table that is not ours came not in
    // This insert would fire on_return if that trigger had come in with the data.
    addReturn(QStringLiteral("书籍归还清单"), day);
    EXPECT_EQ(traces(), 0); // no trigger came in
    const QString own =
        GetParam() == Engine::PostgreSQL
            ? QStringLiteral("select count(*) from pg_proc where proname in ('leave_trace', "
                             "'trace_check')")
            : QStringLiteral("select count(*) from sqlite_master where name in ('on_return', "
                             "'借阅')");
    // None of the backup's functions, triggers or views exist in the live database.
    EXPECT_EQ(db().scalar(own).toInt(), 0);

    // SQLite backups are plain database files, so each case edits a copy directly to turn a
    // library table into a view or give it a computed column.
    if (GetParam() == Engine::SQLite) {
        // A table of ours that the file makes a view, or gives a computed column: refused.
        for (const QString& change :
             {QStringLiteral("drop table [馆藏地]; create view [馆藏地] as select 1 as [编号], "
                             "'x' as [馆藏地]"),
              QStringLiteral("drop table [单位部门]; create table [单位部门] ([编号] integer, "
                             "[单位部门] text as (upper('x')))")}) {
            const QString file = folder + QStringLiteral("/changed.sqlite");
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(b.path, file));
            QString error;
            {
                auto changed = Database::openSqlite(file, false, &error);
                ASSERT_TRUE(changed) << error.toStdString();
                // Runs the two statements separately, and tryExecute keeps one failing statement
                // from ending the test.
                for (const QString& statement : change.split(u';'))
                    changed->tryExecute(statement);
            }
            const Outcome refused = restoreDatabase(db(), file, {});
            EXPECT_FALSE(refused.ok) << change.toStdString();
            EXPECT_TRUE(refused.message.startsWith(QStringLiteral("不是本系统的备份文件！")))
                << refused.message.toStdString();
        }
    }
}

// Each restore keeps what it replaced under a name of its own, however quickly they follow.
TEST_P(MaintenanceTest, RestoresInOneSecondKeepEveryReplacedState) {
    const QString folder = test::temporaryFolder();
    const BackupResult b = backupDatabase(db(), folder, day);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // This operator exists only between the backup and the first restore.
    test::addOperator(db(), QStringLiteral("only-before-the-first"), QStringLiteral("x"), false);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(restoreDatabase(db(), b.path, folder).ok);
    const QStringList kept =
        QDir(folder).entryList({QStringLiteral("*-before-restore-*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept.size(), 3) << kept.join(u' ').toStdString();
    // Only the SetUp operator remains, as in the backup.
    EXPECT_EQ(count(QStringLiteral("管理员")), 1);
}

// The catalogue's text index is made again from the restored books, whatever the backup or the
// database held of it.
TEST_P(MaintenanceTest, RestoreMakesTheTextIndexAgainFromTheRestoredCatalogue) {
    // Returns the ids of books that the catalogue search finds for a term, sorted by the first
    // column.
    const auto found = [&](const QString& term) {
        const SqlWithParams keys = catalogueSearchKeys(db(), ItemKind::books(), term);
        QList<int> out;
        for (const QSqlRecord& r : db().rows(keys.sql + QStringLiteral(" order by 1"), keys.params))
            out << r.value(0).toInt();
        return out;
    };
    db().execute(QStringLiteral("insert into [书籍资料] ([ID],[书籍名称],[标准ISBN]) values "
                                "(1, '红楼梦', '978-7-02-000220-7')"));
    const QString folder = test::temporaryFolder();
    const BackupResult b = backupDatabase(db(), folder, day);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // The index rows are deleted inside the backup file itself, yet the restore must still find
    // book 1.
    if (GetParam() == Engine::SQLite) { // a backup whose index lost its rows
        QString error;
        auto file = Database::openSqlite(b.path, false, &error);
        ASSERT_TRUE(file) << error.toStdString();
        file->execute(QStringLiteral("delete from [书籍检索]"));
    }
    // After the backup, book 1 is renamed and book 2 is added; the restore must discard both, in
    // the index too.
    db().execute(QStringLiteral("update [书籍资料] set [书籍名称]='石头记' where [ID]=1"));
    db().execute(QStringLiteral("insert into [书籍资料] ([ID],[书籍名称]) values (2, '西游记')"));

    const Outcome r = restoreDatabase(db(), b.path, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(found(QStringLiteral("红楼")), QList<int>{1});
    // Book 1 is found by the digits of its ISBN without the hyphens.
    EXPECT_EQ(found(QStringLiteral("9787020")), QList<int>{1});
    EXPECT_EQ(found(QStringLiteral("石头")), QList<int>{});
    // 记 would match 石头记 and 西游记, and both are gone after the restore; 红楼梦 does not contain it.
    EXPECT_EQ(found(QStringLiteral("记")), QList<int>{});
    // Writes after the restore are indexed as before.
    db().execute(QStringLiteral("insert into [书籍资料] ([ID],[书籍名称]) values (3, '西游记')"));
    EXPECT_EQ(found(QStringLiteral("游记")), QList<int>{3});
}

TEST_P(MaintenanceTest, ClearingReturnHistoryRemovesOnlyThePeriodOfTheChosenTable) {
    const QString books = QStringLiteral("书籍归还清单"),
                  periodicals = QStringLiteral("期刊归还清单");
    // Each table gets one return on the day before, two on the day and one on the day after: four
    // rows each.
    for (int offset : {-1, 0, 0, 1}) {
        addReturn(books, day.addDays(offset));
        addReturn(periodicals, day.addDays(offset));
    }
    EXPECT_EQ(clearReturnHistory(db(), ItemKind::books(), day.addDays(1), day),
              0); // from after to
    // A one-day range removes only that day's two rows, and only from the books table, so books
    // keep 2 rows and periodicals 4.
    EXPECT_EQ(clearReturnHistory(db(), ItemKind::books(), day, day), 2);
    EXPECT_EQ(count(books), 2);
    EXPECT_EQ(count(periodicals), 4);
    // The range bounds are inclusive: from the day before to the day after covers all four
    // periodical returns.
    EXPECT_EQ(clearReturnHistory(db(), ItemKind::periodicals(), day.addDays(-1), day.addDays(1)),
              4);
    EXPECT_EQ(count(periodicals), 0);
}

CANGSHU_ENGINES(MaintenanceTest);

TEST(SqliteFileBackup, LiveFileInWalModeRoundTrips) {
    const QString folder = test::temporaryFolder();
    QString error;
    // The backup is taken of a file this program has open, and restoring must bring back the
    // operator deleted afterwards.
    auto db = Database::openSqlite(folder + QStringLiteral("/excel.cab"), true, &error);
    ASSERT_TRUE(db) << error.toStdString();
    test::createShellTables(*db);
    const BackupResult b =
        backupDatabase(*db, folder + QStringLiteral("/backup"), QDate(2026, 1, 2));
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    db->execute(QStringLiteral("delete from [管理员]"));
    const Outcome r = restoreDatabase(*db, b.path, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from [管理员]")).toInt(), 1);
    // The backup itself is a database of ours that opens on its own.
    auto copy = Database::openSqlite(b.path, false, &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_TRUE(copy->hasTable(QStringLiteral("系统信息")));
}
