/*
 * Tests the statistics queries on each engine. These cover all-time and period rankings of books
 * and readers, the parsing of a typed ranking size, grouping sums, per-top-class figures with
 * their shares, the kept class counters, and two workstations storing class figures into one
 * scratch table at once. rowsOf appends each query's own ordering and renders every cell with
 * statisticsCellText, so the expected values are printed texts. The StatisticsTest fixture creates
 * the schema and offers helpers that insert books, readers, returns and top classes.
 * ClassStatisticsTest builds on it with a fixed catalogue of three classes and seven books.
 */
#include "queries/Statistics.h"
#include "core/ClassTotals.h"
#include "core/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlRecord>
#include <atomic>
#include <thread>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

// The rows of a statistics statement in its order, each cell as the command line prints it.
QList<QStringList> rowsOf(const Database& db, const StatisticsQuery& q,
                          const QList<ListColumn>& columns) {
    QList<QStringList> out;
    // A StatisticsQuery keeps its select and its ordering apart, so the caller joins them here.
    QSqlQuery rows = db.run(q.select + QStringLiteral(" order by ") + q.orderBy, q.params);
    const QSqlRecord r = rows.record();
    while (rows.next()) {
        QStringList cells;
        // Cells are found by field name, so each row follows the order of columns rather than the
        // order of the select.
        for (const ListColumn& c : columns)
            cells << statisticsCellText(c, rows.value(r.indexOf(c.field)));
        out << cells;
    }
    return out;
}

// Pairs each row's first two cells as "label=count"; every row must have at least two cells.
QStringList firstCells(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& r : rows)
        out << r.first() + u'=' + r.at(1);
    return out;
}

} // namespace

class StatisticsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
    }
    // Each call numbers the book B1, B2 and so on from m_numbers, and derives the ISBN from the
    // title, so books with the same title share an ISBN. By default a book has one copy, one in
    // the library, no lendings, and entry date 2024-01-10. Returns the new ID.
    qint64 book(const QString& title, const QString& cls, const QString& status,
                const QString& price, int total = 1, int remaining = 1, int lent = 0,
                const QDate& entered = {2024, 1, 10}) {
        return db().insert(
            QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[标准ISBN],[作者信息],"
                           "[中图分类],[分类名称],[出版社名],[在馆状态],[书籍价格],[藏书总量],"
                           "[馆内剩余],[借出次数],[入库时间]) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("B%1").arg(++m_numbers), title, title + QStringLiteral("-isbn"),
             QStringLiteral("作者"), cls, QStringLiteral("类"), QStringLiteral("社"), status, price,
             total, remaining, lent, entered},
            QStringLiteral("ID"));
    }
    // Every reader gets a deposit of 10.50, which the reader grouping sums.
    void reader(const QString& number, const QString& name, const QString& type,
                const QVariant& department, int lendings) {
        db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],"
                                    "[单位部门],[借阅次数],[押金金额]) values (?,?,?,?,?,?)"),
                     {number, name, type, department, lendings, QStringLiteral("10.50")});
    }
    void returned(const QString& table, const QString& key, const QVariant& item,
                  const QString& reader, const QDate& day) {
        db().execute(QStringLiteral("insert into [%1] ([%2],[读者索引],[归还日期]) values (?,?,?)")
                         .arg(table, key),
                     {item, reader, day});
    }
    // A top class has parent 0.
    void topClass(const QString& code, const QString& name) {
        db().execute(QStringLiteral("insert into [图书类型] ([父号],[分类号],[分类名称]) "
                                    "values (0,?,?)"),
                     {code, name});
    }
    int m_numbers = 0;
};
CANGSHU_ENGINES(StatisticsTest);

