/*
 * Tests the demo library and the data generator on each database engine by counting rows with SQL.
 * expectConsistentCirculation states the circulation rules that any library they make must keep.
 * Each fixture builds a fresh schema in SetUp before a test runs addDemoLibrary or generateData.
 * The tests then compare counts, numbering counters, per-book snapshots or derived tables. They
 * also check that runs repeat for one seed, match when made in parts, and that bad options or a
 * clashing number leave nothing written.
 */
#include "core/Generate.h"
#include "core/CatalogueTotals.h"
#include "core/ClassTotals.h"
#include "core/DemoLibrary.h"
#include "core/DerivedTables.h"
#include "core/ItemKind.h"
#include "core/Numbering.h"
#include "core/RankingLines.h"
#include "core/Schema.h"
#include "core/SearchIndex.h"
#include "core/TextRoutines.h"
#include "support/TestDatabase.h"

#include <stdexcept>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

// Runs a counting query and returns its single value as an int, passing 0 to scalar as its third
// argument; every check below compares these ints.
int countOf(const Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params, 0).toInt();
}

// What circulation relies on in any library, made by hand or by a generator: lent copies are
// marked lent and held by exactly one open loan of an existing reader; the lending counts of
// books and readers match their loans and returns; every number is issued once and the
// counters point past them.
void expectConsistentCirculation(const Database& db) {
    // The open loans are the yardstick: the checks below require exactly as many lent books,
    // distinct lent books and loans with known readers.
    const int loans = countOf(db, u"select count(*) from [书籍借阅清单]"_s);
    EXPECT_EQ(countOf(db, u"select count(*) from [书籍资料] where [在馆状态]='借出'"_s), loans);
    // Distinct books equal to loans means no book is held by two open loans at once.
    EXPECT_EQ(countOf(db, u"select count(distinct [书籍索引]) from [书籍借阅清单]"_s), loans);
    EXPECT_EQ(
        countOf(db,
                u"select count(*) from [书籍借阅清单] l join [书籍资料] b on b.[ID]=l.[书籍索引] "
                "where b.[在馆状态]='借出' and b.[馆内剩余]=0"_s),
        loans);
    // Any record not lent must show one copy on the shelf, so each book row stands for exactly one
    // copy.
    EXPECT_EQ(
        countOf(db,
                u"select count(*) from [书籍资料] where [在馆状态]<>'借出' and [馆内剩余]<>1"_s),
        0);
    // The inner join drops loans whose reader number matches no reader, so equality means every
    // loan has a reader.
    EXPECT_EQ(countOf(db, u"select count(*) from [书籍借阅清单] l join [读者资料] r on "
                          "r.[读者编号]=l.[读者索引]"_s),
              loans);
    EXPECT_EQ(countOf(db, u"select count(*) from [书籍借阅清单] where [应还日期]<=[借阅日期]"_s),
              0);
    // A fresh loan carries its reader type's renewal allowance and no renewals used; any loan
    // breaking either rule is counted.
    EXPECT_EQ(countOf(db,
                      u"select count(*) from [书籍借阅清单] l join [读者资料] r on "
                      "r.[读者编号]=l.[读者索引] join [读者类型] t on t.[类型名称]=r.[读者类型] "
                      "where l.[允许续借]<>t.[书籍续借次数] or l.[已经续借]<>0"_s),
              0);
    const int returns = countOf(db, u"select count(*) from [书籍归还清单]"_s);
    // The joins keep only returns whose book and reader exist, and the filter keeps only those
    // returned after they were lent; all returns must pass.
    EXPECT_EQ(
        countOf(db,
                u"select count(*) from [书籍归还清单] h join [书籍资料] b on b.[ID]=h.[书籍索引] "
                "join [读者资料] r on r.[读者编号]=h.[读者索引] where h.[归还日期]>h.[借阅日期]"_s),
        returns);
    // A book's lending count must be its open loans plus its returns, e.g. 1 open loan and 2
    // returns give 3.
    EXPECT_EQ(countOf(db, u"select count(*) from [书籍资料] b where b.[借出次数] <> "
                          "(select count(*) from [书籍借阅清单] l where l.[书籍索引]=b.[ID]) + "
                          "(select count(*) from [书籍归还清单] h where h.[书籍索引]=b.[ID])"_s),
              0);
    EXPECT_EQ(countOf(db,
                      u"select count(*) from [读者资料] r where r.[借阅次数] <> "
                      "(select count(*) from [书籍借阅清单] l where l.[读者索引]=r.[读者编号]) + "
                      "(select count(*) from [书籍归还清单] h where h.[读者索引]=r.[读者编号])"_s),
              0);
    EXPECT_EQ(countOf(db, u"select count(distinct [书籍编号]) from [书籍资料]"_s),
              countOf(db, u"select count(*) from [书籍资料]"_s));
    // Numbers are compared as text, which orders correctly only because they share one zero-padded
    // width: with next book number '00000201', no stored number may be '00000201' or above.
    const Numbering numbering(db);
    EXPECT_EQ(countOf(db, u"select count(*) from [书籍资料] where [书籍编号]>=?"_s,
                      {numbering.nextNumber(NumberKind::Book)}),
              0);
    EXPECT_EQ(countOf(db, u"select count(*) from [读者资料] where [读者编号]>=?"_s,
                      {numbering.nextNumber(NumberKind::Reader)}),
              0);
    for (const QSqlRecord& r :
         db.rows(u"select [标准ISBN],[中图分类],[种次号],[索书号] from [书籍资料]"_s)) {
        const QString isbn = r.value(0).toString();
        // ASSERT_EQ returns from this helper on a wrong length, before the substrings below index
        // past the end.
        ASSERT_EQ(isbn.size(), 13);
        // An ISBN-13 is its own normalisation once hyphenated as 978-7-...: check digit holds.
        EXPECT_EQ(
            normalizeIsbn(isbn.mid(3, 1) + u'-' + isbn.mid(4, 3) + u'-' + isbn.mid(7, 5) + u"-0"_s),
            isbn);
        // A call number is the class, a slash and the 种次号, e.g. class I247 and 种次号 12 give
        // I247/12.
        EXPECT_EQ(r.value(3).toString(), r.value(1).toString() + u'/' + r.value(2).toString());
    }
}

class DemoLibraryTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
    }
    // A fixed date keeps the overdue count and the reservation's end date the same on every run.
    const QDate m_today{2024, 9, 2};
};

TEST_P(DemoLibraryTest, IsABelievableConsistentLibrary) {
    DemoSummary s;
    // The first call on an empty schema must succeed and fill the summary that the counts below
    // are checked against.
    ASSERT_TRUE(addDemoLibrary(db(), m_today, &s));
    // The clock is set to the same date the demo was built for, so date-based reads agree with the
    // demo's dates.
    db().clock().setToday(m_today);
    EXPECT_GE(s.books, 25);
    EXPECT_GE(s.readers, 8);
    EXPECT_GE(s.loans, 3);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料]"_s), s.books);
    expectConsistentCirculation(db());

    // Loans due before the day, compared as ISO date text, are overdue.
    const int overdue =
        countOf(db(), u"select count(*) from [书籍借阅清单] where [应还日期]<'%1'"_s.arg(
                          m_today.toString(Qt::ISODate)));
    EXPECT_EQ(overdue, s.overdueLoans);
    EXPECT_GT(overdue, 0);
    // Some loans must be overdue, but not all of them.
    EXPECT_LT(overdue, s.loans);

    // A class tree: every parent exists, and every book's class is in it.
    EXPECT_EQ(countOf(db(), u"select count(*) from [图书类型] c where c.[父号]<>0 and not exists "
                            "(select 1 from [图书类型] p where p.[ID]=c.[父号])"_s),
              0);
    // More than two classes sit at the top of the tree, with 父号 0.
    EXPECT_GT(countOf(db(), u"select count(*) from [图书类型] where [父号]=0"_s), 2);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料] b where not exists "
                            "(select 1 from [图书类型] c where c.[分类号]=b.[中图分类])"_s),
              0);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料] b where not exists "
                            "(select 1 from [出版社] p where p.[出版社名称]=b.[出版社名])"_s),
              0);
    // The stored pinyin holds the initials of the title's syllables.
    EXPECT_EQ(db().scalar(u"select [拼音] from [书籍资料] where [书籍名称]='红楼梦'"_s).toString(),
              u"HLM"_s);
    // Two copies of one title: their own numbers, one ISBN and call number.
    const auto copies = db().row(u"select count(*), count(distinct [书籍编号]), count(distinct "
                                 "[标准ISBN]), count(distinct [索书号]) from [书籍资料] where "
                                 "[书籍名称]='红楼梦'"_s);
    EXPECT_EQ(copies->value(0).toInt(), 2);
    EXPECT_EQ(copies->value(1).toInt(), 2);
    EXPECT_EQ(copies->value(2).toInt(), 1);
    EXPECT_EQ(copies->value(3).toInt(), 1);
    // Deposit balances are the sum of their movements.
    EXPECT_EQ(countOf(db(), u"select count(*) from [读者资料] r where r.[押金金额] <> "
                            "(select coalesce(sum(d.[充押金额]),0) from [读者充押金] d where "
                            "d.[读者编号]=r.[读者编号])"_s),
              0);
    EXPECT_GT(countOf(db(), u"select count(*) from [读者充押金]"_s), 0);
    // The reservation holds a shelved copy for the days the library grants.
    const auto res =
        db().row(u"select b.[在馆状态], r.[终止日期] from [读者预定] r join [书籍资料] b on "
                 "b.[ID]=r.[书籍索引]"_s);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->value(0).toString(), u"已被预定"_s);
    // The reservation lasts seven days from the fixed day, ending on 2024-09-09.
    EXPECT_EQ(res->value(1).toDate(), m_today.addDays(7));

    // A second demo on a library that already has one is refused and adds no book.
    EXPECT_FALSE(addDemoLibrary(db(), m_today));
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料]"_s), s.books);
}

