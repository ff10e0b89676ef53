/*
 * Tests the day's activity figures and the preset lists named by command text, on each engine.
 * Helper methods insert minimal rows dated on a chosen day into the shell tables. readTodayFigures
 * gives nine lines whose texts are compared in order. presetList gives a title, table, condition,
 * ordering and parameters, which the tests run as SQL themselves.
 */
#include "queries/TodayData.h"
#include "ShellTables.h"
#include "core/Money.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace Qt::StringLiterals;

class TodayDataTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::createShellTables(db());
    }
    // A fixed day, so list titles can be checked as literal text.
    const QDate today{2026, 5, 1};
    const QDate yesterday = today.addDays(-1);

    QStringList texts(const QDate& day) {
        QStringList out;
        for (const TodayFigures::Line& l : readTodayFigures(db(), day).lines())
            out << l.text;
        return out;
    }
    // Every book row has the same number B; the figures add copies, so repeated numbers do not
    // change them.
    void book(const QDate& entered, int copies) {
        db().execute(u"insert into [书籍资料] ([书籍编号],[藏书总量],[入库时间]) values (?,?,?)"_s,
                     {u"B"_s, copies, entered});
    }
    void reader(const QString& number, const QDate& registered, const QString& unlimited,
                const QDate& ends) {
        db().execute(u"insert into [读者资料] ([读者编号],[办证日期],[无限制],[截止日期]) "
                     "values (?,?,?,?)"_s,
                     {number, registered, unlimited, ends});
    }
    void loan(const QString& table, const QDate& lent) {
        db().execute(u"insert into [%1] ([读者索引],[借阅日期]) values ('R',?)"_s.arg(table),
                     {lent});
    }
    // The fine text must parse, since the optional from Money::parse is dereferenced unchecked; it
    // is stored as an exact amount through toVariant.
    void returned(const QString& table, const QDate& day, const QString& fine) {
        db().execute(
            u"insert into [%1] ([读者索引],[归还日期],[罚款金额]) values ('R',?,?)"_s.arg(table),
            {day, Money::parse(fine)->toVariant()});
    }
    void lossFine(const QDate& day, const QString& amount) {
        db().execute(
            u"insert into [丢失罚款] ([读者编号],[罚款日期],[罚款金额]) values ('R',?,?)"_s,
            {day, Money::parse(amount)->toVariant()});
    }
};

TEST_P(TodayDataTest, NoActivityShowsZeros) {
    // Even with no rows, the eighth line, the overdue-fine total, shows one decimal.
    EXPECT_EQ(texts(today), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                         u"0.0"_s, u"0"_s}));
}

TEST_P(TodayDataTest, CountsTodaysRowsOnlyAndAddsFinesExactly) {
    for (const QDate& d : {today, yesterday}) {
        book(d, 3); // copies, not rows
        book(d, 2);
        db().execute(
            u"insert into [期刊资料] ([期刊编号],[馆藏总量],[入库时间]) values ('Q',4,?)"_s, {d});
        reader(u"R"_s + d.toString(Qt::ISODate), d, u"是"_s, {});
        loan(u"书籍借阅清单"_s, d);
        loan(u"期刊借阅清单"_s, d);
        returned(u"书籍归还清单"_s, d, u"0.1"_s);
        returned(u"书籍归还清单"_s, d, u"0.2"_s);
        returned(u"期刊归还清单"_s, d, u"0.05"_s);
        lossFine(d, u"12.5"_s);
    }
    loan(u"书籍借阅清单"_s, today);
    lossFine(today, u"0.3"_s);
    // For today: 3+2=5 book copies, 4 periodical copies, 1 reader, and book loans and returns of 2
    // each. Periodical loans and returns are 1 each. Overdue fines are 0.1+0.2+0.05=0.35 and loss
    // fines 12.5+0.3=12.8. Yesterday's identical rows add nothing.
    EXPECT_EQ(texts(today), (QStringList{u"5"_s, u"4"_s, u"1"_s, u"2"_s, u"2"_s, u"1"_s, u"1"_s,
                                         u"0.35"_s, u"12.8"_s}));

    const TodayFigures f = readTodayFigures(db(), today);
    // The total is also kept as Money, so the sum is compared exactly rather than as rounded text.
    EXPECT_EQ(f.overdueFines, *Money::parse(u"0.35"_s));
    EXPECT_EQ(f.lines().at(7).label, u"今日超期罚款:"_s);
    EXPECT_EQ(f.lines().at(7).unit, u"元"_s);
}

// Whole amounts gain one decimal, and two decimals are kept as they are.
TEST_P(TodayDataTest, FineTotalShowsOneDecimalAtLeast) {
    const QList<QPair<QString, QString>> cases{
        {u"0"_s, u"0.0"_s}, {u"12"_s, u"12.0"_s}, {u"12.5"_s, u"12.5"_s}, {u"3.25"_s, u"3.25"_s}};
    for (const auto& [amount, shown] : cases)
        EXPECT_EQ(fineTotalText(*Money::parse(amount)), shown);
}

// The preset lists' conditions run as the query windows will run them.
TEST_P(TodayDataTest, CardExpiryListsEndDatesBeforeTodayOfLimitedCardsOnly) {
    reader(u"R1"_s, yesterday, u"否"_s, yesterday);          // ended yesterday: listed
    reader(u"R2"_s, yesterday, u"否"_s, today);              // ends today: still valid
    reader(u"R3"_s, yesterday, u"是"_s, today.addYears(-1)); // no end date counts
    reader(u"R4"_s, yesterday, u"否"_s, today.addDays(30));  // valid
    reader(u"R0"_s, yesterday, u"否"_s, today.addYears(-2)); // long expired: listed
    // The list is built for the given day, and the test runs its condition, ordering and
    // parameters in a query of its own.
    const auto list = presetList(u"读者借阅证到期查询"_s, today);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title, u"读者借阅证到期查询"_s);
    QStringList numbers;
    for (const QSqlRecord& r : db().rows(u"select [读者编号] from [%1] where %2 order by %3"_s.arg(
                                             list->table, list->condition, list->orderBy),
                                         list->params))
        numbers << r.value(0).toString();
    // R2 ends today, R3 is unlimited and R4 ends later, so only the two limited cards past their
    // end date are listed, in the list's own order.
    EXPECT_EQ(numbers, (QStringList{u"R0"_s, u"R1"_s}));
}

TEST_P(TodayDataTest, TodaysListsAreTitledWithTheDate) {
    const QList<QPair<QString, QString>> titles{{u"今日入库书籍"_s, u"【2026-05-01】 入库书籍"_s},
                                                {u"今日入库期刊"_s, u"【2026-05-01】 入库期刊"_s},
                                                {u"今日登记读者"_s, u"【2026-05-01】 办证读者"_s}};
    for (const auto& [command, title] : titles) {
        const auto list = presetList(command, today);
        ASSERT_TRUE(list) << command.toStdString();
        EXPECT_EQ(list->title, title);
    }
    book(today, 1);
    book(yesterday, 1);
    reader(u"R9"_s, today, u"是"_s, {});
    // One book of today and one of yesterday, plus one reader registered today, so a count of 1
    // shows each condition keeps only the given day.
    for (const QString& command : {u"今日入库书籍"_s, u"今日登记读者"_s}) {
        const auto list = presetList(command, today);
        EXPECT_EQ(
            db().scalar(u"select count(*) from [%1] where %2"_s.arg(list->table, list->condition),
                        list->params)
                .toInt(),
            1)
            << command.toStdString();
    }
}

CANGSHU_ENGINES(TodayDataTest);
