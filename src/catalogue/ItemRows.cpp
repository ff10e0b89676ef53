/*
 * Reads a kind's item rows by key, by number or one column at a time, and turns each record into a
 * map through recordMap.
 */
#include "ItemRows.h"

#include "CatalogueLookups.h"

#include <QHash>

namespace cangshu {

std::optional<QVariantMap> itemRow(const Database& db, const ItemKind& kind, qint64 id,
                                   const QString& columns) {
    // columns goes into the query as written, so it must already be bracketed or be "*".
    if (const auto row = db.row(QStringLiteral("select %1 from [%2] where [%3]=?")
                                    .arg(columns, kind.itemTable, kind.keyColumn),
                                {id}))
        return recordMap(*row);
    return std::nullopt;
}

QList<QVariantMap> itemRows(const Database& db, const ItemKind& kind, const QList<qint64>& ids) {
    if (ids.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    for (qint64 id : ids) {
        // One placeholder per key, bound in the same order.
        marks << QStringLiteral("?");
        values << id;
    }
    // The query returns rows in no set order, so they are indexed by key and then walked in the
    // order of ids. A key given twice yields its row twice; a missing key yields nothing.
    QHash<qint64, QVariantMap> byId;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select * from [%1] where [%2] in (%3)")
                                           .arg(kind.itemTable, kind.keyColumn, marks.join(u',')),
                                       values)) {
        QVariantMap row = recordMap(r);
        byId.insert(row.value(kind.keyColumn).toLongLong(), row);
    }
    QList<QVariantMap> rows;
    for (qint64 id : ids)
        if (const auto found = byId.constFind(id); found != byId.constEnd())
            rows.append(*found);
    return rows;
}

QList<QVariantMap> itemsByNumber(const Database& db, const ItemKind& kind, const QString& number) {
    QList<QVariantMap> found;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select * from [%1] where [%2]=? order by [%3]")
                     .arg(kind.itemTable, kind.numberColumn, kind.keyColumn),
                 {number}))
        found.append(recordMap(r));
    return found;
}

namespace {

// One column of one item; nothing for a kind without the column.
QVariant itemValue(const Database& db, const ItemKind& kind, qint64 id, const QString& column) {
    // An empty column name gives a null value, which the callers turn into an empty byte array or
    // an empty file name.
    if (column.isEmpty())
        return {};
    return db.scalar(QStringLiteral("select [%1] from [%2] where [%3]=?")
                         .arg(column, kind.itemTable, kind.keyColumn),
                     {id});
}

} // namespace

QByteArray itemPicture(const Database& db, const ItemKind& kind, qint64 id) {
    return itemValue(db, kind, id, kind.pictureColumn).toByteArray();
}

QString itemPictureFile(const Database& db, const ItemKind& kind, qint64 id) {
    return itemValue(db, kind, id, kind.pictureFileColumn).toString();
}

} // namespace cangshu