CANGSHU_ENGINES(DemoLibraryTest);

class GenerateTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        // Fixing the day makes the generated dates independent of when the tests run.
        db().clock().setToday(QDate(2024, 9, 2));
    }
    // One string per book, in book-number order: its number, title, status and borrower, the
    // borrower empty when the left join finds no open loan. Comparing two such lists compares two
    // libraries book by book.
    static QStringList snapshot(const Database& db) {
        QStringList out;
        for (const QSqlRecord& r : db.rows(
                 u"select b.[书籍编号], b.[书籍名称], b.[在馆状态], l.[读者索引] from [书籍资料] b "
                 "left join [书籍借阅清单] l on l.[书籍索引]=b.[ID] order by b.[书籍编号]"_s))
            out << r.value(0).toString() + r.value(1).toString() + r.value(2).toString() +
                       r.value(3).toString();
        return out;
    }
};

TEST_P(GenerateTest, MakesConsistentLoansAndHistoryAndAdvancesTheCounters) {
    // Positionally 200 books, 30 readers, 50 open loans, 80 returns, and 7 as the seed.
    const GenerateOptions o{200, 30, 50, 80, 7};
    qint64 lastBooks = 0;
    // The progress callback is kept only for the book table, so lastBooks ends as the last done
    // count reported there.
    const GenerateSummary s = generateData(db(), o, [&](const QString& table, qint64 done, qint64) {
        if (table == u"书籍资料"_s)
            lastBooks = done;
    });
    EXPECT_EQ(lastBooks, 200);
    EXPECT_EQ(s.books, 200);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料]"_s), 200);
    EXPECT_EQ(countOf(db(), u"select count(*) from [读者资料]"_s), 30);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍借阅清单]"_s), 50);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍归还清单]"_s), 80);
    EXPECT_GT(countOf(db(), u"select count(distinct [读者类型]) from [读者资料]"_s), 1);
    // On an empty schema the run issues book numbers 1 to 200 at width 8, so the counter moves on
    // to 00000201; the readers likewise reach 00000031.
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Book), u"00000201"_s);
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Reader), u"00000031"_s);
    expectConsistentCirculation(db());

    // A second run continues from the counters.
    generateData(db(), {10, 5, 10, 0, 8});
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料]"_s), 210);
    expectConsistentCirculation(db());
}

