/*
 * Gives the stocktake tests their data. Items are inserted straight into a kind's own table using
 * that kind's column names, and loans are made by hand the way a desk would make them. Stocktakes
 * are opened over these items and their lists are read back as plain strings. Opening writes the
 * stocktake's rows from the catalogue, so the tests add and lend items first. listRows formats
 * each cell so that a whole list compares as one string list.
 */
#include "StocktakeFixture.h"

#include "core/Money.h"
#include "listtools/CellText.h"

namespace cangshu::test {

using namespace Qt::StringLiterals;

// The fixed columns come first and copies fills both the shelf count and the total. A placement
// part is added only when the kind has that column and the value is not null, so a {} part leaves
// its column unset. Returns the new row's key from keyColumn.
qint64 StocktakeTest::addItem(const ItemKind& k, const QString& number, const Place& place,
                              int copies, const QString& price) {
    QStringList columns{k.numberColumn, k.titleColumn, k.statusColumn,   k.stockColumn,
                        k.totalColumn,  k.priceColumn, k.lendCountColumn};
    QVariantList values{number, u"题名"_s + number, u"在馆"_s, copies, copies, price, 0};
    const auto add = [&](const QString& column, const QString& value) {
        if (!column.isEmpty() && !value.isNull()) {
            columns << column;
            values << value;
        }
    };
    add(k.holdingColumn, place.holding);
    add(k.locationColumn, place.shelf);
    add(k.classColumn, place.classNumber);
    return db().insert(
        u"insert into [%1] ([%2]) values (%3)"_s.arg(
            k.itemTable, columns.join(u"],["_s), QStringList(columns.size(), u"?"_s).join(u',')),
        values, k.keyColumn);
}

void StocktakeTest::lendItem(const ItemKind& k, qint64 item, const QString& reader) {
    // Status becomes 借出 and the shelf count drops by one; with three copies, two stay on the
    // shelf.
    db().execute(u"update [%1] set [%2]='借出', [%3]=[%3]-1 where [%4]=?"_s.arg(
                     k.itemTable, k.statusColumn, k.stockColumn, k.keyColumn),
                 {item});
    // The loan is dated three days before today and falls due 27 days after it, a 30-day loan.
    db().execute(u"insert into [%1] ([读者索引],[%2],[借阅日期],[应还日期],[操作员]) values "
                 "(?,?,?,?,'admin')"_s.arg(k.loanTable, k.indexColumn),
                 {reader, item, today().addDays(-3), today().addDays(27)});
}

StocktakeInfo StocktakeTest::open(const StocktakeScope& scope, const QString& name) {
    const OpenedStocktake opened = openStocktake(db(), name, scope, u"admin"_s);
    EXPECT_TRUE(opened.ok) << opened.message.toStdString();
    return *loadStocktake(db(), opened.id);
}

// Runs the list's own query and reads each requested column by name. Amount columns (names holding
// 金额, and 价格) go through Money, so 40 reads 40 and 12.5 reads 12.5; every other column goes
// through cellText.
QStringList StocktakeTest::listRows(const StocktakeInfo& s, StocktakeListKind kind,
                                    const QStringList& columns) {
    const StocktakeList list = stocktakeList(s, kind);
    QSqlQuery q = db().run(list.query.sql(), list.query.params());
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const QString& c : columns) {
            const QVariant v = q.value(c);
            cells << (c.contains(u"金额"_s) || c == u"价格"_s ? Money::fromVariant(v).toString()
                                                              : cellText(v));
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace cangshu::test
