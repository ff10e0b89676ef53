/*
 * Small helpers for the circulation desks: the list of reader names for a name choice, the reader
 * number behind a chosen name, deleting a deposit journal row, and the ListQuery for the loans of
 * one kind that a reader holds.
 */
#include "DeskLookups.h"

namespace cangshu {

QStringList readerNames(const Database& db) {
    QStringList names;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select [读者姓名] from [读者资料] where [读者姓名] is not null "
                                "order by [读者姓名]")))
        names << r.value(0).toString();
    return names;
}

std::optional<QString> readerNumberByName(const Database& db, const QString& name) {
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // When several readers share a name, the lowest 读者编号 in the column's sort order is returned.
    const QVariant number =
        db.scalar(QStringLiteral("select [读者编号] from [读者资料] where [读者姓名]=? "
                                 "order by [读者编号] limit 1"),
                  {name});
    if (number.isNull())
        return std::nullopt;
    return number.toString();
}

Outcome deleteDepositEntry(Database& db, qint64 key) {
    // execute returns the number of rows affected; 0 means another desk already deleted the row.
    if (db.execute(QStringLiteral("delete from [读者充押金] where [序号]=?"), {key}) != 1)
        return Outcome::refused(QStringLiteral("该记录已经不存在！"));
    return Outcome::done();
}

ListQuery heldLoans(const ItemKind& kind, const QString& columns, const QString& readerNumber) {
    ListQuery q;
    q.columns = columns;
    // The caller's columns must use the aliases b, r and l defined here.
    q.from = QStringLiteral("[%1] b, [读者资料] r, [%2] l").arg(kind.itemTable, kind.loanTable);
    q.where = {QStringLiteral("b.[ID]=l.[%1] and r.[读者编号]=l.[读者索引] and l.[读者索引]=?")
                   .arg(kind.indexColumn),
               {readerNumber}};
    q.order = {QStringLiteral("[借阅日期]")};
    return q;
}

} // namespace cangshu
