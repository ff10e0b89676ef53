/*
 * Builds one statement that reads a reader's columns, the count of their loans in the kind's loan
 * table, and, when the kind has rule columns, the rule columns of the reader's type. vetDeskReader
 * runs that statement and turns the row into the reader check, the loan rules and the loan count.
 */
#include "DeskReader.h"

namespace cangshu {

namespace {

// The statement's own columns, named so that no column of 读者资料 meets them.
const QString kOnLoan = QStringLiteral("desk_on_loan");
const QString kTypeName = QStringLiteral("desk_type_name");
const QString kTypeUnlimited = QStringLiteral("desk_type_unlimited");

// For a kind without rule columns the statement stops at 读者资料. Otherwise the type table is
// left-joined, so a reader whose type is missing still yields a row, with nulls in the type
// columns.
QString deskReaderSql(const ItemKind& k) {
    QString sql = QStringLiteral("select %1, (select count(*) from [%2] l where "
                                 "l.[读者索引]=r.[读者编号]) as [%3]")
                      .arg(readerColumns(QStringLiteral("r")), k.loanTable, kOnLoan);
    const ReaderRuleColumns& c = k.rules;
    if (c.none())
        return sql + QStringLiteral(" from [读者资料] r where r.[读者编号]=?");
    sql +=
        QStringLiteral(", t.[类型名称] as [%1], t.[无限制] as [%2]").arg(kTypeName, kTypeUnlimited);
    for (const QString& column :
         {c.maxItems, c.loanDays, c.renewals, c.renewalDays, c.rent, c.fine})
        sql += QStringLiteral(", t.[%1]").arg(column);
    return sql + QStringLiteral(" from [读者资料] r left join [读者类型] t on "
                                "t.[类型名称]=r.[读者类型] where r.[读者编号]=?");
}

} // namespace

DeskReader vetDeskReader(const Database& db, const ItemKind& kind, const QString& numberText,
                         ExpiryRule expiry) {
    const QString number = numberText.trimmed();
    // An empty number goes through vetReader, so its refusal matches the general lookup; no
    // statement is run.
    if (number.isEmpty())
        return {vetReader(db, number, expiry), {}, 0};
    const std::optional<QSqlRecord> row = db.row(deskReaderSql(kind), {number});
    DeskReader out;
    out.check =
        checkReader(row ? std::optional(readerFromRecord(*row)) : std::nullopt, expiry, db.today());
    if (!out.check.passed())
        return out;
    // A null type name means the left join found no type, so the rules are built as if there were
    // no row.
    const bool typeFound = !kind.rules.none() && !row->value(kTypeName).isNull();
    out.rules = loanRulesFromRow(typeFound ? row : std::nullopt, kind.rules, kTypeUnlimited);
    // count(*) always yields a number, so a reader with no loans gets 0.
    out.onLoan = row->value(kOnLoan).toInt();
    return out;
}

} // namespace cangshu
