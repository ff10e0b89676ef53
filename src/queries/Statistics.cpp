#include "Statistics.h"

#include "bibliography/CatalogueLookups.h"
#include "catalogue/BookList.h"
#include "core/ClassKindCounts.h"
#include "core/ClassTotals.h"
#include "core/ItemKind.h"
#include "core/RankingLines.h"
#include "core/SideQueries.h"

#include <QMutex>
#include <QSqlField>
#include <map>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

QString bracketed(const QStringList& fields, const QString& prefix = {}) {
    QStringList out;
    for (const QString& f : fields)
        out << prefix + u'[' + f + u']';
    return out.join(u',');
}

RankingView itemRanking(const ItemKind& item) {
    const RankingDeclaration& d = item.ranking;
    RankingView v;
    v.name = d.name;
    v.title = d.title;
    v.table = item.itemTable;
    v.countField = item.lendCountColumn;
    v.labelField = item.titleColumn;
    v.historyTable = item.historyTable;
    v.historyKey = item.indexColumn;
    v.tableKey = item.keyColumn;
    v.groupFields = {item.titleColumn, item.isbnColumn,     item.authorColumn,
                     item.classColumn, item.categoryColumn, item.publisherColumn};
    v.boundFields = {item.isbnColumn, item.titleColumn};
    v.keptLines = keptItemLines(item);
    v.columns = {ListColumn::of(item.titleColumn, 200),
                 ListColumn::of(v.countField, 70, FooterKind::Sum),
                 ListColumn::of(item.isbnColumn, 110, FooterKind::None, d.isbnCaption),
                 ListColumn::of(item.authorColumn, 120),
                 ListColumn::of(item.classColumn, 80, FooterKind::None, d.classCaption),
                 ListColumn::of(item.categoryColumn, 120),
                 ListColumn::of(item.publisherColumn, 140)};
    return v;
}

RankingView readerRanking(RankingLines lines, const QString& name, const QString& title,
                          const QStringList& fields) {
    RankingView v;
    v.name = name;
    v.title = title;
    v.table = QStringLiteral("读者资料");
    v.countField = QStringLiteral("借阅次数");
    v.labelField = fields.first();
    // The reader rankings count book returns only.
    v.historyTable = ItemKind::books().historyTable;
    v.historyKey = QStringLiteral("读者索引");
    v.tableKey = QStringLiteral("读者编号");
    v.groupFields = rankingLineColumns(lines);
    v.keptLines = lines;
    Q_ASSERT(v.groupFields == fields);
    v.columns = {ListColumn::of(fields.first(), 140),
                 ListColumn::of(v.countField, 70, FooterKind::Sum)};
    for (qsizetype i = 1; i < fields.size(); ++i)
        v.columns << ListColumn::of(fields.at(i), 120);
    return v;
}

const QList<RankingView>& readerRankings() {
    static const QList<RankingView> views{
        readerRanking(RankingLines::Readers, u"readers"_s, u"读者借阅排行榜"_s,
                      {u"读者姓名"_s, u"读者类型"_s, u"单位部门"_s}),
        readerRanking(RankingLines::ReaderTypes, u"types"_s, u"读者类型借阅排行榜"_s,
                      {u"读者类型"_s}),
        readerRanking(RankingLines::Departments, u"departments"_s, u"读者部门借阅排行榜"_s,
                      {u"单位部门"_s})};
    return views;
}

// The views of the kinds, made once each; their addresses stay (the windows keep them).
template <typename View> const View& viewOf(const ItemKind& kind, View (*make)(const ItemKind&)) {
    static QMutex lock;
    static std::map<const ItemKind*, View> views;
    const QMutexLocker locked(&lock);
    auto it = views.find(&kind);
    if (it == views.end())
        it = views.emplace(&kind, make(kind)).first;
    return it->second;
}

ListColumn moneyColumn(const QString& field) {
    return ListColumn::of(field, 110, FooterKind::Sum).looking(ColumnLook::Money);
}

ListColumn countColumn(const QString& field) {
    return ListColumn::of(field, 80, FooterKind::Sum);
}