TEST_P(GenerateTest, PeriodicalsAndAudioVisualItemsAreShelvedAndNumberedOnward) {
    GenerateOptions o;
    o.periodicals = 60;
    o.audioVisual = 25;
    o.readers = 5;
    o.periodicalHistory = 40;
    const GenerateSummary s = generateData(db(), o);
    EXPECT_EQ(s.periodicals, 60);
    EXPECT_EQ(s.audioVisual, 25);
    // Returns of the issues, counted on them too; the ranking lines made once at the end.
    EXPECT_EQ(countOf(db(), u"select count(*) from [期刊归还清单] h join [期刊资料] p on "
                            "p.[ID]=h.[期刊索引] join [读者资料] r on r.[读者编号]=h.[读者索引]"_s),
              40);
    EXPECT_EQ(countOf(db(), u"select sum([借出次数]) from [期刊资料]"_s), 40);
    // No ranking changes are left queued, and the lines with [排行] 2 add up to the 40 periodical
    // returns.
    EXPECT_EQ(countOf(db(), u"select count(*) from [排行变动]"_s), 0);
    EXPECT_EQ(countOf(db(), u"select sum([次数]) from [排行线] where [排行]=2"_s), 40);
    EXPECT_EQ(countOf(db(), u"select count(*) from [期刊资料] where [在馆状态]='在馆' and "
                            "[馆内剩余]=1 and [期刊价格]>0"_s),
              60);
    EXPECT_EQ(countOf(db(), u"select count(distinct [期刊编号]) from [期刊资料]"_s), 60);
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Periodical), u"00000061"_s);
    // The second run adds another 60 periodicals and 25 audio-visual items, without history. The
    // distinct numbers double to 120 and 50, so the second batch was numbered onward from the
    // first.
    o.periodicalHistory = 0;
    generateData(db(), o);
    EXPECT_EQ(countOf(db(), u"select count(distinct [编号]) from [音像制品] where "
                            "[在馆状态]='在馆' and [剩余数量]=1"_s),
              50);
    EXPECT_EQ(countOf(db(), u"select count(distinct [期刊编号]) from [期刊资料]"_s), 120);
}

TEST_P(GenerateTest, EveryBookCanBeLent) {
    // Twenty loans over twenty books means every book must end up lent.
    generateData(db(), {20, 3, 20, 5, 1});
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料] where [在馆状态]='借出'"_s), 20);
    expectConsistentCirculation(db());
}

TEST_P(GenerateTest, TheSameSeedGivesTheSameData) {
    generateData(db(), {60, 10, 20, 10, 42});
    // The second library is always SQLite, whatever engine db() uses, so one seed must give the
    // same rows on both engines.
    auto other = test::openEmpty(Engine::SQLite);
    createSchema(*other);
    other->clock().setToday(QDate(2024, 9, 2));
    generateData(*other, {60, 10, 20, 10, 42});
    EXPECT_EQ(snapshot(db()), snapshot(*other));

    auto third = test::openEmpty(Engine::SQLite);
    createSchema(*third);
    // Seed 43 instead of 42 must change at least one book's row.
    generateData(*third, {60, 10, 20, 10, 43});
    EXPECT_NE(snapshot(db()), snapshot(*third));
}

// What the tables derived from the catalogue give: the catalogue's and the classes' counters
// (less the count of changes, which only tells that something changed), the ranking lines
// (less their keys, handed out anew by a rebuild) and a year's rankings, and the text index.
QStringList derivedRows(const Database& db) {
    QStringList out;
    // Formats any totals value into seven space-separated fields. The third arg call fills %3 and
    // %4 at once with the value and the on-shelf count.
    const auto counters = [&](const auto& t) {
        return u"%1 %2 %3 %4 %5 %6 %7"_s.arg(t.rows)
            .arg(t.holdings)
            .arg(t.value.toString(), QString::number(t.onShelf))
            .arg(t.lent)
            .arg(t.remaining)
            .arg(t.lentCopies);
    };
    const QList<const ItemKind*> kinds{&ItemKind::books(), &ItemKind::periodicals(),
                                       &ItemKind::audioVisual()};
    for (const ItemKind* kind : kinds)
        out << counters(catalogueTotals(db, *kind).value());
    // An absent result becomes an empty list, which the next check rejects.
    const QList<ClassNumberTotals> classes =
        classTotals(db, ItemKind::books()).value_or(QList<ClassNumberTotals>{});
    EXPECT_FALSE(classes.isEmpty());
    for (const ClassNumberTotals& c : classes)
        out << c.classNumber.toString() + u' ' + counters(c.totals) + u' ' +
                   c.totals.prices.toString();
    // The ranking lines are read without their keys, since a rebuild hands those out anew. Each
    // indexed kind adds its search table, and its _词对 table where one exists.
    QStringList tables{u"select [排行],[键],[次数],[册数] from [排行线]"_s};
    for (const ItemKind* kind : indexedKinds()) {
        tables << u"select * from [%1]"_s.arg(kind->searchTable);
        if (db.hasTable(kind->searchTable + u"_词对"_s))
            tables << u"select * from [%1_词对]"_s.arg(kind->searchTable);
    }
    for (const QString& sql : tables) {
        QStringList rows;
        for (const QSqlRecord& r : db.rows(sql)) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << r.value(i).toString();
            rows << values.join(u',');
        }
        EXPECT_FALSE(rows.isEmpty()) << qPrintable(sql);
        // Sorting makes the comparison independent of the order the engine returns rows in.
        rows.sort();
        out << sql << rows;
    }
    // Top ten for the two years up to the fixed day: the kept lines of books and periodicals, then
    // readers and departments. Each row is recorded as its count and first value.
    for (const RankingLines lines :
         {*keptItemLines(ItemKind::books()), *keptItemLines(ItemKind::periodicals()),
          RankingLines::Readers, RankingLines::Departments})
        for (const RankedLine& l :
             periodRanking(db, lines, 10, QDate(2022, 9, 2), QDate(2024, 9, 2)))
            out << QString::number(l.count) + u' ' + l.values.first().toString();
    return out;
}

