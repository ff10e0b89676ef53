#include "BookList.h"

#include "bibliography/CatalogueLookups.h"
#include "core/CatalogueTotals.h"
#include "core/Invariant.h"
#include "core/KindCounts.h"
#include "core/OperatorSql.h"
#include "core/Schema.h"
#include "core/TextRoutines.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace cangshu {

namespace {

// A list's condition is typed by the operator: every statement that holds it runs through
// the read-only path.
QVariant firstValue(const Database& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = runOperatorSql(db, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

// The least text above every text that begins with the prefix, in code point order (SQLite's
// default comparison of UTF-8 text); empty when no such text exists.
QString prefixSuccessor(const QString& prefix) {
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint& last = points.last();
        if (last < 0x10FFFF) {
            last = last == 0xD7FF ? 0xE000 : last + 1; // surrogates are no characters
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     points.size());
        }
        points.removeLast();
    }
    return {};
}

} // namespace

ListCondition classCondition(const ItemKind& t, const QString& classNumber) {
    // substr counts characters, not UTF-16 units
    return {
        QStringLiteral("substr([%1],1,%2)=?").arg(t.classColumn).arg(classNumber.toUcs4().size()),
        {classNumber}};
}

ListCondition classCondition(const Database& db, const ItemKind& t, const QString& classNumber) {
    if (db.isPostgres())
        return classCondition(t, classNumber);
    const QString column = u'[' + t.classColumn + u']';
    if (classNumber.isEmpty())
        return {column + QStringLiteral(" is not null"), {}};
    const QString above = prefixSuccessor(classNumber);
    if (above.isEmpty())
        return {column + QStringLiteral(">=?"), {classNumber}};
    return {QStringLiteral("%1>=? and %1<?").arg(column), {classNumber, above}};
}

int cataloguePageSize(const Database& db) {
    return db.scalar(QStringLiteral("select [分页记录] from [参数设置]"), {}, 100).toInt();
}

int pageCount(qint64 rows, int pageSize) {
    if (rows <= 0)
        return 0;
    if (pageSize <= 0 || pageSize >= rows)
        return 1;
    return int((rows + pageSize - 1) / pageSize);
}

BookPager::BookPager(const Database& db, const ItemKind& kind, QString columnList)
    : m_db(db), m_kind(kind), m_columns(std::move(columnList)) {}

int BookPager::effectiveSize() const {
    return m_pageSize > 0 ? m_pageSize : int(std::max<qint64>(m_total, 1));
}

void BookPager::reset(const ListCondition& condition, int pageSize, const QStringList& order,
                      std::optional<qint64> counted) {
    // The whole catalogue's count is kept as it changes; a condition's is counted.
    const std::optional<CatalogueTotals> kept =
        condition.isEmpty() && !counted ? catalogueTotals(m_db, m_kind) : std::nullopt;
    qint64 total = kept ? kept->rows : counted.value_or(0);
    if (!kept && !counted) {
        const ListQuery count =
            ListQuery::table(m_kind.itemTable, QStringLiteral("count(*)")).narrowedTo(condition);
        total = firstValue(m_db, count.sql(), count.params()).toLongLong();
    }
    m_condition = condition;
    m_order = order;
    m_pageSize = pageSize;
    m_total = total;
    m_pages = pageCount(m_total, pageSize);
    m_page = 0;
    m_ids.clear();
}

QStringList BookPager::order() const {
    return m_order + QStringList{QStringLiteral("[ID]")};
}

// The IDs of a page are picked first and its rows read after: the IDs come from the
// narrowest index the condition allows (a class is a range of its index), where sorting them
// costs little, instead of every row of the condition being read whole and sorted.
SqlWithParams BookPager::rowsSql(const QString& edge, const QVariant& edgeId, bool descending,
                                 qint64 limit, qint64 offset) const {
    const QStringList order = descending ? QStringList{QStringLiteral("[ID] desc")} : this->order();
    ListCondition picked = m_condition;
    if (!edge.isEmpty())
        picked = picked && ListCondition{edge, {edgeId}};
    const ListQuery ids =
        ListQuery::table(m_kind.itemTable, QStringLiteral("[ID]")).narrowedTo(picked);
    QString idsSql = ids.sql(order) + QStringLiteral(" limit %1").arg(limit);
    if (offset > 0)
        idsSql += QStringLiteral(" offset %1").arg(offset);
    ListQuery rows = ListQuery::table(m_kind.itemTable, m_columns);
    rows.where = {QStringLiteral("[ID] in (%1)").arg(idsSql), ids.params()};
    return {rows.sql(order), rows.params()};
}