GroupingView itemGrouping(const ItemKind& item) {
    const GroupingDeclaration& d = item.grouping;
    GroupingView v;
    v.name = d.name;
    v.title = d.title;
    v.reportTitle = d.reportTitle;
    v.table = item.itemTable;
    v.columns = {ListColumn::of(kGroupField, 200, FooterKind::Count), moneyColumn(u"总价格"_s),
                 countColumn(u"总数量"_s)};
    v.measures = u"sum([%1]*[%2]) as [总价格],sum([%2]) as [总数量]"_s.arg(item.priceColumn,
                                                                           item.totalColumn);
    if (d.shelfFigures) {
        v.measures +=
            u",sum([%1]) as [馆内数量],sum([%2]-[%1]) as [借出数量],sum([%3]) as [借出次数]"_s.arg(
                item.stockColumn, item.totalColumn, item.lendCountColumn);
        v.columns << countColumn(u"馆内数量"_s) << countColumn(u"借出数量"_s)
                  << countColumn(u"借出次数"_s);
        // A copy's shelf counts say nothing of availability in one-to-one mode.
        v.oneToOneHidden = {u"馆内数量"_s, u"借出数量"_s};
    }
    v.redField = u"总价格"_s;
    v.redCaption = u"红色代表[合计价格]"_s;
    v.greenField = u"总数量"_s;
    v.greenCaption = u"绿色代表[合计数量]"_s;
    v.choices = d.choices;
    return v;
}

GroupingView readerGrouping() {
    GroupingView v;
    v.name = u"readers"_s;
    v.title = u"读者资料分类统计"_s;
    v.reportTitle = u"读者分类报表"_s;
    v.table = u"读者资料"_s;
    v.measures =
        u"count(*) as [合计数量],sum([押金金额]) as [押金金额],sum([借阅次数]) as [借阅次数]"_s;
    v.columns = {ListColumn::of(kGroupField, 200, FooterKind::Count), countColumn(u"合计数量"_s),
                 moneyColumn(u"押金金额"_s), countColumn(u"借阅次数"_s)};
    v.redField = u"合计数量"_s;
    v.redCaption = u"红色代表[合计数量]"_s;
    v.greenField = u"押金金额"_s;
    v.greenCaption = u"绿色代表[押金金额]"_s;
    v.choices = {{u"按读者性别统计"_s, u"读者性别"_s},
                 {u"按读者类型统计"_s, u"读者类型"_s},
                 {u"按单位部门统计"_s, u"单位部门"_s}};
    return v;
}

// Half up: shares are never negative.
qint64 shareHundredths(qint64 part, qint64 whole) {
    if (whole <= 0)
        return 0;
    return (part * 20000 + whole) / (2 * whole);
}

} // namespace

// ---- Rankings ----------------------------------------------------------------------------

const RankingView& rankingView(const ItemKind& kind) {
    return viewOf(kind, &itemRanking);
}

QList<const RankingView*> rankingViews() {
    QList<const RankingView*> views;
    for (const ItemKind* k : ItemKind::all())
        if (!k->ranking.title.isEmpty())
            views << &rankingView(*k);
    for (const RankingView& v : readerRankings())
        views << &v;
    return views;
}

const RankingView* rankingViewByName(const QString& name) {
    for (const RankingView* v : rankingViews())
        if (v->name == name)
            return v;
    return nullptr;
}

