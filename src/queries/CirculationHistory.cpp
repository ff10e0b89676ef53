#include "CirculationHistory.h"

#include "core/Invariant.h"
#include "listtools/Conditions.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

using Col = ListColumn;

QList<ListColumn> readerColumns() {
    return {Col::of(u"读者编号"_s, 90, FooterKind::Label), Col::of(u"读者姓名"_s, 80),
            Col::of(u"读者类型"_s, 80)};
}

// A return list adds the days lent, the rent, the days overdue and the fine; every list ends
// with the operator.
QList<ListColumn> withReturnColumns(QList<ListColumn> c, bool returns) {
    if (returns)
        c << Col::of(u"借出天数"_s, 70) << Col::of(u"租金金额"_s, 80, FooterKind::Sum)
          << Col::of(u"超期天数"_s, 70) << Col::of(u"罚款金额"_s, 80, FooterKind::Sum);
    c << Col::of(u"操作员"_s, 80);
    return c;
}

QList<ListColumn> bookColumns(bool returns) {
    QList<ListColumn> c = readerColumns();
    c << Col::of(u"书籍编号"_s, 90, FooterKind::Count) << Col::of(u"书籍名称"_s, 200)
      << Col::of(u"当前本数"_s, 60, FooterKind::None, u"卷册号"_s) << Col::of(u"中图分类"_s, 80)
      << Col::of(u"借阅日期"_s, 90) << Col::of(returns ? u"归还日期"_s : u"应还日期"_s, 90)
      << Col::of(u"书籍价格"_s, 80, FooterKind::Sum) << Col::of(u"作者信息"_s, 120)
      << Col::of(u"分类名称"_s, 100) << Col::of(u"出版社名"_s, 120) << Col::of(u"出版日期"_s, 80)
      << Col::of(u"书籍页码"_s, 70);
    return withReturnColumns(c, returns);
}

QList<ListColumn> periodicalColumns(bool returns) {
    QList<ListColumn> c = readerColumns();
    c << Col::of(u"期刊编号"_s, 90, FooterKind::Count) << Col::of(u"期刊名称"_s, 200)
      << Col::of(u"中图分类"_s, 80) << Col::of(u"借阅日期"_s, 90)
      << Col::of(returns ? u"归还日期"_s : u"应还日期"_s, 90)
      << Col::of(u"期刊价格"_s, 80, FooterKind::Sum) << Col::of(u"主编信息"_s, 120)
      << Col::of(u"分类名称"_s, 100) << Col::of(u"出版社名"_s, 120) << Col::of(u"期刊刊次"_s, 70)
      << Col::of(u"期刊页数"_s, 70);
    return withReturnColumns(c, returns);
}

QList<ListColumn> mediaColumns(bool returns) {
    QList<ListColumn> c = readerColumns();
    c << Col::of(u"编号"_s, 90, FooterKind::Count) << Col::of(u"名称"_s, 200)
      << Col::of(u"分类名称"_s, 100) << Col::of(u"借阅日期"_s, 130)
      << Col::of(returns ? u"归还日期"_s : u"应还日期"_s, 130)
      << Col::of(u"价格"_s, 80, FooterKind::Sum) << Col::of(u"商品类型"_s, 80)
      << Col::of(u"出版社名"_s, 120);
    if (returns)
        c << Col::of(u"借出天数"_s, 70);
    c << Col::of(u"操作员"_s, 80);
    return c;
}

