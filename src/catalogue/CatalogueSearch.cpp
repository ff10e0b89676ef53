/*
 * Searches the catalogue over one or more item kinds, and reads single items and their covers.
 * searchCatalogue walks the query's kinds in order, counts each kind's matches through kindSearch,
 * and fills one page from the keys of the kinds that the skip reaches, newest key first. hitFrom
 * turns each row read over hitColumns into a CatalogueHit. catalogueItem reads one row the same
 * way and adds its copies, built from the loan table's due dates, and the contents of an issue.
 * itemCover returns a picture stored in the row, or a file the row names, which must lie directly
 * in the picture folder.
 */
#include "CatalogueSearch.h"

#include "core/CatalogueSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cangshu {

namespace {

// Qualifies a column by a table alias: ("b", "X") gives b.[X].
QString columnOf(const QString& alias, const QString& column) {
    return QStringLiteral("%1.[%2]").arg(alias, column);
}

// The columns a hit is read from, over the alias b.
QString hitColumns(const ItemKind& k) {
    // A column the kind lacks is empty and is dropped, and a column named by two roles is listed
    // once, so the select never repeats a column.
    QStringList names{k.keyColumn,     k.numberColumn,    k.titleColumn,     k.volumeColumn,
                      k.authorColumn,  k.publisherColumn, k.publishedColumn, k.callNumberColumn,
                      k.holdingColumn, k.locationColumn,  k.statusColumn,    k.totalColumn,
                      k.stockColumn,   k.isbnColumn,      k.classColumn,     k.categoryColumn,
                      k.priceColumn,   k.issueColumn};
    QStringList out;
    for (const QString& n : names)
        if (!n.isEmpty() && !out.contains(columnOf(QStringLiteral("b"), n)))
            out << columnOf(QStringLiteral("b"), n);
    return out.join(QStringLiteral(", "));
}

// An empty column name stands for a column the kind does not have and reads as empty text.
QString textOf(const QSqlRecord& r, const QString& column) {
    return column.isEmpty() ? QString() : r.value(column).toString().trimmed();
}

QString yearOf(const QString& published) {
    // Takes the first year from 1500 to 2099 in the published text, so "2003年5月" gives "2003".
    // Text without such a year is returned whole.
    static const QRegularExpression year(QStringLiteral("(1[5-9]|20)\\d\\d"));
    const QRegularExpressionMatch m = year.match(published);
    return m.hasMatch() ? m.captured(0) : published;
}

CatalogueHit hitFrom(const ItemKind& k, const QSqlRecord& r, bool oneToOne) {
    CatalogueHit h;
    h.kind = &k;
    h.id = r.value(k.keyColumn).toLongLong();
    h.number = textOf(r, k.numberColumn);
    h.title = textOf(r, k.titleColumn);
    // A volume is appended to the title after a space.
    if (const QString volume = textOf(r, k.volumeColumn); !volume.isEmpty())
        h.title += u' ' + volume;
    h.author = textOf(r, k.authorColumn);
    h.publisher = textOf(r, k.publisherColumn);
    h.year = yearOf(textOf(r, k.publishedColumn));
    h.callNumber = textOf(r, k.callNumberColumn);
    // The holding place and the location are joined by a space, and each is left out when empty.
    QStringList where;
    for (const QString& c : {k.holdingColumn, k.locationColumn})
        if (const QString t = textOf(r, c); !t.isEmpty())
            where << t;
    h.location = where.join(u' ');
    h.state = textOf(r, k.statusColumn);
    // With one row per copy, or no shelf counts for the kind, the row counts as one copy, on the
    // shelf only when its status is 在馆. Otherwise a negative total is read as 0, and the shelf
    // count is held within 0 and the total: a total of 3 with a stock of 5 shows 3 on the shelf.
    if (oneToOne || !k.hasStockCounts()) {
        h.copies = 1;
        h.onShelf = h.state == QStringLiteral("在馆") ? 1 : 0;
    } else {
        h.copies = std::max(0, r.value(k.totalColumn).toInt());
        h.onShelf = std::clamp(r.value(k.stockColumn).toInt(), 0, std::max(h.copies, 0));
    }
    return h;
}

// The condition "on the shelf" over the alias b, or nothing when every row is wanted.
SqlWithParams shelfCondition(const ItemKind& k, const CatalogueQuery& q) {
    if (!q.onShelfOnly)
        return {};
    // Without copy counts, status 在馆 is the test; with them, a row with at least one copy left
    // qualifies.
    if (q.oneToOne || !k.hasStockCounts())
        return {QStringLiteral("b.[%1]=?").arg(k.statusColumn), {QStringLiteral("在馆")}};
    return {QStringLiteral("b.[%1]>=1").arg(k.stockColumn), {}};
}

// One kind's part of a search: how many rows it finds, and the select of their keys, newest
// first, to which the caller appends "limit ? offset ?". A term alone is counted and paged
// from the text's keys without reading the item table.
struct KindSearch {
    SqlWithParams count;
    SqlWithParams keys;
};

KindSearch kindSearch(Database& db, const ItemKind& k, const CatalogueQuery& q) {
    const QString term = q.term.trimmed();
    const SqlWithParams shelf = shelfCondition(k, q);
    // The term's text keys serve alone only when no shelf filter must be applied to the item
    // table.
    if (!term.isEmpty() && shelf.sql.isEmpty()) {
        const SqlWithParams text = catalogueSearchKeys(db, k, term);
        return {{QStringLiteral("select count(*) from (%1) t").arg(text.sql), text.params},
                {QStringLiteral("select [%1] from (%2) t order by [%1] desc")
                     .arg(k.keyColumn, text.sql),
                 text.params}};
    }
    QStringList where;
    QVariantList params;
    // With a shelf filter, the term's keys narrow the item table through an in-list, and both
    // conditions are joined by "and". Their values follow the order of their placeholders.
    if (!term.isEmpty()) {
        const SqlWithParams text = catalogueSearchKeys(db, k, term);
        where << QStringLiteral("b.[%1] in (%2)").arg(k.keyColumn, text.sql);
        params += text.params;
    }
    if (!shelf.sql.isEmpty()) {
        where << shelf.sql;
        params += shelf.params;
    }
    // With no term and no shelf filter, every row of the kind is counted and listed.
    const QString condition = where.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return {{QStringLiteral("select count(*) from [%1] b%2").arg(k.itemTable, condition), params},
            {QStringLiteral("select b.[%1] from [%2] b%3 order by b.[%1] desc")
                 .arg(k.keyColumn, k.itemTable, condition),
             params}};
}

} // namespace

