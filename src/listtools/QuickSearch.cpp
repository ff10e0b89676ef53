/*
 * Turns the quick-search text into a parameterised condition for one column. The text is trimmed
 * and refused when empty, and the column is checked against the table before its name enters the
 * SQL. The value always travels as a bound parameter.
 */
#include "QuickSearch.h"

namespace cangshu {

SearchOutcome quickSearchCondition(const Database& db, const QString& table, const QString& column,
                                   const QString& text, bool fuzzy) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return {Outcome::refused(QStringLiteral("请输入查询内容！"), {}, Reason::EmptyField), {}};
    if (!db.hasColumn(table, column))
        throw DatabaseError(QStringLiteral("no column %1 in %2").arg(column, table), {});
    // Example: fuzzy "ab" on column c gives CAST([c] AS TEXT) followed by the dialect's like
    // operator and ?, bound to "%ab%"; the cast lets non-text columns match a substring.
    if (fuzzy)
        return {Outcome::done(),
                {QStringLiteral("CAST([%1] AS TEXT) %2 ?").arg(column, db.dialect().likeOperator()),
                 {QStringLiteral("%") + value + QStringLiteral("%")}}};
    return {Outcome::done(), {QStringLiteral("[%1]=?").arg(column), {value}}};
}

} // namespace cangshu