TEST_P(StatisticsTest, AllTimeRankingAddsTheCopiesOfATitleAndBreaksTiesByTitle) {
    // The two copies of 甲 add up to 3 + 4 = 7. B and C tie on 5 and are listed B before C by
    // title. D, with 1, falls outside the top three.
    book(QStringLiteral("甲"), QStringLiteral("I"), QStringLiteral("在馆"), QStringLiteral("1"), 1,
         1, 3);
    book(QStringLiteral("甲"), QStringLiteral("I"), QStringLiteral("在馆"), QStringLiteral("1"), 1,
         1, 4);
    book(QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("在馆"), QStringLiteral("1"), 1,
         1, 5);
    book(QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("在馆"), QStringLiteral("1"), 1,
         1, 5);
    book(QStringLiteral("D"), QStringLiteral("I"), QStringLiteral("在馆"), QStringLiteral("1"), 1,
         1, 1);
    const RankingView& v = rankingView(ItemKind::books());
    EXPECT_EQ(firstCells(rowsOf(db(), rankingQuery(db(), v, 3), v.columns)),
              (QStringList{u"甲=7"_s, u"B=5"_s, u"C=5"_s}));
    // Readers, their types and departments from the readers' counters.
    reader(u"R1"_s, u"张"_s, u"学生"_s, u"一班"_s, 4);
    reader(u"R2"_s, u"李"_s, u"学生"_s, QVariant(), 3);
    reader(u"R3"_s, u"王"_s, u"教师"_s, u"一班"_s, 5);
    // 学生 sums R1's 4 and R2's 3 to 7, while 教师 has only R3's 5.
    const RankingView& types = *rankingViewByName(u"types"_s);
    EXPECT_EQ(firstCells(rowsOf(db(), rankingQuery(db(), types, 5), types.columns)),
              (QStringList{u"学生=7"_s, u"教师=5"_s}));
    const RankingView& readers = *rankingViewByName(u"readers"_s);
    // The top two drops 李, who has 3.
    EXPECT_EQ(firstCells(rowsOf(db(), rankingQuery(db(), readers, 2), readers.columns)),
              (QStringList{u"王=5"_s, u"张=4"_s}));
}

// The book ranking groups only the lines that can reach the top; it must rank as grouping
// every copy would, whatever the copies hold: many copies of one line, empty and missing
// ISBNs and titles, negative and missing counts, ties, and the most lent copies all of one line.
// A line without any count ranks as 0 on either engine.
TEST_P(StatisticsTest, BookRankingRanksAsGroupingEveryCopyWould) {
    const RankingView& v = rankingView(ItemKind::books());
    const QStringList isbns{u"111"_s, u"222"_s, u"333"_s, u""_s, u"444"_s};
    const QStringList titles{u"甲"_s, u"乙"_s, u"丙"_s, u""_s};
    const QString insert = u"insert into [书籍资料] ([书籍名称],[标准ISBN],[作者信息],[中图分类],"
                           "[借出次数]) values (?,?,?,?,?)"_s;
    const QVariant none(QMetaType::fromType<QString>());
    // Empties the book table, then inserts in one transaction. First come `copies` pseudo-random
    // rows, then twelve copies of 丁 counted 2 each, then topCopies copies of 戊 counted 50 each.
    auto fill = [&](quint32 seed, int copies, int topCopies) {
        db().execute(u"delete from [书籍资料]"_s);
        Transaction t(db());
        quint32 x = seed;
        // A linear congruential step; the same seed always rebuilds the same library.
        auto next = [&x](quint32 n) { return (x = x * 1103515245u + 12345u) / 65536u % n; };
        for (int i = 0; i < copies; ++i) {
            // Drawing one value past the list's end stands for a null title or ISBN.
            const quint32 isbn = next(isbns.size() + 1), title = next(titles.size() + 1);
            // Of the values 0 to 13, 13 gives a null count and the rest map to −3 through 9, so
            // negative counts occur.
            const quint32 count = next(14);
            db().execute(insert, {title < titles.size() ? QVariant(titles.at(title)) : none,
                                  isbn < isbns.size() ? QVariant(isbns.at(isbn)) : none,
                                  QStringLiteral("作者%1").arg(next(2)), u"I"_s,
                                  count == 13 ? QVariant(QMetaType::fromType<int>())
                                              : QVariant(int(count) - 3)});
        }
        // Many copies of one line that each count little.
        for (int i = 0; i < 12; ++i)
            db().execute(insert, {u"丁"_s, u"555"_s, u"作者0"_s, u"I"_s, 2});
        // The most lent copies, all of one line.
        for (int i = 0; i < topCopies; ++i)
            db().execute(insert, {u"戊"_s, u"666"_s, u"作者0"_s, u"I"_s, 50});
        t.commit();
    };
    // The grouping the reference statement uses; it must match the fields the book ranking groups
    // by.
    const QString groups = u"[书籍名称],[标准ISBN],[作者信息],[中图分类],[分类名称],[出版社名]"_s;
    const struct {
        quint32 seed;
        int copies, topCopies;
    } libraries[] = {{1, 150, 0}, {7, 300, 0}, {9, 60, 210}};
    for (const auto& l : libraries) {
        fill(l.seed, l.copies, l.topCopies);
        for (const int top : {1, 2, 3, 5, 10, 40, 1000}) {
            SCOPED_TRACE(QStringLiteral("seed %1, top %2").arg(l.seed).arg(top).toStdString());
            // The reference groups every copy, and coalesce makes a line with only null counts
            // rank as 0. It uses the ranking's own orderBy, so the two results compare row by row.
            const StatisticsQuery everyCopy{
                u"select * from (select coalesce(sum([借出次数]),0) as [借出次数],%1 from "
                u"[书籍资料] group "
                "by %1 order by 1 desc,%1 limit ?) [ranking]"_s.arg(groups),
                {top},
                rankingQuery(db(), v, top).orderBy};
            EXPECT_EQ(rowsOf(db(), rankingQuery(db(), v, top), v.columns),
                      rowsOf(db(), everyCopy, v.columns));
        }
    }
}

