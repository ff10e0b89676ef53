#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"

#include <QVariantMap>
#include <optional>

namespace cangshu {

// The rows of a kind's items as the windows read them, ID with its capitals on both engines.

// One item by its key, in these columns ("[a],[b]"; "*": all); none when it is gone.
std::optional<QVariantMap> itemRow(const Database& db, const ItemKind& kind, qint64 id,
                                   const QString& columns = QStringLiteral("*"));
// The items of these keys, in the order of the keys; keys no longer found are left out.
QList<QVariantMap> itemRows(const Database& db, const ItemKind& kind, const QList<qint64>& ids);
// The items that carry this number, in key order.
QList<QVariantMap> itemsByNumber(const Database& db, const ItemKind& kind, const QString& number);
// The picture of an item kept in the row (empty when it has none), or the file name of a
// kind that keeps its pictures as files.
QByteArray itemPicture(const Database& db, const ItemKind& kind, qint64 id);
QString itemPictureFile(const Database& db, const ItemKind& kind, qint64 id);

} // namespace cangshu
