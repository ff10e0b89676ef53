#include "OverdueList.h"

#include "core/LoanJoin.h"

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

QString OverdueList::select() const {
    QStringList fields;
    for (const ListColumn& c : columns)
        fields << c.field;
    // Inside a derived table, so that a sort by any column title names one column.
    return u"select * from ("_s + loansDueBefore(*kind, fields) + u") as overdue"_s;
}

} // namespace cangshu