QList<HistoryView> buildViews() {
    const ItemKind& books = ItemKind::books();
    const ItemKind& periodicals = ItemKind::periodicals();
    const ItemKind& media = ItemKind::audioVisual();
    QList<HistoryView> v;
    HistoryView b;
    b.kind = HistoryKind::BookLoans;
    b.item = &books;
    b.title = u"书籍借阅查询"_s;
    b.historyTable = books.loanTable;
    b.itemNumberMessage = books.messages.numberMissing;
    b.dateColumn = u"借阅日期"_s;
    b.reportTitle = u"书籍借阅报表"_s;
    b.layoutName = u"bookLendfind"_s;
    b.todayTitle = u"借出图书"_s;
    b.overdue = true;
    b.columns = bookColumns(false);
    v << b;

    HistoryView br = b;
    br.kind = HistoryKind::BookReturns;
    br.title = u"书籍归还查询"_s;
    br.historyTable = books.historyTable;
    br.dateColumn = u"归还日期"_s;
    br.reportTitle = u"书籍归还报表"_s;
    br.layoutName = u"bookReturnfind"_s;
    br.todayTitle = u"归还图书"_s;
    br.overdue = false;
    br.columns = bookColumns(true);
    v << br;

    HistoryView p = b;
    p.kind = HistoryKind::PeriodicalLoans;
    p.item = &periodicals;
    p.title = u"期刊借阅查询"_s;
    p.historyTable = periodicals.loanTable;
    // The periodical windows keep the book window's message.
    p.itemNumberMessage = books.messages.numberMissing;
    p.reportTitle = u"期刊借阅报表"_s;
    p.layoutName = u"qkLendfind"_s;
    p.todayTitle = u"借出期刊"_s;
    p.columns = periodicalColumns(false);
    v << p;

    HistoryView pr = p;
    pr.kind = HistoryKind::PeriodicalReturns;
    pr.title = u"期刊归还查询"_s;
    pr.historyTable = periodicals.historyTable;
    pr.dateColumn = u"归还日期"_s;
    pr.reportTitle = u"期刊归还报表"_s;
    pr.layoutName = u"qkReturnfind"_s;
    pr.todayTitle = u"归还期刊"_s;
    pr.overdue = false;
    pr.columns = periodicalColumns(true);
    v << pr;

    HistoryView m;
    m.kind = HistoryKind::MediaLoans;
    m.item = &media;
    m.title = u"音像、资料、物品借出查询"_s;
    m.historyTable = media.loanTable;
    m.itemNumberMessage = media.messages.numberMissing;
    m.dateColumn = u"借阅日期"_s;
    m.reportTitle = u"音像借阅报表"_s;
    m.orderedByReader = false;
    m.fullGrid = false;
    m.columns = mediaColumns(false);
    v << m;

    HistoryView mr = m;
    mr.kind = HistoryKind::MediaReturns;
    mr.title = u"音像、资料、物品归还查询"_s;
    mr.historyTable = media.historyTable;
    mr.dateColumn = u"归还日期"_s;
    mr.reportTitle = u"音像归还报表"_s;
    mr.columns = mediaColumns(true);
    v << mr;
    return v;
}

// The footer of the whole list without joining each of its rows: the history grouped by
// item and joined with the items, less the rows whose reader is missing, which the list's
// join drops (读者编号 is unique, so a present reader matches once). The history's reader
// numbers are stepped through its reader index, one seek per distinct reader, to find
// the missing ones. Empty when a sum needs the reader table.
QString wholeListTotals(const HistoryView& v, const BuilderColumns& offered) {
    QStringList outer, grouped, perItem, dropped;
    for (const ListColumn& c : v.columns) {
        if (c.footer != FooterKind::Sum)
            continue;
        const QString s = u"s%1"_s.arg(outer.size());
        const QString owner = offered.owner.value(c.field);
        if (owner == v.historyTable) {
            grouped << u",sum([%1]) as %2"_s.arg(c.field, s);
            perItem << u",sum(g.%1) as %1"_s.arg(s);
            dropped << u",sum(h.[%1]) as %2"_s.arg(c.field, s);
        } else if (owner == v.item->itemTable) {
            perItem << u",sum(g.n*i.[%1]) as %2"_s.arg(c.field, s);
            dropped << u",sum(i.[%1]) as %2"_s.arg(c.field, s);
        } else {
            return {};
        }
        outer << u",coalesce(a.%1,0)-coalesce(o.%1,0)-coalesce(m.%1,0) as [%2]"_s.arg(s, c.field);
    }
    const QString byItem =
        u"select sum(g.n) as n%1 from (select [%2] as k,count(*) as n%3 from [%4] group by [%2]) g,"
        "[%5] i where i.[ID]=g.k"_s.arg(perItem.join(QString()), v.item->indexColumn,
                                        grouped.join(QString()), v.historyTable, v.item->itemTable);
    auto droppedWhere = [&](const QString& readerTest) {
        return u"select count(*) as n%1 from [%2] h,[%3] i where i.[ID]=h.[%4] and "_s.arg(
                   dropped.join(QString()), v.historyTable, v.item->itemTable,
                   v.item->indexColumn) +
               readerTest;
    };
    const QString missingReaders =
        u"with recursive d(k) as (select min([读者索引]) from [%1] union all select (select "
        "min([读者索引]) from [%1] where [读者索引]>d.k) from d where d.k is not null) select k "
        "from d where k is not null and not exists (select 1 from [读者资料] r where "
        "r.[读者编号]=d.k)"_s.arg(v.historyTable);
    return u"select coalesce(a.n,0)-coalesce(o.n,0)-coalesce(m.n,0) as n%1 from (%2) a,(%3) o,"
           "(%4) m"_s.arg(outer.join(QString()), byItem, droppedWhere(u"h.[读者索引] is null"_s),
                          droppedWhere(u"h.[读者索引] in ("_s + missingReaders + u")"_s));
}

