#pragma once
#include "DeskSettings.h"
#include "core/ItemKind.h"
#include "readers/LoanRules.h"

#include <QList>

namespace cangshu {

// One catalogue row as the desks list it.
struct ItemRow {
    qint64 id = 0;
    QString number;
    QString title; // the title, a blank and the volume when there is one
    QString category;
    QString price;
    QString publisher;
    QString location;
    QString secrecy;
    QString status;
    int stock = 0; // null reads as 0
};

ItemRow itemFromRecord(const ItemKind& kind, const QSqlRecord& record);
// The title, a blank and the volume when the kind keeps one and the row has it.
QString titleWithVolume(const ItemKind& kind, const QSqlRecord& record);
// The select list of those columns, optionally qualified by a table alias ("b.[ID], ...").
QString itemColumns(const ItemKind& kind, const QString& alias = {});

// The rows a desk's item field finds, in number order (in ID order for a kind that takes the
// first row found): by the whole text or, where the kind's field searches so, by any value
// containing it.
QList<ItemRow> findItems(const Database& db, const ItemKind& kind, ItemSearch by,
                         const QString& text);
std::optional<ItemRow> findItemById(const Database& db, const ItemKind& kind, qint64 id);

// Several catalogue rows changed by one statement of a desk's commit, each as many times as
// it is listed (copies of one title share a row). `rows` is a condition on the item table
// that locks the rows in ID order where the engine locks rows (every desk takes them so, and
// two commits waiting on each other's rows cannot deadlock); `times` is how many times the
// row is listed, an integer expression of its ID. Their parameters come in that order.
struct ListedItems {
    QString rows;
    QVariantList rowParams;
    QString times;
    QVariantList timesParams;
};
ListedItems listedItems(const Database& db, const ItemKind& kind, QList<qint64> ids);

} // namespace cangshu
