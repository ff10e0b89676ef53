#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/ListQuery.h"
#include "core/Money.h"
#include "listtools/ProgressSink.h"

#include <QVariantMap>
#include <optional>

namespace cangshu {

// The books of a class and of every class whose number begins with it. On SQLite the prefix
// is an index range on the class column; PostgreSQL orders text by the database's collation,
// where a range need not match a prefix, so it compares the leading characters.
ListCondition classCondition(const Database& db, const ItemKind& t, const QString& classNumber);
// The same by the leading characters on either engine, without the index range.
ListCondition classCondition(const ItemKind& t, const QString& classNumber);

// The rows on a page of a catalogue window (参数设置.分页记录), 100 when none is set.
int cataloguePageSize(const Database& db);

// Page count of a list: none for no rows; one when the page size is 0 or less (it cannot
// cut pages) or holds every row; else the rows divided by the page size, rounded up.
int pageCount(qint64 rows, int pageSize);

// Pages of a list cut by ID in ascending order. Moving to the next or previous page starts
// from the IDs at the edges of the page shown, so a step costs the same on page 1 and 50000.
// A list in an order of its own (the condition builder's sort terms) is cut in that order,
// the ID breaking ties, a page counted from the start.
class BookPager {
public:
    BookPager(const Database& db, const ItemKind& kind, QString columnList = QStringLiteral("*"));

    // Sets the condition, its order (none: by ID) and the page size, counts the rows (unless
    // the caller counted them already) and shows nothing yet. Throws DatabaseError, keeping
    // what it had, when the database refuses the condition.
    void reset(const ListCondition& condition, int pageSize, const QStringList& order = {},
               std::optional<qint64> counted = std::nullopt);
    const ListCondition& condition() const { return m_condition; }
    // The order of the rows on every page: the list's terms, then the ID.
    QStringList order() const;
    qint64 total() const { return m_total; }
    int pages() const { return m_pages; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    bool canPage() const { return m_pages > 1; }
    // "<page>/<page count>"
    QString pageLabel() const { return QStringLiteral("%1/%2").arg(m_page).arg(m_pages); }

    QList<QVariantMap> first();
    QList<QVariantMap> next();     // the last page when there is no further page
    QList<QVariantMap> previous(); // the first page when there is none before
    QList<QVariantMap> last();
    QList<QVariantMap> go(int page);
    // The statement of a page and its values.
    SqlWithParams pageSql(int page) const;
    const QList<qint64>& ids() const { return m_ids; }
    // The page shown, as a list of its rows for a grid.
    ListQuery pageQuery() const;
    QString columnList() const { return m_columns; }

private:
    // Up to limit rows in ID order (descending: from the end), after the edge ID when one
    // is given ("[ID]>?" or "[ID]<?"), skipping offset rows.
    SqlWithParams rowsSql(const QString& edge, const QVariant& edgeId, bool descending,
                          qint64 limit, qint64 offset = 0) const;
    QList<QVariantMap> load(const SqlWithParams& s, bool reversed, int page);
    int effectiveSize() const;

    const Database& m_db;
    const ItemKind& m_kind;
    QString m_columns;
    ListCondition m_condition;
    QStringList m_order; // the list's own terms; none: by ID
    int m_pageSize = 0;
    qint64 m_total = 0;
    int m_pages = 0;
    int m_page = 0;
    QList<qint64> m_ids; // of the page shown
};

// The library-wide counters of a list condition. A value that cannot be read (a sum over
// no rows) is empty; the total value then counts as zero.
struct BookCounters {
    qint64 rows = 0;                 // 总行数
    std::optional<qint64> holdings;  // 馆藏总量
    std::optional<qint64> lent;      // 借出数量
    std::optional<qint64> remaining; // 剩余数量
    std::optional<qint64> kinds;     // 书籍种类
    Money totalValue;                // 图书总价
};
// oneToOne: 参数设置.一对一 == 1 counts copies by 在馆状态, otherwise by the shelf counts.
BookCounters bookCounters(const Database& db, const ListCondition& condition, bool oneToOne,
                          const QString& kindCondition, const ItemKind& t = ItemKind::books());
// "￥ 1,234.50"
QString formatTotalValue(const Money& value);

// Is the item out? By 在馆状态 with one copy per row, else by the shelf count against the
// total (馆内剩余 against 藏书总量 for books).
bool isBookOut(const QVariantMap& book, bool oneToOne, const ItemKind& t = ItemKind::books());

// The IDs of the marked rows now, in number order.
QList<qint64> markedIds(const Database& db, const ItemKind& t);

// 拼音 of every titled book recomputed; one transaction. Returns the rows changed.
int repairPinyin(Database& db, ProgressSink& progress);
// The same for the titles of any kind's table.
int repairTitlePinyin(Database& db, ProgressSink& progress, const ItemKind& kind);
// Hyphenated ISBNs rewritten as 13 digits; others untouched. One transaction.
int repairIsbns(Database& db, ProgressSink& progress, const ItemKind& t = ItemKind::books());

} // namespace cangshu
