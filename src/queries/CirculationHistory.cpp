#include "CirculationHistory.h"

#include "core/Invariant.h"
#include "listtools/Conditions.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// The footer of the whole list without joining each of its rows: the history grouped by
// item and joined with the items, less the rows whose reader is missing, which the list's
// join drops (读者编号 is unique, so a present reader matches once). The history's reader
// numbers are stepped through its reader index, one seek per distinct reader, to find
// the missing ones. Empty when a sum needs the reader table.
QString wholeListTotals(const HistoryList& list, const BuilderColumns& offered) {
    const HistoryView& v = list.view();
    const ItemKind& item = *list.kind;
    const QString history = list.table();
    QStringList outer, grouped, perItem, dropped;
    for (const ListColumn& c : v.columns) {
        if (c.footer != FooterKind::Sum)
            continue;
        const QString s = u"s%1"_s.arg(outer.size());
        const QString owner = offered.owner.value(c.field);
        if (owner == history) {
            grouped << u",sum([%1]) as %2"_s.arg(c.field, s);
            perItem << u",sum(g.%1) as %1"_s.arg(s);
            dropped << u",sum(h.[%1]) as %2"_s.arg(c.field, s);
        } else if (owner == item.itemTable) {
            perItem << u",sum(g.n*i.[%1]) as %2"_s.arg(c.field, s);
            dropped << u",sum(i.[%1]) as %2"_s.arg(c.field, s);
        } else {
            return {};
        }
        outer << u",coalesce(a.%1,0)-coalesce(o.%1,0)-coalesce(m.%1,0) as [%2]"_s.arg(s, c.field);
    }
    const QString byItem =
        u"select sum(g.n) as n%1 from (select [%2] as k,count(*) as n%3 from [%4] group by [%2]) g,"
        "[%5] i where i.[ID]=g.k"_s.arg(perItem.join(QString()), item.indexColumn,
                                        grouped.join(QString()), history, item.itemTable);
    auto droppedWhere = [&](const QString& readerTest) {
        return u"select count(*) as n%1 from [%2] h,[%3] i where i.[ID]=h.[%4] and "_s.arg(
                   dropped.join(QString()), history, item.itemTable, item.indexColumn) +
               readerTest;
    };
    const QString missingReaders =
        u"with recursive d(k) as (select min([读者索引]) from [%1] union all select (select "
        "min([读者索引]) from [%1] where [读者索引]>d.k) from d where d.k is not null) select k "
        "from d where k is not null and not exists (select 1 from [读者资料] r where "
        "r.[读者编号]=d.k)"_s.arg(history);
    return u"select coalesce(a.n,0)-coalesce(o.n,0)-coalesce(m.n,0) as n%1 from (%2) a,(%3) o,"
           "(%4) m"_s.arg(outer.join(QString()), byItem, droppedWhere(u"h.[读者索引] is null"_s),
                          droppedWhere(u"h.[读者索引] in ("_s + missingReaders + u")"_s));
}

} // namespace

QString HistoryList::dateColumn() const {
    return returns ? u"归还日期"_s : u"借阅日期"_s;
}

QString HistoryList::tableList() const {
    return kind->itemTable + u","_s + u"读者资料"_s + u","_s + table();
}

QList<HistoryList> historyLists() {
    QList<HistoryList> lists;
    for (const ItemKind* k : ItemKind::all())
        if (k->lendable() && !k->loanList.title.isEmpty())
            lists << HistoryList::loansOf(*k) << HistoryList::returnsOf(*k);
    return lists;
}

HistoryQueries::HistoryQueries(const Database& db, HistoryList list) : m_db(db), m_list(list) {
    const HistoryView& view = list.view();
    const QString history = list.table();
    const ItemKind& item = *list.kind;
    // Every column the builder offers, taken from the table it offers it from, so that a
    // name found in two of the tables (拼音, 备注信息) is not ambiguous in a condition.
    const BuilderColumns offered = builderColumns(db, list.tableList());
    QStringList inner;
    for (const QString& name : offered.names) {
        // The reader number is taken from the history, where the join makes it equal, so
        // that the history's reader index serves the reader order and the reader search.
        if (name == u"读者编号"_s)
            inner << u"[%1].[读者索引] as [读者编号]"_s.arg(history);
        else
            inner << u"[%1].[%2] as [%2]"_s.arg(offered.owner.value(name), name);
    }
    m_from = u"(select %1 from [%2],[读者资料],[%3] where [%2].[ID]=[%3].[%4] and "
             "[读者资料].[读者编号]=[%3].[读者索引]) as h"_s.arg(inner.join(u','), item.itemTable,
                                                                 history, item.indexColumn);
    QStringList shown;
    for (const ListColumn& c : view.columns)
        shown << u"[%1]"_s.arg(c.field);
    m_columns = shown.join(u',');
    m_totals = wholeListTotals(list, offered);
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
    return view().orderedByReader ? QStringList{u"[读者编号]"_s} : QStringList();
}

HistoryQuery HistoryQueries::byItemNumber(const QString& text) const {
    if (text.trimmed().isEmpty())
        return {Outcome::refused(view().itemNumberMessage, historyfocus::item), {}};
    return make({u"[%1]=?"_s.arg(m_list.kind->numberColumn), {text}}, {});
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
    return make({u"[%1]=?"_s.arg(m_list.dateColumn()), {m_db.today()}}, readerOrder());
}

QString HistoryQueries::todayTitle() const {
    return u"【%1】 %2"_s.arg(m_db.today().toString(u"yyyy-MM-dd"_s), view().todayTitle);
}

} // namespace cangshu
