/*
 * Reads catalogue rows for the desks through a kind's column names. itemColumns builds the select
 * list, findItems and findItemById run it, and itemFromRecord maps each record to an ItemRow,
 * using titleWithVolume for the title. listedItems turns a list of item IDs, which may repeat,
 * into a row condition and a per-ID count expression, which one update statement of a desk's
 * commit uses together.
 */
#include "Items.h"

#include <algorithm>

namespace cangshu {

ItemRow itemFromRecord(const ItemKind& k, const QSqlRecord& r) {
    ItemRow x;
    x.id = r.value(QStringLiteral("ID")).toLongLong();
    x.number = r.value(k.numberColumn).toString();
    x.title = titleWithVolume(k, r);
    x.category = r.value(k.categoryColumn).toString();
    x.price = r.value(k.priceColumn).toString();
    x.publisher = r.value(k.publisherColumn).toString();
    x.location = r.value(k.locationColumn).toString();
    // Kinds without a secrecy column leave secrecy empty.
    if (!k.secrecyColumn.isEmpty())
        x.secrecy = r.value(k.secrecyColumn).toString();
    x.status = r.value(k.statusColumn).toString();
    // A null or non-numeric stock reads as 0.
    x.stock = r.value(k.stockColumn).toInt();
    return x;
}

QString titleWithVolume(const ItemKind& k, const QSqlRecord& r) {
    QString title = r.value(k.titleColumn).toString();
    // A volume made only of blanks is not added; for example, title "Poems" with volume "2" gives
    // "Poems 2".
    if (!k.volumeColumn.isEmpty() && !r.value(k.volumeColumn).toString().trimmed().isEmpty())
        title += u' ' + r.value(k.volumeColumn).toString();
    return title;
}

// The columns the desks show; covers and long texts stay in the database.
QString itemColumns(const ItemKind& k, const QString& alias) {
    const QStringList names{QStringLiteral("ID"), k.numberColumn,  k.titleColumn,
                            k.categoryColumn,     k.priceColumn,   k.publisherColumn,
                            k.locationColumn,     k.secrecyColumn, k.statusColumn,
                            k.stockColumn,        k.volumeColumn};
    // An empty alias gives unqualified names such as "[ID]".
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    QStringList selected;
    for (const QString& n : names)
        if (!n.isEmpty()) // a column the kind does not have
            selected << prefix + u'[' + n + u']';
    return selected.join(QStringLiteral(", "));
}

QList<ItemRow> findItems(const Database& db, const ItemKind& k, ItemSearch by,
                         const QString& text) {
    QString sql = QStringLiteral("select %1 from [%2] where ").arg(itemColumns(k), k.itemTable);
    QVariant value = text;
    const QString column = by == ItemSearch::ByNumber ? k.numberColumn
                           : by == ItemSearch::ByIsbn ? k.isbnColumn
                                                      : k.titleColumn;
    const DeskSearchField* field = k.desks.field(by);
    // Number searches are always exact; other fields are exact when the kind has no description
    // for them or the description says exact. Otherwise the text is wrapped, so "abc" is matched
    // as "%abc%".
    if (by == ItemSearch::ByNumber || !field || field->exact) {
        sql += QStringLiteral("[%1]=?").arg(column);
    } else {
        sql += QStringLiteral("[%1] %2 ?").arg(column, db.dialect().likeOperator());
        value = QStringLiteral("%") + text + QStringLiteral("%");
    }
    // A chooser lists them in number order; a kind without one takes the first row entered.
    if (k.desks.chooser)
        sql += QStringLiteral(" order by [%1], [ID]").arg(k.numberColumn);
    else
        sql += QStringLiteral(" order by [ID]");
    QList<ItemRow> out;
    for (const QSqlRecord& r : db.rows(sql, {value}))
        out << itemFromRecord(k, r);
    return out;
}

std::optional<ItemRow> findItemById(const Database& db, const ItemKind& k, qint64 id) {
    const auto r = db.row(
        QStringLiteral("select %1 from [%2] where [ID]=?").arg(itemColumns(k), k.itemTable), {id});
    if (!r)
        return std::nullopt;
    return itemFromRecord(k, *r);
}

ListedItems listedItems(const Database& db, const ItemKind& k, QList<qint64> ids) {
    // Sorting puts equal IDs next to each other and makes both the ID list and the CASE arms
    // ascending.
    std::sort(ids.begin(), ids.end());
    ListedItems out;
    QStringList whens;
    // Example: ids {7, 3, 7} sort to {3, 7, 7}, which gives rowParams [3, 7], two WHEN arms, and
    // timesParams [3, 1, 7, 2].
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        while (j < ids.size() && ids.at(j) == ids.at(i))
            ++j;
        out.rowParams << ids.at(i);
        // The CAST makes the count an integer wherever the expression is used in arithmetic or
        // comparisons.
        whens << QStringLiteral("WHEN ? THEN CAST(? AS INTEGER)");
        out.timesParams << ids.at(i) << int(j - i);
        i = j;
    }
    // One placeholder per distinct ID.
    const QString marks = QStringList(out.rowParams.size(), QStringLiteral("?")).join(u',');
    out.rows =
        QStringLiteral("[ID] IN (SELECT [ID] FROM [%1] WHERE [ID] IN (%2) ORDER BY [ID]%3)")
            .arg(k.itemTable, marks, db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    // The CASE yields null for an ID that is not listed, so it is meant only for the rows the
    // condition selects.
    out.times = QStringLiteral("CASE [ID] %1 END").arg(whens.join(u' '));
    return out;
}

} // namespace cangshu