std::optional<int> rankingSize(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

namespace {

// The all-time ranking without grouping every record. A line's count is at most the positive
// counts of all records sharing its two bound columns, so only the groups of those columns that
// reach the count of the top-th line among a few known lines can hold a line of the ranking.
// The known lines are those of the most lent records; with fewer than `top` of them the bound
// is the lowest number and every line is grouped.
QString boundedRanking(const Database& db, const RankingView& view) {
    const QString& a = view.boundFields.at(0);
    const QString& b = view.boundFields.at(1);
    const QString groups = bracketed(view.groupFields);
    const QString positive =
        QStringLiteral("case when [%1]>0 then [%1] else 0 end").arg(view.countField);
    // PostgreSQL would hash every record to join the few bound groups; a lateral lookup
    // that it cannot flatten reads the index instead. SQLite looks up by the index anyway.
    const QString bounded =
        db.isPostgres()
            ? QStringLiteral("select [t].* from [coarse] [c] cross join lateral (select [%1],%5 "
                             "from [%2] [t] where [t].[%3]=[c].[%3] and [t].[%4]=[c].[%4] "
                             "offset 0) [t]")
            : QStringLiteral("select [t].[%1],%5 from [coarse] [c] join [%2] [t] on "
                             "[t].[%3]=[c].[%3] and [t].[%4]=[c].[%4]");
    return QStringLiteral(
               "with [seed] as (select [%4],[%5] from [%3] where [%4] is not null and [%5] is "
               "not null order by [%1] desc limit ?), "
               "[bound] as (select coalesce((select coalesce(sum([%1]),0) from [%3] where "
               "([%4],[%5]) in "
               "(select [%4],[%5] from [seed]) group by %2 order by 1 desc limit 1 offset ?),?) "
               "as [n]), "
               // Ordered as the index is, so that PostgreSQL groups along it too.
               "[coarse] as (select [%4],[%5] from [%3] group by [%4],[%5] having sum(%6)>="
               "(select [n] from [bound]) order by [%4],[%5]), "
               "[lines] as (%7 union all select [%1],%2 from [%3] where ([%4] is null or [%5] "
               "is null) and (select sum(%6) from [%3] where [%4] is null or [%5] is null)>="
               "(select [n] from [bound])) "
               "select coalesce(sum([%1]),0) as [%1],%2 from [lines] group by %2 order by 1 "
               "desc,%2 limit ?")
        .arg(view.countField, groups, view.table, a, b, positive,
             bounded.arg(view.countField, view.table, a, b,
                         bracketed(view.groupFields, QStringLiteral("[t]."))));
}

} // namespace

namespace {

// Rankings over a period longer than this are grouped by the engine: their lines would not fit
// in one statement of bound values.
constexpr int kLongestKeptPeriodRanking = 2000;

// The ranking from the kept lines; none when the database keeps none or they cannot be folded
// (a role that may not write them): then the records or the returns are grouped instead.
std::optional<StatisticsQuery> keptRanking(Database& db, const RankingView& view, int top,
                                           const std::optional<Period>& period) {
    if (!view.keptLines || top < 1 || (period && top > kLongestKeptPeriodRanking) ||
        !keepsRankingLines(db))
        return std::nullopt;
    try {
        foldRankingChanges(db);
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    const RankingLines which = *view.keptLines;
    const QStringList stored = rankingLineValueColumns(which);
    const QString orderBy =
        QStringLiteral("[%1] desc,%2").arg(view.countField, bracketed(view.groupFields));
    if (!period) {
        QStringList selected{QStringLiteral("[次数] as [%1]").arg(view.countField)};
        for (qsizetype i = 0; i < stored.size(); ++i)
            selected << QStringLiteral("[%1] as [%2]").arg(stored[i], view.groupFields[i]);
        return StatisticsQuery{
            QStringLiteral("select * from (select %1 from [%2] where [排行]=? and [册数]>0 order "
                           "by [次数] desc,%3 limit ?) [ranking]")
                .arg(selected.join(u','), kRankingLinesTable, bracketed(stored)),
            {rankingCode(which), top},
            orderBy};
    }
    // The months' lists are read a block at a time: all from one view of the counts.
    QList<RankedLine> lines;
    {
        const bool fresh = !db.inTransaction();
        Transaction reading(db);
        if (db.isPostgres() && fresh)
            db.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        lines = periodRanking(db, which, top, period->from, period->to);
        reading.commit();
    }
    QStringList row{QStringLiteral("cast(? as bigint)")};
    QStringList named{QStringLiteral("column1 as [%1]").arg(view.countField)};
    for (qsizetype i = 0; i < view.groupFields.size(); ++i) {
        row << QStringLiteral("cast(? as text)");
        named << QStringLiteral("column%1 as [%2]").arg(i + 2).arg(view.groupFields[i]);
    }
    const QString one = u'(' + row.join(u',') + u')';
    QVariantList params;
    for (const RankedLine& l : lines)
        params << l.count << l.values;
    const bool empty = lines.isEmpty();
    if (empty)
        params = QVariantList(row.size(), QVariant());
    return StatisticsQuery{QStringLiteral("select %1 from (values %2) [ranking]%3")
                               .arg(named.join(u','),
                                    QStringList(empty ? 1 : lines.size(), one).join(u','),
                                    empty ? QStringLiteral(" where 1=0") : QString()),
                           params, orderBy};
}

} // namespace

StatisticsQuery rankingQuery(Database& db, const RankingView& view, std::optional<int> top,
                             const std::optional<Period>& period) {
    if (top)
        if (std::optional<StatisticsQuery> kept = keptRanking(db, view, *top, period))
            return *kept;
    const qint64 size = top.value_or(0);
    QString inner;
    QVariantList params;
    if (!period && !view.boundFields.isEmpty() && size > 0) {
        inner = boundedRanking(db, view);
        params << std::max<qint64>(200, 20 * size) << size - 1
               << std::numeric_limits<qint64>::min();
    } else if (!period) {
        const QString groups = bracketed(view.groupFields);
        inner = QStringLiteral("select coalesce(sum([%1]),0) as [%1],%2 from [%3] group by %2 "
                               "order by 1 desc,%2 limit ?")
                    .arg(view.countField, groups, view.table);
    } else {
        QStringList selected;
        for (const QString& f : view.groupFields)
            selected << QStringLiteral("[t].[%1] as [%1]").arg(f);
        const QString groups = bracketed(view.groupFields, QStringLiteral("[t]."));
        if (db.isPostgres()) {
            // PostgreSQL joins the returns to the records in parallel and hashes the groups;
            // counting per item first would run the count once in every worker.
            inner = QStringLiteral("select count(*) as [%1],%2 from [%3] [h] join [%4] [t] on "
                                   "[h].[%5]=[t].[%6] where [h].[归还日期]>=? and "
                                   "[h].[归还日期]<=? group by %7 order by 1 desc,%7 limit ?");
        } else {
            // The returns are counted per item (or reader) first, so that each is looked up
            // once rather than once per return.
            inner = QStringLiteral(
                "select sum([h].[n]) as [%1],%2 from (select [%5] as [k],count(*) as [n] from "
                "[%3] where [归还日期]>=? and [归还日期]<=? group by [%5]) [h] join [%4] [t] on "
                "[h].[k]=[t].[%6] group by %7 order by 1 desc,%7 limit ?");
        }
        inner = inner.arg(view.countField, selected.join(u','), view.historyTable, view.table,
                          view.historyKey, view.tableKey, groups);
        params << period->from << period->to;
    }
    params << size;
    return {QStringLiteral("select * from (%1) [ranking]").arg(inner), params,
            QStringLiteral("[%1] desc,%2").arg(view.countField, bracketed(view.groupFields))};
}

// ---- Classification statistics -----------------------------------------------------------

QString groupLabel(const QVariant& value) {
    const QString text = value.toString();
    return text.isEmpty() ? kNoGroup : text;
}

const GroupingView& groupingView(const ItemKind& kind) {
    return viewOf(kind, &itemGrouping);
}

const GroupingView& readerGroupingView() {
    static const GroupingView view = readerGrouping();
    return view;
}

const GroupingView* groupingViewByName(const QString& name) {
    for (const ItemKind* k : ItemKind::all())
        if (!k->grouping.title.isEmpty() && k->grouping.name == name)
            return &groupingView(*k);
    return name == readerGroupingView().name ? &readerGroupingView() : nullptr;
}

int groupingChoiceIndex(const GroupingView& view, const QString& fieldOrCaption) {
    for (int i = 0; i < view.choices.size(); ++i)
        if (view.choices.at(i).field == fieldOrCaption ||
            view.choices.at(i).caption == fieldOrCaption)
            return i;
    return -1;
}

StatisticsQuery groupingQuery(const GroupingView& view, int choice) {
    // The column comes from the view's own list, never from what someone typed.
    const QString field = view.choices.at(choice).field;
    return {QStringLiteral("select [%1] as [%2],%3 from [%4] group by [%1]")
                .arg(field, kGroupField, view.measures, view.table),
            {},
            u'[' + kGroupField + u']'};
}

// ---- Statistics of the book classes ------------------------------------------------------

QString ClassStatisticsRow::share() const {
    return QStringLiteral("%1.%2")
        .arg(shareHundredths / 100)
        .arg(shareHundredths % 100, 2, 10, QLatin1Char('0'));
}

QList<ListColumn> classStatisticsColumns(const ItemKind& kind) {
    // "合计" under the class names, the sums under their figures.
    return {ListColumn::of(QStringLiteral("书籍类型"), 200, FooterKind::Label,
                           kind.classStatistics.typeCaption),
            countColumn(QStringLiteral("种类")),
            countColumn(QStringLiteral("总数量")),
            ListColumn::of(QStringLiteral("比例"), 70),
            moneyColumn(QStringLiteral("总价格")),
            countColumn(QStringLiteral("在馆数量")),
            countColumn(QStringLiteral("借出数量"))};
}

namespace {

// What one top-level class adds up to, read from the items.
struct ClassFigures {
    QSqlRecord sums; // class, on the shelf, lent, prices, lent copies, remaining, value
    qint64 kinds = 0;
};

// The figures of these top-level classes from the item table (entered within the period's
// filter): the sums only when asked for, the count of kinds always.
QHash<QString, ClassFigures> countedClassFigures(const Database& db, const ItemKind& kind,
                                                 const QStringList& codes, const QString& kinds,
                                                 const QString& periodFilter,
                                                 const QVariantList& periodParams, bool withSums) {
    // The classes are read in batches: on SQLite one class at a time, as an index range; on
    // PostgreSQL, where only the leading characters compare, all classes whose numbers have one
    // length in a single pass grouped by those characters.
    struct Batch {
        QString key; // the class number of a row
        QVariantList keyParams;
        ListCondition condition;
        bool grouped;
    };
    QList<Batch> batches;
    if (db.isPostgres()) {
        QMap<qsizetype, QStringList> byLength;
        for (const QString& code : codes)
            if (!byLength[code.toUcs4().size()].contains(code))
                byLength[code.toUcs4().size()] << code;
        for (auto it = byLength.cbegin(); it != byLength.cend(); ++it) {
            const QString key =
                QStringLiteral("substr([%1],1,%2)").arg(kind.classColumn).arg(it.key());
            QVariantList params;
            for (const QString& code : it.value())
                params << code;
            batches.append(
                {key,
                 {},
                 {QStringLiteral("%1 in (%2)")
                      .arg(key, QStringList(params.size(), QStringLiteral("?")).join(u',')),
                  params},
                 true});
        }
    } else {
        for (const QString& code : codes)
            batches.append({QStringLiteral("?"), {code}, classCondition(db, kind, code), false});
    }

    // Per batch a statement of sums and one counting the kinds. Counting kinds groups every
    // book of the batch and costs the most: every other batch's count is read on a second
    // connection meanwhile (on PostgreSQL the count of the only batch), so that two cores work.
    QList<Statement> sums, counts, aside;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const Batch& b = batches.at(i);
        const QString where = u'(' + b.condition.predicate + u')' + periodFilter;
        const QVariantList params = b.condition.params + periodParams;
        const QString groupBy = b.grouped ? QStringLiteral(" group by ") + b.key : QString();
        if (withSums)
            sums.append(
                {QStringLiteral("select %7 as [p],sum(case when [%2]=? then 1 else 0 end),sum(case "
                                "when [%2]=? then 1 else 0 end),sum([%3]),sum([%4]-[%5]),sum([%5]),"
                                "sum([%3]*[%4]) from [%1] where %6%8")
                     .arg(kind.itemTable, kind.statusColumn, kind.priceColumn, kind.totalColumn,
                          kind.stockColumn, where, b.key, groupBy),
                 b.keyParams + QVariantList{QStringLiteral("在馆"), QStringLiteral("借出")} +
                     params});
        (i % 2 == 0 ? aside : counts)
            .append({QStringLiteral("select [p],count(*) from (select %4 as [p] from [%1] where %2 "
                                    "group by %5%3) [kinds] group by [p]")
                         .arg(kind.itemTable, where, kinds, b.key,
                              b.grouped ? b.key + u',' : QString()),
                     b.keyParams + params});
    }
    SideQueries side(db, aside);

    QHash<QString, ClassFigures> found;
    for (const Statement& st : std::as_const(sums))
        for (const QSqlRecord& r : db.rows(st.sql, st.params))
            found[r.value(0).toString()].sums = r;
    QList<QList<QSqlRecord>> kindCounts;
    for (const Statement& st : std::as_const(counts))
        kindCounts << db.rows(st.sql, st.params);
    kindCounts << side.rows();
    for (const QList<QSqlRecord>& rows : std::as_const(kindCounts))
        for (const QSqlRecord& r : rows)
            found[r.value(0).toString()].kinds = r.value(1).toLongLong();
    return found;
}

// The kept counters of the class numbers that a top-level class takes in (those beginning
// with its number, as classCondition selects them).
ClassTotals totalsOfClass(const QList<ClassNumberTotals>& numbers, const QString& code) {
    ClassTotals t;
    for (const ClassNumberTotals& n : numbers)
        if (!n.classNumber.isNull() && n.classNumber.toString().startsWith(code))
            t.add(n.totals);
    return t;
}

// The figures of every class from the kept counters; the counts of kinds kept per class, or
// where they cannot serve (made for another top level of the scheme or other kind columns)
// those remembered while their classes' descriptions did not change, the others counted and
// remembered.
QHash<QString, ClassFigures> keptClassFigures(const Database& db, const ItemKind& kind,
                                              const QStringList& codes,
                                              const QStringList& kindColumns,
                                              const QList<ClassNumberTotals>& numbers,
                                              ClassTotals* whole) {
    const std::optional<QHash<QString, qint64>> keptKinds =
        keptClassKinds(db, kind, kindColumns, codes);
    QSqlRecord shape;
    for (int i = 0; i < 7; ++i)
        shape.append(QSqlField(QString::number(i)));
    QHash<QString, ClassFigures> found;
    QHash<QString, qint64> changes;
    QStringList stale;
    for (const QString& code : codes) {
        if (found.contains(code))
            continue;
        const ClassTotals t = totalsOfClass(numbers, code);
        ClassFigures f;
        f.sums = shape;
        f.sums.setValue(0, code);
        f.sums.setValue(1, t.onShelf);
        f.sums.setValue(2, t.lent);
        f.sums.setValue(3, t.prices.toVariant());
        f.sums.setValue(4, t.lentCopies);
        f.sums.setValue(5, t.remaining);
        f.sums.setValue(6, t.value.toVariant());
        changes.insert(code, t.changes);
        if (keptKinds)
            f.kinds = keptKinds->value(code);
        else if (const std::optional<qint64> kinds =
                     rememberedClassKinds(db, kind, kindColumns, code, t.changes))
            f.kinds = *kinds;
        else
            stale << code;
        found.insert(code, f);
    }
    for (const ClassNumberTotals& n : numbers)
        whole->add(n.totals);
    if (stale.isEmpty())
        return found;
    const QHash<QString, ClassFigures> counted =
        countedClassFigures(db, kind, stale, bracketed(kindColumns), {}, {}, false);
    // Remembered only where no description of the class changed while it was counted.
    const std::optional<QList<ClassNumberTotals>> after = classTotals(db, kind);
    for (const QString& code : std::as_const(stale)) {
        const qint64 kinds = counted.value(code).kinds;
        found[code].kinds = kinds;
        if (after && totalsOfClass(*after, code).changes == changes.value(code))
            rememberClassKinds(db, kind, kindColumns, code, changes.value(code), kinds);
    }
    return found;
}

} // namespace

ClassStatistics classStatistics(const Database& db, const ItemKind& kind, bool oneToOne,
                                const QString& kindCondition, const std::optional<Period>& period) {
    const QList<QSqlRecord> classes =
        db.rows(QStringLiteral("select [分类号],[分类名称] from [%1] where [父号]=0 order by [ID]")
                    .arg(kind.classScheme.table));
    QStringList codes;
    for (const QSqlRecord& c : classes)
        codes << c.value(0).toString();
    // Titles are told apart by the operator's kind columns where they are the kind's, else by
    // the title.
    const QStringList kinds =
        kind.titleKinds ? kindColumns(db, kindCondition) : QStringList{kind.titleColumn};

    // The whole catalogue's figures come from the counters kept per class number; a period
    // reads the items entered within it.
    std::optional<QList<ClassNumberTotals>> kept;
    if (!period)
        kept = classTotals(db, kind);
    qint64 all = 0;
    QHash<QString, ClassFigures> found;
    if (kept) {
        ClassTotals whole;
        found = keptClassFigures(db, kind, codes, kinds, *kept, &whole);
        all = oneToOne ? whole.rows : whole.holdings;
    } else {
        QString periodFilter;
        QVariantList periodParams;
        if (period) {
            periodFilter = QStringLiteral(" and [%1]>=? and [%1]<=?").arg(kind.enteredColumn);
            periodParams = {period->from, period->to};
        }
        // The share's base counts what the class figures count: rows, each a copy, in
        // one-to-one mode; otherwise the copies of each title.
        all =
            db.scalar(QStringLiteral("select %3 from [%1] where 1=1%2")
                          .arg(kind.itemTable, periodFilter,
                               oneToOne
                                   ? QStringLiteral("count(*)")
                                   : QStringLiteral("coalesce(sum([%1]),0)").arg(kind.totalColumn)),
                      periodParams, 0)
                .toLongLong();
        found = countedClassFigures(db, kind, codes, bracketed(kinds), periodFilter, periodParams,
                                    true);
    }

    ClassStatistics s;
    s.kind = &kind;
    for (const QSqlRecord& c : classes) {
        const QString code = c.value(0).toString();
        const ClassFigures f = found.value(code);
        ClassStatisticsRow row;
        row.type = code + u'-' + c.value(1).toString();
        const QSqlRecord& r = f.sums;
        if (oneToOne) {
            row.onShelf = r.value(1).toLongLong();
            row.lent = r.value(2).toLongLong();
            row.value = Money::fromVariant(r.value(3));
        } else {
            row.lent = r.value(4).toLongLong();
            row.onShelf = r.value(5).toLongLong();
            row.value = Money::fromVariant(r.value(6));
        }
        row.kinds = f.kinds;
        row.shareHundredths = shareHundredths(row.total(), all);
        s.rows << row;
    }
    for (const QString& a : std::as_const(codes))
        for (const QString& b : std::as_const(codes))
            if (a != b && b.startsWith(a))
                s.overlaps << a + u'/' + b;
    return s;
}

void storeClassStatistics(Database& db, const ClassStatistics& s) {
    const QString table = s.kind ? s.kind->classStatistics.storeTable : QString();
    if (table.isEmpty())
        return;
    Transaction t(db);
    // Two workstations replacing the rows at once would leave both runs' rows behind.
    if (db.isPostgres())
        db.execute(QStringLiteral("lock table [%1] in exclusive mode").arg(table));
    db.execute(QStringLiteral("delete from [%1]").arg(table));
    for (const ClassStatisticsRow& r : s.rows)
        db.execute(QStringLiteral("insert into [%1] ([书籍类型],[种类],[总数量],[在馆数量],"
                                  "[借出数量],[总价格],[比例]) values (?,?,?,?,?,?,?)")
                       .arg(table),
                   {r.type, r.kinds, r.total(), r.onShelf, r.lent, r.value.toVariant(), r.share()});
    t.commit();
}

StatisticsQuery classStatisticsQuery(const ClassStatistics& s) {
    const QString row = QStringLiteral(
        "select cast(? as integer) as [行号],cast(? as text) as [书籍类型],cast(? as integer) "
        "as [种类],cast(? as integer) as [总数量],cast(? as text) as [比例],cast(? as "
        "numeric(14,2)) as [总价格],cast(? as integer) as [在馆数量],cast(? as integer) as "
        "[借出数量]");
    QStringList selects;
    QVariantList params;
    int n = 0;
    for (const ClassStatisticsRow& r : s.rows) {
        selects << row;
        params << ++n << r.type << r.kinds << r.total() << r.share() << r.value.toFixed2()
               << r.onShelf << r.lent;
    }
    if (selects.isEmpty()) {
        selects << row + QStringLiteral(" where 1=0");
        params = QVariantList(8, QVariant(0));
    }
    return {QStringLiteral("select * from (%1) [classes]")
                .arg(selects.join(QStringLiteral(" union all "))),
            params, QStringLiteral("[行号]")};
}

// ---- Shared --------------------------------------------------------------------------------

QString statisticsCellText(const ListColumn& column, const QVariant& value) {
    if (value.isNull())
        return {};
    if (column.look == ColumnLook::Money)
        return Money::fromVariant(value).toString();
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 0);
    return value.toString();
}

} // namespace cangshu