TEST_P(StatisticsTest, PeriodRankingCountsReturnsBetweenBothBoundsIncluded) {
    const qint64 a = book(u"甲"_s, u"I"_s, u"在馆"_s, u"1"_s, 1, 1, 99);
    const qint64 b = book(u"乙"_s, u"I"_s, u"在馆"_s, u"1"_s);
    reader(u"R1"_s, u"张"_s, u"学生"_s, u"一班"_s, 0);
    const QString books = u"书籍归还清单"_s, key = u"书籍索引"_s;
    // Both bounds count. 乙 gets 2, for 15 and 31 March, and 甲 gets 1, for 1 March. The returns on
    // 29 February and 1 April fall outside. 甲's lending count of 99 plays no part in a period.
    returned(books, key, a, u"R1"_s, {2024, 2, 29}); // the day before
    returned(books, key, a, u"R1"_s, {2024, 3, 1});  // first day
    returned(books, key, b, u"R1"_s, {2024, 3, 31}); // last day
    returned(books, key, b, u"R1"_s, {2024, 3, 15});
    returned(books, key, b, u"R1"_s, {2024, 4, 1}); // the day after
    // A periodical's return does not count for the readers.
    returned(u"期刊归还清单"_s, u"期刊索引"_s, 1, u"R1"_s, {2024, 3, 10});
    const Period march{{2024, 3, 1}, {2024, 3, 31}};
    const RankingView& v = rankingView(ItemKind::books());
    EXPECT_EQ(firstCells(rowsOf(db(), rankingQuery(db(), v, 5, march), v.columns)),
              (QStringList{u"乙=2"_s, u"甲=1"_s}));
    const RankingView& r = *rankingViewByName(u"readers"_s);
    // 张 counts the three March book returns; the periodical return on 10 March is left out.
    EXPECT_EQ(firstCells(rowsOf(db(), rankingQuery(db(), r, 5, march), r.columns)),
              (QStringList{u"张=3"_s}));
    // A period without returns ranks nothing.
    EXPECT_TRUE(
        rowsOf(db(), rankingQuery(db(), v, 5, Period{{2025, 1, 1}, {2025, 12, 31}}), v.columns)
            .isEmpty());
}

