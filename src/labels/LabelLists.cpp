/*
 * Builds and runs the row queries for the label windows over a LabelTable, which names a table,
 * the number column that orders it and a group column. Item tables group by class prefix; the
 * readers' table groups by exact type.
 */
#include "LabelLists.h"

#include "core/ItemKind.h"
#include "core/ListQuery.h"
#include "core/OperatorSql.h"
#include "readers/ReaderTypes.h"
#include "report/PrintJob.h"

namespace cangshu::report {

LabelTable LabelTable::of(const cangshu::ItemKind& kind) {
    return {kind.itemTable, kind.numberColumn, kind.classColumn, true};
}

LabelTable LabelTable::readers() {
    return {QStringLiteral("读者资料"), QStringLiteral("读者编号"), QStringLiteral("读者类型"),
            false};
}

QList<QVariantMap> labelRowsAll(const Database& db, const LabelTable& t) {
    QSqlQuery q =
        db.run(QStringLiteral("select * from [%1] order by [%2]").arg(t.table, t.numberColumn));
    return rowsOf(q);
}

QList<QVariantMap> labelRowsOfGroup(const Database& db, const LabelTable& t, const QString& group) {
    // substr counts characters on both engines, as the class codes are compared.
    const QString test = t.groupIsPrefix ? QStringLiteral("substr([%1],1,?)=?").arg(t.groupColumn)
                                         : QStringLiteral("[%1]=?").arg(t.groupColumn);
    // For a prefix, the code's length is bound first: group "TP3" binds 3 and "TP3", so it matches
    // every class code that begins with TP3.
    const QVariantList params =
        t.groupIsPrefix ? QVariantList{int(group.size()), group} : QVariantList{group};
    QSqlQuery q = db.run(QStringLiteral("select * from [%1] where %2 order by [%3]")
                             .arg(t.table, test, t.numberColumn),
                         params);
    return rowsOf(q);
}

QList<QVariantMap> labelRowsWhere(const Database& db, const LabelTable& t, const QString& condition,
                                  const QStringList& sortTerms) {
    // The operator's condition narrows the default query in number order; given sort terms replace
    // that order, and the final text goes through runOperatorSql.
    const ListQuery list =
        ListQuery::table(t.table, QStringLiteral("*"), {orderTerm(t.numberColumn)})
            .narrowedTo({condition}, sortTerms);
    QSqlQuery q = runOperatorSql(db, list.sql(), list.params());
    return rowsOf(q);
}

QStringList readerTypeNames(const Database& db) {
    // Empty names are dropped, and a repeated name is kept once, at its first place.
    QStringList names;
    for (const QString& name : cangshu::readerTypeNames(db))
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    return names;
}

} // namespace cangshu::report