SqlWithParams BookPager::pageSql(int page) const {
    const int n = effectiveSize();
    return rowsSql({}, {}, false, n, qint64(std::max(page, 1) - 1) * n);
}

ListQuery BookPager::pageQuery() const {
    // A page holds at most a page of rows.
    CANGSHU_ASSERT(m_ids.size() <= effectiveSize());
    QStringList marks;
    QVariantList ids;
    for (qint64 id : m_ids) {
        marks << QStringLiteral("?");
        ids << id;
    }
    ListQuery q = ListQuery::table(m_kind.itemTable, m_columns, order());
    q.where = {ids.isEmpty() ? QStringLiteral("1=0")
                             : QStringLiteral("[ID] in (%1)").arg(marks.join(u',')),
               ids};
    return q;
}

QList<QVariantMap> BookPager::load(const SqlWithParams& s, bool reversed, int page) {
    QList<QVariantMap> rows;
    QSqlQuery q = runOperatorSql(m_db, s.sql, s.params);
    while (q.next())
        rows.append(recordMap(q.record()));
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    m_ids.clear();
    for (const QVariantMap& r : rows)
        m_ids.append(r.value(QStringLiteral("ID")).toLongLong());
    m_page = m_pages == 0 ? 0 : page;
    return rows;
}

QList<QVariantMap> BookPager::first() {
    return load(pageSql(1), false, 1);
}

QList<QVariantMap> BookPager::go(int page) {
    if (page <= 1 || m_pages <= 1)
        return first();
    if (page >= m_pages)
        return last();
    return load(pageSql(page), false, page);
}

QList<QVariantMap> BookPager::next() {
    if (m_page + 1 >= m_pages || m_ids.isEmpty())
        return last();
    if (!m_order.isEmpty())
        return go(m_page + 1);
    return load(rowsSql(QStringLiteral("[ID]>?"), m_ids.last(), false, effectiveSize()), false,
                m_page + 1);
}

QList<QVariantMap> BookPager::previous() {
    if (m_page - 1 <= 1 || m_ids.isEmpty())
        return first();
    if (!m_order.isEmpty())
        return go(m_page - 1);
    return load(rowsSql(QStringLiteral("[ID]<?"), m_ids.first(), true, effectiveSize()), true,
                m_page - 1);
}

QList<QVariantMap> BookPager::last() {
    if (m_pages <= 1)
        return first();
    if (!m_order.isEmpty())
        return load(pageSql(m_pages), false, m_pages);
    const qint64 onLast = m_total - qint64(m_pages - 1) * effectiveSize();
    return load(rowsSql({}, {}, true, onLast), true, m_pages);
}