TEST_P(GenerateTest, InPartsTheSameLibraryWithItsIndexesAndDerivedTablesInStep) {
    GenerateOptions o{120, 25, 30, 90, 5};
    o.periodicals = 40;
    o.audioVisual = 15;
    o.periodicalHistory = 60;
    auto whole = test::openEmpty(Engine::SQLite);
    createSchema(*whole);
    whole->clock().setToday(QDate(2024, 9, 2));
    generateData(*whole, o);
    // The same options fill db() in parts, against whole filled in one go; the snapshots must
    // match, so batching changes no data.
    o.rowsPerCommit = 7; // parts end inside every table's batches
    generateData(db(), o);
    EXPECT_EQ(snapshot(db()), snapshot(*whole));
    expectConsistentCirculation(db());

    // The tables left without indexes while they filled have them all again.
    for (const TableDef& t : schemaTables())
        for (const IndexDef& i : t.indexes) {
            // Each schema index must exist exactly once under its stored name, looked up in
            // pg_indexes on PostgreSQL and sqlite_master on SQLite.
            const QString name = db().dialect().storedName(indexName(t, i));
            EXPECT_EQ(countOf(db(),
                              db().isPostgres()
                                  ? u"select count(*) from pg_indexes where indexname=?"_s
                                  : u"select count(*) from sqlite_master where name=?"_s,
                              {name}),
                      1)
                << qPrintable(name);
        }
    // What the triggers, the catch-up after each part and the fill at the end left is what
    // counting everything afresh gives.
    const QStringList generated = derivedRows(db());
    // Counting everything afresh must reproduce exactly what generation left behind.
    rebuildDerivedTables(db());
    EXPECT_EQ(generated, derivedRows(db()));
}

TEST_P(GenerateTest, RefusesImpossibleNumbersAndWritesNothing) {
    // Positionally: 6 loans over 5 books, a loan with no readers, returns with no books, and a
    // negative book count.
    const GenerateOptions bad[] = {
        {5, 5, 6, 0, 1}, {5, 0, 1, 0, 1}, {0, 5, 0, 3, 1}, {-1, 0, 0, 0, 1}};
    for (const GenerateOptions& o : bad) {
        EXPECT_FALSE(checkGenerateOptions(o).isEmpty());
        EXPECT_THROW(generateData(db(), o), std::invalid_argument);
    }
    // An empty [系统信息] shows that not even the counters were written.
    EXPECT_EQ(countOf(db(), u"select count(*) from [系统信息]"_s), 0);
}

TEST_P(GenerateTest, AFailureKeepsNothing) {
    // A reader typed by hand holds the number the counter would issue next.
    db().execute(u"insert into [读者资料] ([读者编号]) values ('00000003')"_s);
    // The third reader number the generator issues collides with the hand-typed reader, so the run
    // throws. The checks below show that it was rolled back whole.
    EXPECT_THROW(generateData(db(), {20, 5, 5, 5, 1}), DatabaseError);
    EXPECT_EQ(countOf(db(), u"select count(*) from [书籍资料]"_s), 0);
    EXPECT_EQ(countOf(db(), u"select count(*) from [读者资料]"_s), 1);
    EXPECT_EQ(countOf(db(), u"select count(*) from [系统信息]"_s), 0);
}

CANGSHU_ENGINES(GenerateTest);

} // namespace
