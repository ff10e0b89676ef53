#include "OverdueList.h"

namespace cangshu {

using namespace Qt::StringLiterals;

OverdueList OverdueList::of(const ItemKind& kind) {
    return {&kind, kind.overdue.title, kind.overdue.reportTitle, kind.overdue.columns};
}

ListQuery OverdueList::query(const Database& db) const {
    const ItemKind& k = *kind;
    static const QStringList ofLoan{u"借阅日期"_s, u"应还日期"_s, u"操作员"_s};
    // The reader number comes from the loan, where the join makes it equal, and the item's
    // key breaks ties: the loan's reader index then gives the list's order without sorting
    // every overdue loan before the first rows.
    QStringList fields{u"[%1].[读者索引] as [读者编号]"_s.arg(k.loanTable),
                       u"[%1].[%2] as [ID]"_s.arg(k.itemTable, k.keyColumn)};
    for (const ListColumn& c : columns) {
        if (c.field == u"读者编号"_s)
            continue;
        const QString owner = ofLoan.contains(c.field)        ? k.loanTable
                              : c.field.startsWith(u"读者"_s) ? u"读者资料"_s
                                                              : k.itemTable;
        fields << u"[%1].[%2]"_s.arg(owner, c.field);
    }
    // Inside a derived table, so that a sort by any column title names one column.
    return ListQuery::over(
        u"select %1 from [%2],[读者资料],[%3] where [%2].[%4]=[%3].[%5] and "
        "[读者资料].[读者编号]=[%3].[读者索引] and [%3].[应还日期]<?"_s.arg(
            fields.join(u','), k.itemTable, k.loanTable, k.keyColumn, k.indexColumn),
        {db.today()}, {u"[读者编号]"_s});
}

} // namespace cangshu
