/*
 * Turns a ListQuery's parts into SQL text: the plain select, the ordered, paged and aggregate
 * forms, and a test for any row at all. table() and over() fill the from clause, narrowedTo()
 * swaps only the condition, and selectSql() writes the list's own terms first and the narrowing
 * condition after them. params() returns the bound values in that same order, so every statement
 * built here binds where's values, then the condition's, then (for blockSql) limit and offset.
 */
#include "ListQuery.h"

#include "OperatorSql.h"

namespace cangshu {

ListCondition ListCondition::operator&&(const ListCondition& other) const {
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    // Each side is parenthesized so an "or" in either stays inside it: "a=? or b=?" && "c=?" gives
    // "(a=? or b=?) and (c=?)", with the values joined in the same order.
    return {QStringLiteral("(%1) and (%2)").arg(predicate, other.predicate), params + other.params};
}

ListQuery ListQuery::table(const QString& table, const QString& columns, const QStringList& order) {
    ListQuery q;
    q.columns = columns;
    q.from = QStringLiteral("[%1]").arg(table);
    q.order = order;
    return q;
}

ListQuery ListQuery::over(const QString& select, const QVariantList& params,
                          const QStringList& order) {
    ListQuery q;
    // The whole statement's values go into where.params while where's predicate stays empty, so no
    // where is written for them, yet they still bind first, matching the placeholders inside the
    // derived table.
    q.from = QStringLiteral("(%1) as list").arg(select);
    q.where.params = params;
    q.order = order;
    return q;
}

ListQuery ListQuery::narrowedTo(const ListCondition& c, const QStringList& orderTerms) const {
    ListQuery q = *this;
    q.condition = c;
    if (!orderTerms.isEmpty())
        q.order = orderTerms;
    return q;
}

QVariantList ListQuery::params() const {
    // This order must match the placeholders in selectSql(), where the list's own terms precede
    // the condition.
    return where.params + condition.params;
}

QString ListQuery::selectSql() const {
    QString sql = QStringLiteral("select %1 from %2").arg(columns, from);
    // The list's own terms stay outside the parentheses: they are the code's, and a
    // planner sees a join's terms as they are written.
    const bool own = !where.isEmpty();
    if (own)
        sql += QStringLiteral(" where ") + where.predicate;
    if (!condition.isEmpty())
        sql += (own ? QStringLiteral(" and (") : QStringLiteral(" where (")) + condition.predicate +
               u')';
    return sql;
}

QString ListQuery::sql(const QStringList& orderTerms) const {
    const QString select = selectSql();
    return orderTerms.isEmpty() ? select
                                : select + QStringLiteral(" order by ") + orderTerms.join(u',');
}

QString ListQuery::blockSql(const QStringList& orderTerms) const {
    // The two placeholders come last, so the caller binds limit and offset after params().
    return sql(orderTerms) + QStringLiteral(" limit ? offset ?");
}

QString ListQuery::aggregateSql(const QStringList& sumColumns) const {
    QString sums;
    for (const QString& c : sumColumns)
        sums += QStringLiteral(",sum([%1])").arg(c);
    // Counts and sums over the unordered select as a derived table: {押金金额} gives "select
    // count(*),sum([押金金额]) from (...) as grid".
    return QStringLiteral("select count(*)%1 from (%2) as grid").arg(sums, selectSql());
}

bool hasRows(const Database& db, const ListQuery& query) {
    // No order is needed for this test, and the limit stops at the first row.
    return runOperatorSql(db, query.sql({}) + QStringLiteral(" limit 1"), query.params()).next();
}

QString orderTerm(const QString& column, bool descending) {
    return QStringLiteral("[%1]").arg(column) + (descending ? QStringLiteral(" desc") : QString());
}

QStringList orderTerms(const QString& orderBy) {
    // The text is kept whole as one term, so "[a],[b] desc" is not split at its comma.
    return orderBy.trimmed().isEmpty() ? QStringList() : QStringList{orderBy};
}

} // namespace cangshu