namespace {

const QString kStatusColumn = QStringLiteral("在馆状态");

// Does the schema keep an index of just the columns the copy counters read?
bool countersIndexed(const ItemKind& t) {
    const TableDef* def = schemaTable(t.itemTable);
    if (!def)
        return false;
    QStringList wanted{t.totalColumn, t.stockColumn, kStatusColumn, t.priceColumn};
    wanted.sort();
    return std::any_of(def->indexes.cbegin(), def->indexes.cend(), [&](const IndexDef& i) {
        QStringList columns = i.columns;
        columns.sort();
        return columns == wanted;
    });
}

// count, holdings, value, on the shelf and lent by status, lent and on the shelf by counts.
// Over a whole table SQLite groups the rows by the indexed counter columns first: the scan
// then streams in index order and the sums run once per group (a few thousand) instead of
// once per row. A condition picks rows out of that order, so it keeps the plain sums.
SqlWithParams copyCountersSql(const Database& db, const ListCondition& condition,
                              const ItemKind& t) {
    if (condition.isEmpty() && !db.isPostgres() && countersIndexed(t))
        return {QStringLiteral("select sum([n]), sum([h]*[n]), sum([v]*[h]*[n]), "
                               "sum(case when [s]='在馆' then [n] else 0 end), "
                               "sum(case when [s]='借出' then [n] else 0 end), "
                               "sum(([h]-[r])*[n]), sum([r]*[n]) from (select count(*) as [n], "
                               "[%1] as [h], [%2] as [v], [%3] as [r], [%4] as [s] from [%5] "
                               "group by [%1],[%3],[%4],[%2]) [g]")
                    .arg(t.totalColumn, t.priceColumn, t.stockColumn, kStatusColumn, t.itemTable),
                {}};
    const ListQuery counted =
        ListQuery::table(t.itemTable,
                         QStringLiteral("count(*), sum([%1]), sum([%2]*[%1]), "
                                        "sum(case when [%4]='在馆' then 1 else 0 end), "
                                        "sum(case when [%4]='借出' then 1 else 0 end), "
                                        "sum([%1]-[%3]), sum([%3])")
                             .arg(t.totalColumn, t.priceColumn, t.stockColumn, kStatusColumn))
            .narrowedTo(condition);
    return {counted.sql(), counted.params()};
}

} // namespace

namespace {

// 书籍种类: the groups the kind columns make of the rows.
qint64 countKinds(const Database& db, const ListCondition& condition, const QStringList& columns,
                  const ItemKind& t) {
    // Under a condition SQLite would otherwise walk the whole kind index for its order and
    // fetch every row to test the condition; "+" keeps the order out of it, so the rows met
    // come from a scan or range (of a covering index where one serves) and only they are
    // sorted. The whole library streams through the kind index in order.
    const QString groupTerm =
        condition.isEmpty() || db.isPostgres() ? QStringLiteral("[%1]") : QStringLiteral("+[%1]");
    QStringList grouped;
    for (const QString& col : columns)
        grouped << groupTerm.arg(col);
    const ListQuery kinds =
        ListQuery::table(t.itemTable, QStringLiteral("1 as [k]")).narrowedTo(condition);
    return firstValue(db,
                      QStringLiteral("select count(*) from (%1 group by %2) [kinds]")
                          .arg(kinds.sql(), grouped.join(u',')),
                      kinds.params())
        .toLongLong();
}

} // namespace

BookCounters bookCounters(const Database& db, const ListCondition& condition, bool oneToOne,
                          const QString& kindCondition, const ItemKind& t) {
    BookCounters c;
    // The whole catalogue's counters are kept as it changes; a condition's are summed.
    if (const std::optional<CatalogueTotals> kept =
            condition.isEmpty() ? catalogueTotals(db, t) : std::nullopt) {
        c.rows = kept->rows;
        if (c.rows > 0) { // sums over no rows read as nothing
            c.holdings = kept->holdings;
            c.totalValue = kept->value;
        }
        if (oneToOne) {
            c.remaining = kept->onShelf;
            c.lent = kept->lent;
        } else if (c.rows > 0) {
            c.lent = kept->lentCopies;
            c.remaining = kept->remaining;
        }
    } else {
        const SqlWithParams counts = copyCountersSql(db, condition, t);
        QSqlQuery found = runOperatorSql(db, counts.sql, counts.params);
        const std::optional<QSqlRecord> r =
            found.next() ? std::optional<QSqlRecord>(found.record()) : std::nullopt;
        auto number = [&](int i) -> std::optional<qint64> {
            if (!r || r->isNull(i))
                return std::nullopt;
            return qint64(std::llround(r->value(i).toDouble()));
        };
        c.rows = number(0).value_or(0);
        c.holdings = number(1);
        c.totalValue = r ? Money::fromVariant(r->value(2)) : Money();
        if (oneToOne) {
            c.remaining = number(3).value_or(0);
            c.lent = number(4).value_or(0);
        } else {
            c.lent = number(5);
            c.remaining = number(6);
        }
    }
    // 书籍种类 counts titles by the operator's kind columns, which are only some kinds' columns.
    if (!t.titleKinds)
        return c;
    const QStringList columns = kindColumns(db, kindCondition);
    // The whole catalogue's are kept as it changes; where they cannot serve (a workstation
    // whose columns differ from those kept), the last count is remembered.
    const auto counted = [&] { return countKinds(db, condition, columns, t); };
    if (!condition.isEmpty())
        c.kinds = counted();
    else if (const std::optional<qint64> kept = keptKindCount(db, t, columns))
        c.kinds = *kept;
    else
        c.kinds = rememberedKindCount(db, t, columns, counted);
    return c;
}

