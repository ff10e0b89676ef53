/*
 * Checks, on each engine, that the totals statement of every circulation history list counts the
 * rows the list would show and sums its Sum footer columns as Money. For each list the test
 * inserts two items and six history rows. Three of those rows point at a missing reader, a null
 * reader or a missing item, and they must be left out of both the count and the sums. The fixture
 * creates the schema and readers R1 and R2 before each test.
 */
#include "core/Money.h"
#include "core/OperatorSql.h"
#include "core/Schema.h"
#include "queries/CirculationHistory.h"
#include "support/TestDatabase.h"

#include <QSqlRecord>
#include <map>

using namespace cangshu;
using namespace cangshu::test;

class HistoryTotalsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        // Only R1 and R2 exist, so the history rows below that name R9 or no reader cannot be
        // matched.
        for (const QString& reader : {QStringLiteral("R1"), QStringLiteral("R2")})
            db().execute(QStringLiteral("insert into [读者资料] ([读者编号]) values (?)"),
                         {reader});
    }
};

// The footer of each whole list counts and sums the rows the list shows, with rows the join
// drops (a deleted reader, no reader, a deleted item) left out: three rows, the items' prices
// 2.5 + 2.5 + 4 and the history's amounts 1.25 + 0.5 + 3.
TEST_P(HistoryTotalsTest, WholeListFooterCountsAndSumsTheRowsTheListShows) {
    using Sums = QList<std::pair<QString, QString>>;
    const Sums bookReturns{{QStringLiteral("书籍价格"), QStringLiteral("9")},
                           {QStringLiteral("租金金额"), QStringLiteral("4.75")},
                           {QStringLiteral("罚款金额"), QStringLiteral("4.75")}};
    const Sums periodicalReturns{{QStringLiteral("期刊价格"), QStringLiteral("9")},
                                 {QStringLiteral("租金金额"), QStringLiteral("4.75")},
                                 {QStringLiteral("罚款金额"), QStringLiteral("4.75")}};
    // Keyed by each list's window key. Each field list must match the view's Sum footer columns in
    // the same order, because the two are compared as lists.
    const std::map<QString, Sums> expected{
        {QStringLiteral("BookLendFind"), {{QStringLiteral("书籍价格"), QStringLiteral("9")}}},
        {QStringLiteral("BookReturnFind"), bookReturns},
        {QStringLiteral("PeriodicalLendFind"), {{QStringLiteral("期刊价格"), QStringLiteral("9")}}},
        {QStringLiteral("PeriodicalReturnFind"), periodicalReturns},
        {QStringLiteral("MediaLendFind"), {{QStringLiteral("价格"), QStringLiteral("9")}}},
        {QStringLiteral("MediaReturnFind"), {{QStringLiteral("价格"), QStringLiteral("9")}}}};
    for (const HistoryList& list : historyLists()) {
        const HistoryView& v = list.view();
        const ItemKind& k = *list.kind;
        const QString historyTable = list.table();
        SCOPED_TRACE(v.title.toStdString());
        const QStringList itemColumns = db().columns(k.itemTable);
        const QStringList historyColumns = db().columns(historyTable);
        QStringList sums;
        // Gathers the fields whose footer is a sum, in the order the view shows its columns.
        for (const ListColumn& c : v.columns)
            if (c.footer == FooterKind::Sum)
                sums << c.field;
        // A list with no expected entry fails here rather than throwing from expected.at below.
        ASSERT_TRUE(expected.count(list.windowKey()));
        QStringList expectedFields;
        for (const auto& [field, sum] : expected.at(list.windowKey()))
            expectedFields << field;
        ASSERT_EQ(sums, expectedFields);

        // Inserts an item with only its number, then writes the amount into each summed field the
        // item table has. Fields that exist only in the history table are skipped, so prices land
        // on items. Returns the new item's ID.
        auto item = [&](const QString& number, const QString& amount) {
            const qint64 id = db().insert(QStringLiteral("insert into [%1] ([%2]) values (?)")
                                              .arg(k.itemTable, k.numberColumn),
                                          {number}, QStringLiteral("ID"));
            for (const QString& field : sums)
                if (itemColumns.contains(field))
                    db().execute(QStringLiteral("update [%1] set [%2]=? where [ID]=?")
                                     .arg(k.itemTable, field),
                                 {amount, id});
            return id;
        };
        // Inserts a history row that links a reader and an item, then writes the amount into each
        // summed field the history table has. Rent and fines therefore take the same amount on a
        // row.
        auto history = [&](const QVariant& reader, qint64 itemId, const QString& amount) {
            const qint64 id =
                db().insert(QStringLiteral("insert into [%1] ([读者索引], [%2]) values (?, ?)")
                                .arg(historyTable, k.indexColumn),
                            {reader, itemId}, QStringLiteral("序号"));
            for (const QString& field : sums)
                if (historyColumns.contains(field))
                    db().execute(QStringLiteral("update [%1] set [%2]=? where [序号]=?")
                                     .arg(historyTable, field),
                                 {amount, id});
        };
        // Item a is priced 2.5 and b 4. Because a is returned twice in the kept rows, the price
        // sum is 2.5 + 2.5 + 4.
        const qint64 a = item(QStringLiteral("X1"), QStringLiteral("2.5"));
        const qint64 b = item(QStringLiteral("X2"), QStringLiteral("4"));
        history(QStringLiteral("R1"), a, QStringLiteral("1.25"));
        history(QStringLiteral("R2"), a, QStringLiteral("0.5"));
        history(QStringLiteral("R1"), b, QStringLiteral("3"));
        // The three rows that must be dropped carry 100, so any leak into the sums would show
        // plainly: R9 is no reader, a null QString reader matches nothing, and b + 1000 is no item
        // ID.
        history(QStringLiteral("R9"), a, QStringLiteral("100"));
        history(QVariant(QMetaType(QMetaType::QString)), b, QStringLiteral("100"));
        history(QStringLiteral("R2"), b + 1000, QStringLiteral("100"));

        // The totals statement runs with the same parameters as the whole list it belongs to.
        const ListQuery all = HistoryQueries(db(), list).all().query;
        ASSERT_FALSE(all.totals.isEmpty());
        QSqlQuery totals = runOperatorSql(db(), all.totals, all.params());
        ASSERT_TRUE(totals.next());
        // Column 0 is the row count; the summed fields are found by name in the record.
        EXPECT_EQ(totals.value(0).toLongLong(), 3);
        for (const auto& [field, sum] : expected.at(list.windowKey()))
            EXPECT_EQ(Money::fromVariant(totals.value(totals.record().indexOf(field))).toString(),
                      sum)
                << field.toStdString();
    }
}

// Instantiates the test once for each engine.
CANGSHU_ENGINES(HistoryTotalsTest);