// Copies on the shelf read as 在馆 with the count, e.g. 在馆 2/5. With none on the shelf, a reserved
// item keeps its status 已被预定, and any other item reads 借出.
QString CatalogueHit::availability() const {
    if (onShelf > 0)
        return QStringLiteral("在馆 %1/%2").arg(onShelf).arg(copies);
    if (state == QStringLiteral("已被预定"))
        return state;
    return QStringLiteral("借出");
}

CataloguePage searchCatalogue(Database& db, const CatalogueQuery& q) {
    CataloguePage page;
    // The page size and the page are each at least 1. The skip counts the rows of the combined
    // list that come before the page: page 3 with a size of 20 skips 40.
    const int size = std::max(1, q.pageSize);
    qint64 skip = qint64(std::max(1, q.page) - 1) * size;
    for (const ItemKind* k : q.kinds) {
        const KindSearch search = kindSearch(db, *k, q);
        // Every kind is counted, even after the page is full, so the total covers all kinds.
        const int found = db.scalar(search.count.sql, search.count.params, 0).toInt();
        page.total += found;
        const int wanted = size - int(page.items.size());
        // Kinds lying wholly before the page use up the skip. With a skip of 40 and kinds of 25
        // and 30 rows, the first kind is passed whole, and 15 rows are left to skip in the second.
        if (skip >= found) {
            skip -= found;
            continue;
        }
        // A full page goes on counting the remaining kinds but reads no more rows.
        if (wanted <= 0)
            continue;
        // The page's keys first, then only their rows.
        const QString sql =
            QStringLiteral("select %1 from [%2] b where b.[%3] in (select [%3] from (%4 limit ? "
                           "offset ?) p) order by b.[%3] desc")
                .arg(hitColumns(*k), k->itemTable, k->keyColumn, search.keys.sql);
        // The limit and offset values come after the keys' own parameters, in the same order as
        // the placeholders.
        for (const QSqlRecord& r : db.rows(sql, search.keys.params + QVariantList{wanted, skip}))
            page.items << hitFrom(*k, r, q.oneToOne);
        // Later kinds start from their first row, because the skip is used up here.
        skip = 0;
    }
    return page;
}

