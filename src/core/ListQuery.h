#pragma once
#include <QStringList>
#include <QVariantList>

namespace cangshu {

class Database;

// A condition on the rows of a list with its bound values; empty: every row. It is always
// put in parentheses before anything is and-ed to it, so that an "or" in it never reaches
// past it. It may have been typed (or edited) by an operator: a statement holding it runs
// only through runOperatorSql.
struct ListCondition {
    QString predicate; // without "where"
    QVariantList params = {};

    bool isEmpty() const { return predicate.trimmed().isEmpty(); }
    // Both conditions, this one first; either may be empty.
    ListCondition operator&&(const ListCondition& other) const;
};

// What a list shows: the columns, the tables (a join or a derived table), the list's own
// restriction, the condition it is narrowed to, its order and a quicker statement for the
// footer. The condition builder, saved conditions, the quick search and the list windows hand
// it to the grid; this is the one place where it becomes SQL text.
struct ListQuery {
    QString columns = QStringLiteral("*");
    QString from;              // "[读者资料]", "[a],[b]" or "(select ...) as h"
    ListCondition where{};     // what makes the list: join terms, a reader's number
    ListCondition condition{}; // a search, a built or a saved condition
    QStringList order{};       // "[读者编号]", "[押金金额] desc"
    // One row, the count first and each sum named by its field, bound with params(): the
    // footer of a large join without aggregating every row of it. Empty: the grid
    // aggregates over the list.
    QString totals{};

    // A list of every row of one table.
    static ListQuery table(const QString& table, const QString& columns = QStringLiteral("*"),
                           const QStringList& order = {});
    // A list over a whole statement of its own (a grouping, a union), as a derived table.
    static ListQuery over(const QString& select, const QVariantList& params = {},
                          const QStringList& order = {});

    bool isEmpty() const { return from.isEmpty(); }
    // The same list narrowed to the condition (in place of any before) and, when terms are
    // given, in their order.
    ListQuery narrowedTo(const ListCondition& condition, const QStringList& order = {}) const;

    // The values bound in every statement below: the list's own, then the narrowing's.
    QVariantList params() const;
    // The SELECT without order.
    QString selectSql() const;
    // The SELECT in the list's order, or in the order given.
    QString sql() const { return sql(order); }
    QString sql(const QStringList& orderTerms) const;
    // One block of the list: the order given, then "limit ? offset ?" bound after params().
    QString blockSql(const QStringList& orderTerms) const;
    // The number of rows and the sums of these columns, in one row.
    QString aggregateSql(const QStringList& sumColumns = {}) const;
};

// Whether the list holds a row at all, through the guarded path for typed SQL.
bool hasRows(const Database& db, const ListQuery& query);

// "[column]" or "[column] desc".
QString orderTerm(const QString& column, bool descending = false);
// An order written as one text ("[读者编号]"), as its terms: none for an empty text.
QStringList orderTerms(const QString& orderBy);

} // namespace cangshu
