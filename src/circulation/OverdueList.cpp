#include "OverdueList.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

using Col = ListColumn;

OverdueList make(const ItemKind& k, const QString& noun, QList<ListColumn> itemColumns,
                 const QList<ListColumn>& trailing) {
    OverdueList l;
    l.kind = &k;
    l.title = noun + u"未还超期查询"_s;
    l.reportTitle = u" "_s + noun + u"借阅超期报表"_s;
    l.columns = {Col::of(u"读者编号"_s, 90, FooterKind::Label), Col::of(u"读者姓名"_s, 80),
                 Col::of(u"读者类型"_s, 80), Col::of(k.numberColumn, 90, FooterKind::Count),
                 Col::of(k.titleColumn, 200)};
    l.columns << itemColumns << Col::of(u"借阅日期"_s, 90) << Col::of(u"应还日期"_s, 90)
              << Col::of(k.priceColumn, 80, FooterKind::Sum) << Col::of(k.authorColumn, 120)
              << Col::of(k.categoryColumn, 100) << Col::of(k.publisherColumn, 120) << trailing
              << Col::of(u"操作员"_s, 80);
    return l;
}

} // namespace

const OverdueList& OverdueList::of(ItemKindId kind) {
    static const OverdueList books = make(
        ItemKind::books(), u"书籍"_s,
        {Col::of(u"当前本数"_s, 60, FooterKind::None, u"卷册号"_s), Col::of(u"中图分类"_s, 80)},
        {Col::of(u"出版日期"_s, 80), Col::of(u"书籍页码"_s, 70)});
    static const OverdueList periodicals =
        make(ItemKind::periodicals(), u"期刊"_s, {Col::of(u"中图分类"_s, 80)},
             {Col::of(u"期刊刊期"_s, 70), Col::of(u"期刊页数"_s, 70)});
    return kind == ItemKindId::Periodicals ? periodicals : books;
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