QString formatTotalValue(const Money& value) {
    QString fixed = value.toFixed2();
    const bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    for (qsizetype i = fixed.size() - 6; i > 0; i -= 3)
        fixed.insert(i, u',');
    return QStringLiteral("￥ ") + (negative ? QStringLiteral("-") : QString()) + fixed;
}

bool isBookOut(const QVariantMap& book, bool oneToOne, const ItemKind& t) {
    if (oneToOne)
        return book.value(t.statusColumn).toString() != QStringLiteral("在馆");
    return book.value(t.stockColumn).toLongLong() != book.value(t.totalColumn).toLongLong();
}

QList<qint64> markedIds(const Database& db, const ItemKind& t) {
    QList<qint64> ids;
    QSqlQuery q =
        db.run(QStringLiteral("select [ID] from [%1] where [选中]=TRUE order by [%2],[ID]")
                   .arg(t.itemTable, t.numberColumn));
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

namespace {

// Rewrites one column of every row whose value the function computes anew from the source
// column, in one transaction.
int repairColumn(Database& db, const QString& table, const QString& source, const QString& column,
                 const QString& order,
                 const std::function<std::optional<QString>(const QString&)>& repaired,
                 ProgressSink& progress) {
    const qint64 total =
        db.scalar(QStringLiteral("select count([ID]) from [%1]").arg(table), {}, 0).toLongLong();
    progress.setRange(int(total));
    Transaction tx(db);
    QList<std::tuple<qint64, QString, QVariant>> changes;
    {
        QSqlQuery q = db.run(QStringLiteral("select [ID],[%1],[%2] from [%3] order by %4")
                                 .arg(source, column, table, order));
        q.setForwardOnly(true);
        int n = 0;
        while (q.next()) {
            ++n;
            if (n % 200 == 0 || n == total) {
                progress.setLabel(QStringLiteral("系统正在执行操作... %1").arg(n));
                progress.setValue(n);
            }
            if (q.value(1).isNull())
                continue;
            const auto value = repaired(q.value(1).toString());
            if (value && *value != q.value(2).toString())
                changes.append({q.value(0).toLongLong(), *value, q.value(1)});
        }
    }
    // Only where the source still holds what was read: another workstation's edit stays.
    const QString update =
        QStringLiteral("update [%1] set [%2]=? where [ID]=? and [%3]=?").arg(table, column, source);
    int changed = 0;
    for (const auto& [id, value, read] : changes)
        changed += db.execute(update, {value, id, read});
    tx.commit();
    return changed;
}

} // namespace

int repairTitlePinyin(Database& db, ProgressSink& progress, const ItemKind& kind) {
    return repairColumn(
        db, kind.itemTable, kind.titleColumn, QStringLiteral("拼音"),
        QStringLiteral("[%1],[ID]").arg(kind.numberColumn),
        [](const QString& title) -> std::optional<QString> {
            if (title.isEmpty())
                return std::nullopt;
            return pinyinInitials(title.trimmed());
        },
        progress);
}

int repairPinyin(Database& db, ProgressSink& progress) {
    return repairTitlePinyin(db, progress, ItemKind::books());
}

int repairIsbns(Database& db, ProgressSink& progress, const ItemKind& t) {
    return repairColumn(
        db, t.itemTable, QStringLiteral("标准ISBN"), QStringLiteral("标准ISBN"),
        QStringLiteral("[ID]"),
        [](const QString& isbn) -> std::optional<QString> {
            if (isbn.isEmpty() || !isbn.contains(u'-'))
                return std::nullopt;
            return normalizeIsbn(isbn);
        },
        progress);
}

} // namespace cangshu