TEST_P(StatisticsTest, RankingSizeIsAWholeNumberOfAtLeastOneElseTheRankingIsEmpty) {
    for (int i = 0; i < 3; ++i)
        book(QStringLiteral("T%1").arg(i), u"I"_s, u"在馆"_s, u"1"_s, 1, 1, i + 1);
    const RankingView& v = rankingView(ItemKind::books());
    // " 10 " is still accepted, but only three books exist, so it ranks three. Every other text,
    // including text with a statement appended, gives size 0 and an empty ranking.
    const struct {
        const char* typed;
        int rows;
    } cases[] = {{"2", 2}, {" 10 ", 3}, {"", 0},    {"abc", 0},
                 {"0", 0}, {"-1", 0},   {"2.5", 0}, {"1;drop table [书籍资料]", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(
            rowsOf(db(), rankingQuery(db(), v, rankingSize(QString::fromUtf8(c.typed))), v.columns)
                .size(),
            c.rows);
    }
    // The table still holds its three books after the last case.
    EXPECT_EQ(db().scalar(u"select count(*) from [书籍资料]"_s).toInt(), 3);
}

TEST_P(StatisticsTest, GroupingSumsEachGroupAndLabelsAGroupWithoutValueNone) {
    // 甲 is priced 12.5 with 2 copies, 1 in the library and 3 lendings. 乙 is priced 0.1 with 3
    // copies, all in the library, and 1 lending.
    book(u"甲"_s, u"I"_s, u"在馆"_s, u"12.5"_s, 2, 1, 3);
    book(u"乙"_s, u"I"_s, u"在馆"_s, u"0.1"_s, 3, 3, 1);
    db().execute(u"update [书籍资料] set [存放位置]='一楼' where [书籍名称]='甲'"_s);
    const GroupingView& v = groupingView(ItemKind::books());
    // A choice is found either by its caption or by its field name, and both give the same index.
    const int byPlace = groupingChoiceIndex(v, u"按存放位置统计"_s);
    ASSERT_EQ(byPlace, groupingChoiceIndex(v, u"存放位置"_s));
    QList<QStringList> rows = rowsOf(db(), groupingQuery(v, byPlace), v.columns);
    // Sorting makes the check independent of group order; the empty label sorts first.
    std::sort(rows.begin(), rows.end());
    // 统计名, 总价格, 总数量, 馆内数量, 借出数量, 借出次数
    EXPECT_EQ(rows, (QList<QStringList>{{u""_s, u"0.3"_s, u"3"_s, u"3"_s, u"0"_s, u"1"_s},
                                        {u"一楼"_s, u"25"_s, u"2"_s, u"1"_s, u"1"_s, u"3"_s}}));
    // The null place printed as empty text above, while groupLabel shows a null as 无.
    EXPECT_EQ(groupLabel(QVariant()), u"无"_s);
    EXPECT_EQ(groupLabel(u"一楼"_s), u"一楼"_s);

    reader(u"R1"_s, u"张"_s, u"学生"_s, u"一班"_s, 4);
    reader(u"R2"_s, u"李"_s, u"学生"_s, QVariant(), 3);
    const GroupingView& r = readerGroupingView();
    // 学生 has 2 readers, deposits of 10.50 × 2 = 21, and 4 + 3 = 7 lendings.
    EXPECT_EQ(rowsOf(db(), groupingQuery(r, groupingChoiceIndex(r, u"读者类型"_s)), r.columns),
              (QList<QStringList>{{u"学生"_s, u"2"_s, u"21"_s, u"7"_s}}));
    // A table name is not a grouping choice, so the lookup gives −1.
    EXPECT_EQ(groupingChoiceIndex(r, u"读者资料"_s), -1);
}

// Classes A, B, I; seven books, one not lendable and one reserved.
class ClassStatisticsTest : public StatisticsTest {
protected:
    void SetUp() override {
        StatisticsTest::SetUp();
        topClass(u"A"_s, u"马列"_s);
        topClass(u"B"_s, u"哲学"_s);
        topClass(u"I"_s, u"文学"_s);
        book(u"甲"_s, u"A11"_s, u"在馆"_s, u"10"_s, 3, 1);
        book(u"乙"_s, u"A12"_s, u"借出"_s, u"20.5"_s, 2, 0);
        book(u"丙"_s, u"A13"_s, u"借出"_s, u"4.25"_s, 1, 1, 0, {2024, 2, 1});
        book(u"丁"_s, u"B1"_s, u"不可借"_s, u"5"_s, 1, 1);
        book(u"红楼梦"_s, u"I247"_s, u"在馆"_s, u"30"_s, 1, 1);
        book(u"红楼梦"_s, u"I247"_s, u"在馆"_s, u"30"_s, 2, 1);
        book(u"戊"_s, u"I311"_s, u"已被预定"_s, u"8"_s, 1, 0);
    }
    QList<QStringList> figures(const ClassStatistics& s) {
        return rowsOf(db(), classStatisticsQuery(s), classStatisticsColumns(ItemKind::books()));
    }
};
CANGSHU_ENGINES(ClassStatisticsTest);

TEST_P(ClassStatisticsTest, BothModesGiveTheExactFiguresPerTopClass) {
    // The fields that make up a kind: records equal in all of them count as one kind, as with the
    // two 红楼梦.
    const QString kinds = u"书籍名称,出版社名,作者信息,标准ISBN"_s;
    // 书籍类型, 种类, 总数量, 比例, 总价格, 在馆数量, 借出数量
    const struct {
        // One record counts once. A's count of 3 is 甲, 乙 and 丙. Its share of 42.86 is 3 of the
        // seven records, and its price is 10 + 20.5 + 4.25 = 34.75.
        bool oneToOne;
        // Counting copies instead, A holds 3 + 2 + 1 = 6 of the eleven, which is 54.55. Its price
        // is 30 + 41 + 4.25 = 75.25.
        QList<QStringList> rows;
    } cases[] = {
        {true,
         {{u"A-马列"_s, u"3"_s, u"3"_s, u"42.86"_s, u"34.75"_s, u"1"_s, u"2"_s},
          {u"B-哲学"_s, u"1"_s, u"0"_s, u"0.00"_s, u"5"_s, u"0"_s, u"0"_s},
          {u"I-文学"_s, u"2"_s, u"2"_s, u"28.57"_s, u"68"_s, u"2"_s, u"0"_s}}},
        // The share of the eleven copies: the classes add up to 100, never past it.
        {false,
         {{u"A-马列"_s, u"3"_s, u"6"_s, u"54.55"_s, u"75.25"_s, u"2"_s, u"4"_s},
          {u"B-哲学"_s, u"1"_s, u"1"_s, u"9.09"_s, u"5"_s, u"1"_s, u"0"_s},
          {u"I-文学"_s, u"2"_s, u"4"_s, u"36.36"_s, u"98"_s, u"2"_s, u"2"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneToOne);
        const ClassStatistics s = classStatistics(db(), ItemKind::books(), c.oneToOne, kinds);
        EXPECT_EQ(figures(s), c.rows);
        // No top class code begins another among A, B and I.
        EXPECT_TRUE(s.overlaps.isEmpty());
        // The scratch table holds the same rows.
        storeClassStatistics(db(), s);
        EXPECT_EQ(db().scalar(u"select count(*) from [书籍分类统计]"_s).toInt(), 3);
        EXPECT_EQ(db().scalar(u"select [比例] from [书籍分类统计] where [书籍类型]='A-马列'"_s)
                      .toString(),
                  c.rows.first().at(3));
    }
    // Entered within January: six books, A keeps two of its three.
    const ClassStatistics january =
        classStatistics(db(), ItemKind::books(), true, kinds, Period{{2024, 1, 10}, {2024, 1, 31}});
    EXPECT_EQ(figures(january).first(),
              (QStringList{u"A-马列"_s, u"2"_s, u"2"_s, u"33.33"_s, u"30.5"_s, u"1"_s, u"1"_s}));
}

TEST_P(ClassStatisticsTest, NoBooksGiveZeroSharesAndOverlappingClassesCountTwiceButSaySo) {
    topClass(u"I2"_s, u"中国文学"_s);
    const ClassStatistics s = classStatistics(db(), ItemKind::books(), true, {});
    EXPECT_EQ(s.overlaps, QStringList{u"I/I2"_s});
    EXPECT_EQ(figures(s).last(),
              (QStringList{u"I2-中国文学"_s, u"1"_s, u"2"_s, u"28.57"_s, u"60"_s, u"2"_s, u"0"_s}));
    // With no books, every class still gets a row of zeros and a share of 0.00.
    db().execute(u"delete from [书籍资料]"_s);
    for (const QStringList& row : figures(classStatistics(db(), ItemKind::books(), false, {})))
        EXPECT_EQ(row.mid(1), (QStringList{u"0"_s, u"0"_s, u"0.00"_s, u"0"_s, u"0"_s, u"0"_s}))
            << row.first().toStdString();
}

TEST_P(ClassStatisticsTest, KeptCountersAgreeWithTheBooksAfterEveryKindOfChange) {
    const ItemKind& books = ItemKind::books();
    const QString kinds = u"书籍名称,出版社名,作者信息,标准ISBN"_s;
    // The kept counters must exist for books before the comparisons mean anything.
    ASSERT_TRUE(classTotals(db(), books).has_value());
    // A period reads the books themselves: what the kept counters must give.
    const Period always{{1900, 1, 1}, {2100, 1, 1}};
    // Each step compares a run without a period, which reads the counters, against a run over all
    // dates, in both modes.
    const auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const bool oneToOne : {true, false})
            EXPECT_EQ(figures(classStatistics(db(), books, oneToOne, kinds)),
                      figures(classStatistics(db(), books, oneToOne, kinds, always)));
    };
    agree("as entered");
    agree("kinds remembered");
    const struct {
        const char* step;
        QString sql;
    } changes[] = {
        {"lent", u"update [书籍资料] set [在馆状态]='借出',[馆内剩余]=0,[借出次数]=[借出次数]+1 "
                 "where [书籍名称]='甲'"_s},
        {"returned",
         u"update [书籍资料] set [在馆状态]='在馆',[馆内剩余]=3 where [书籍名称]='甲'"_s},
        // Kinds leave A for I: both classes' remembered counts no longer hold.
        {"class edited", u"update [书籍资料] set [中图分类]='I9' where [书籍名称]='乙'"_s},
        {"repriced", u"update [书籍资料] set [书籍价格]=12.5 where [书籍名称]='红楼梦'"_s},
        {"withdrawn", u"delete from [书籍资料] where [书籍名称]='丁'"_s},
        {"classless", u"update [书籍资料] set [中图分类]=null where [书籍名称]='戊'"_s},
        // Enough changes that a reader folds them into the counters.
        {"many entered",
         u"with recursive [n]([i]) as (select 1 union all select [i]+1 from [n] "
         "where [i]<700) insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],"
         "[在馆状态],[书籍价格],[藏书总量],[馆内剩余],[入库时间]) select 'M' || [i], "
         "'卷' || ([i] % 300), 'B' || ([i] % 7), '在馆', 1.25, 2, 2, "
         "'2024-03-01' from [n]"_s},
        {"many lent", u"update [书籍资料] set [在馆状态]='借出',[馆内剩余]=1 where [书籍编号] like "
                      "'M%'"_s},
    };
    // Each change is applied cumulatively, and the figures are compared after every one.
    for (const auto& c : changes) {
        db().execute(c.sql);
        agree(c.step);
    }
    // Fewer than 100 queued changes remain, even after the 700-row insert and the bulk update, so
    // most were folded into the counters.
    EXPECT_LT(db().scalar(u"select count(*) from [分类合计变动]"_s).toInt(), 100);
    // Per copy, B has 300 kinds, the titles 卷0 to 卷299, since 丁 was withdrawn. Its 700 inserted
    // books of two copies each make 1400 copies.
    EXPECT_EQ(figures(classStatistics(db(), books, false, kinds)).at(1).mid(0, 3),
              (QStringList{u"B-哲学"_s, u"300"_s, u"1400"_s}));
}

// Two workstations on one database: each sees its own run, and the scratch table holds one
// run whole, never a mixture.
class ClassStatisticsRace : public ::testing::TestWithParam<Engine> {};
CANGSHU_ENGINES(ClassStatisticsRace);

TEST_P(ClassStatisticsRace, TwoWorkstationsNeverSeeEachOthersRows) {
    QString file;
    // On SQLite the workstations share one file in the temporary folder. On PostgreSQL an empty
    // database is opened and file stays empty.
    if (GetParam() == Engine::SQLite)
        file = temporaryFolder() + QStringLiteral("/excel.cab");
    else
        openEmpty(Engine::PostgreSQL);
    auto a = openWorkstation(GetParam(), file);
    createSchema(*a);
    for (const char* code : {"A", "B", "C"})
        a->execute(u"insert into [图书类型] ([父号],[分类号],[分类名称]) values (0,?,'x')"_s,
                   {QString::fromLatin1(code)});
    a->execute(u"insert into [书籍资料] ([书籍名称],[中图分类],[在馆状态],[入库时间]) "
               u"values ('甲','A1','在馆','2024-01-01')"_s);
    a->execute(u"insert into [书籍资料] ([书籍名称],[中图分类],[在馆状态],[入库时间]) "
               u"values ('乙','B1','在馆','2024-06-01')"_s);
    auto b = openWorkstation(GetParam(), file);

    // A counts everything, B only June; A's grid still shows A's run after B stored its own.
    const ClassStatistics all = classStatistics(*a, ItemKind::books(), true, {});
    storeClassStatistics(*a, all);
    const ClassStatistics june =
        classStatistics(*b, ItemKind::books(), true, {}, Period{{2024, 6, 1}, {2024, 6, 30}});
    storeClassStatistics(*b, june);
    const StatisticsQuery shown = classStatisticsQuery(all);
    // a still reads its own run after b stored: class A shows 1 book, and 50.00 is 1 of 2.
    QSqlQuery q = a->run(shown.select + u" order by "_s + shown.orderBy, shown.params);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("总数量")).toInt(), 1);
    EXPECT_EQ(q.value(QStringLiteral("比例")).toString(), u"50.00"_s);

    // Both replacing the scratch rows at once: whatever either reads afterwards is one run's
    // three rows, never both runs' six.
    std::atomic<int> mixed = 0;
    // Each thread opens its own workstation and stores then counts its figures twenty times. Any
    // count other than three means two runs mixed.
    auto run = [&](int rounds) {
        auto db = openWorkstation(GetParam(), file);
        for (int i = 0; i < rounds; ++i) {
            storeClassStatistics(*db, classStatistics(*db, ItemKind::books(), true, {}));
            if (db->scalar(u"select count(*) from [书籍分类统计]"_s).toInt() != 3)
                ++mixed;
        }
    };
    std::thread t1(run, 20), t2(run, 20);
    t1.join();
    t2.join();
    EXPECT_EQ(mixed, 0);
    // Once both threads finish, the table holds one run's three rows.
    EXPECT_EQ(a->scalar(u"select count(*) from [书籍分类统计]"_s).toInt(), 3);
}