std::optional<CatalogueItem> catalogueItem(const Database& db, const ItemKind& k, qint64 id,
                                           bool oneToOne) {
    const auto r = db.row(QStringLiteral("select %1 from [%2] b where b.[%3]=?")
                              .arg(hitColumns(k), k.itemTable, k.keyColumn),
                          {id});
    // An unknown ID gives no item.
    if (!r)
        return std::nullopt;
    CatalogueItem item;
    item.summary = hitFrom(k, *r, oneToOne);
    item.isbn = textOf(*r, k.isbnColumn);
    item.classNumber = textOf(*r, k.classColumn);
    item.className = textOf(*r, k.categoryColumn);
    item.price = textOf(*r, k.priceColumn);
    item.published = textOf(*r, k.publishedColumn);

    QList<QDate> dues;
    // Due dates come only from kinds that lend, earliest first.
    if (k.lendable())
        for (const QSqlRecord& loan :
             db.rows(QStringLiteral("select [应还日期] from [%1] where [%2]=? order by [应还日期]")
                         .arg(k.loanTable, k.indexColumn),
                     {id}))
            dues << loan.value(0).toDate();
    const CatalogueHit& h = item.summary;
    // With one copy per row, or no counts, there is one copy in the row's state, with the earliest
    // due date, or no date when nothing is lent.
    if (oneToOne || !k.hasStockCounts()) {
        item.copies << CopyState{h.number, h.state, dues.isEmpty() ? QDate() : dues.first()};
    } else {
        // A title of several copies: the lent ones with their due dates, then those on the
        // shelf (a long list is cut short).
        constexpr int kMostListed = 100;
        // Each due date becomes one lent copy, and the copies on the shelf follow. With 3 loans
        // and 4 on the shelf the list holds 7 entries, and entries past 100 are dropped.
        for (const QDate& due : std::as_const(dues))
            if (item.copies.size() < kMostListed)
                item.copies << CopyState{h.number, QStringLiteral("借出"), due};
        for (int i = 0; i < h.onShelf && item.copies.size() < kMostListed; ++i)
            item.copies << CopyState{h.number, QStringLiteral("在馆"), {}};
    }
    // Kinds with an issue column also list the contents of this title's issue.
    if (!k.issueColumn.isEmpty())
        item.contents = contents::ofIssue(db, textOf(*r, k.titleColumn), textOf(*r, k.issueColumn));
    return item;
}

QByteArray itemCover(const Database& db, const ItemKind& k, qint64 id,
                     const QString& pictureFolder) {
    // A picture stored in the row takes precedence, and its bytes are returned as read.
    if (!k.pictureColumn.isEmpty())
        return db
            .scalar(QStringLiteral("select [%1] from [%2] where [%3]=?")
                        .arg(k.pictureColumn, k.itemTable, k.keyColumn),
                    {id})
            .toByteArray();
    // Otherwise a file name in the row is looked up in the picture folder. No such column, or no
    // folder, gives no cover.
    if (k.pictureFileColumn.isEmpty() || pictureFolder.isEmpty())
        return {};
    const QString name = db.scalar(QStringLiteral("select [%1] from [%2] where [%3]=?")
                                       .arg(k.pictureFileColumn, k.itemTable, k.keyColumn),
                                   {id})
                             .toString();
    // A plain name only, and the file it names must really lie in the folder (no link out).
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." ||
        name == u"..")
        return {};
    // Both paths are resolved through links. The resolved file's folder must equal the resolved
    // picture folder, and a folder or file that does not exist resolves to empty and gives no
    // cover.
    const QString folder = QFileInfo(pictureFolder).canonicalFilePath();
    const QFileInfo file(QDir(pictureFolder).filePath(name));
    const QString real = file.canonicalFilePath();
    if (folder.isEmpty() || real.isEmpty() || QFileInfo(real).path() != folder ||
        !QFileInfo(real).isFile())
        return {};
    QFile f(real);
    // A file over 8 MiB gives no cover, and at most that many bytes are read.
    constexpr qint64 kLargestCover = 8 * 1024 * 1024;
    if (f.size() > kLargestCover || !f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kLargestCover);
}

} // namespace cangshu