const QList<HistoryView>& views() {
    static const QList<HistoryView> all = buildViews();
    return all;
}

} // namespace

QString HistoryView::tableList() const {
    return item->itemTable + u","_s + u"读者资料"_s + u","_s + historyTable;
}

const HistoryView& historyView(HistoryKind kind) {
    for (const HistoryView& v : views())
        if (v.kind == kind)
            return v;
    CANGSHU_ASSERT(false && "every history kind has its view");
    return views().first();
}

const QList<HistoryKind>& historyKinds() {
    static const QList<HistoryKind> kinds{
        HistoryKind::BookLoans,         HistoryKind::BookReturns, HistoryKind::PeriodicalLoans,
        HistoryKind::PeriodicalReturns, HistoryKind::MediaLoans,  HistoryKind::MediaReturns};
    return kinds;
}

HistoryQueries::HistoryQueries(const Database& db, HistoryKind kind)
    : m_db(db), m_view(historyView(kind)) {
    // Every column the builder offers, taken from the table it offers it from, so that a
    // name found in two of the tables (拼音, 备注信息) is not ambiguous in a condition.
    const BuilderColumns offered = builderColumns(db, m_view.tableList());
    QStringList inner;
    for (const QString& name : offered.names) {
        // The reader number is taken from the history, where the join makes it equal, so
        // that the history's reader index serves the reader order and the reader search.
        if (name == u"读者编号"_s)
            inner << u"[%1].[读者索引] as [读者编号]"_s.arg(m_view.historyTable);
        else
            inner << u"[%1].[%2] as [%2]"_s.arg(offered.owner.value(name), name);
    }
    m_from = u"(select %1 from [%2],[读者资料],[%3] where [%2].[ID]=[%3].[%4] and "
             "[读者资料].[读者编号]=[%3].[读者索引]) as h"_s.arg(
                 inner.join(u','), m_view.item->itemTable, m_view.historyTable,
                 m_view.item->indexColumn);
    QStringList shown;
    for (const ListColumn& c : m_view.columns)
        shown << u"[%1]"_s.arg(c.field);
    m_columns = shown.join(u',');
    m_totals = wholeListTotals(m_view, offered);
}

HistoryQuery HistoryQueries::make(const ListCondition& condition, const QStringList& order) const {
    ListQuery q;
    q.columns = m_columns;
    q.from = m_from;
    q.condition = condition;
    q.order = order;
    return {Outcome::done(), q};
}

QStringList HistoryQueries::readerOrder() const {
    return m_view.orderedByReader ? QStringList{u"[读者编号]"_s} : QStringList();
}

HistoryQuery HistoryQueries::byItemNumber(const QString& text) const {
    if (text.trimmed().isEmpty())
        return {Outcome::refused(m_view.itemNumberMessage, historyfocus::item), {}};
    return make({u"[%1]=?"_s.arg(m_view.item->numberColumn), {text}}, {});
}

HistoryQuery HistoryQueries::byReaderNumber(const QString& text) const {
    if (text.trimmed().isEmpty())
        return {Outcome::refused(u"请输入读者编号！"_s, historyfocus::reader), {}};
    return make({u"[读者编号]=?"_s, {text}}, {});
}

HistoryQuery HistoryQueries::all() const {
    HistoryQuery q = make({}, readerOrder());
    q.query.totals = m_totals;
    return q;
}

HistoryQuery HistoryQueries::overdue() const {
    return make({u"[应还日期]<?"_s, {m_db.today()}}, {u"[读者编号]"_s});
}

HistoryQuery HistoryQueries::withCondition(const ListCondition& condition,
                                           const QStringList& order) const {
    if (condition.isEmpty())
        return {Outcome::refused(kEmptyCondition), {}};
    // The join sits inside the derived table and the condition in parentheses, so an "or"
    // of the condition never reaches rows outside the join.
    return make(condition, order);
}

HistoryQuery HistoryQueries::today() const {
    return make({u"[%1]=?"_s.arg(m_view.dateColumn), {m_db.today()}}, readerOrder());
}

QString HistoryQueries::todayTitle() const {
    return u"【%1】 %2"_s.arg(m_db.today().toString(u"yyyy-MM-dd"_s), m_view.todayTitle);
}

} // namespace cangshu
