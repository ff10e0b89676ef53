#pragma once
#include "Database.h"
#include "ItemKind.h"
#include "Money.h"

#include <functional>
#include <optional>

namespace cangshu {

// The counters of a kind's whole catalogue (rows, copies, value, on the shelf, lent), kept
// instead of summed over every row whenever a window opens.
//
// Triggers of built-in SQL, on both engines, add one line of changes to 目录合计变动 for every
// change of the item table that moves a counter (a row added or deleted, a copy lent or back,
// a price or count edited): lines are only ever added, so desks lending at the same time never
// wait for each other. 目录合计 holds the counters as of the lines folded into it; a reader adds
// the lines since and, when they have grown many, folds them in. The lines also count the
// changes of the catalogue's descriptive columns, which tells whether a count of kinds
// (种类条件) remembered in 目录合计 still holds. Like the text index, these tables are ours,
// derived from the item tables and made again from them, never restored.
struct CatalogueTotals {
    qint64 rows = 0;
    qint64 holdings = 0;   // sum of the copies held
    Money value;           // sum of price times copies
    qint64 onShelf = 0;    // rows whose status is 在馆
    qint64 lent = 0;       // rows whose status is 借出
    qint64 remaining = 0;  // sum of the copies on the shelf
    qint64 lentCopies = 0; // sum of copies held less those on the shelf
    qint64 changes = 0;    // changes of the descriptive columns so far, for remembered counts
};

// Whether the kind's counters are kept (it has stock counts).
bool keepsTotals(const ItemKind& kind);
// The kind's counters now; none when the database does not keep them (made before they were).
std::optional<CatalogueTotals> catalogueTotals(const Database& db, const ItemKind& kind);

// The number of kinds of the whole catalogue under the kind columns: remembered while the
// catalogue's descriptive columns did not change, otherwise counted by the function (over
// the whole table) and remembered. The function runs without the memory when the database
// keeps none, or the kind columns include one that changes without notice (status, counts).
qint64 rememberedKindCount(const Database& db, const ItemKind& kind, const QStringList& kindColumns,
                           const std::function<qint64()>& count);

// SQLite, for a bulk insert (BulkItemInsert): the trigger that adds a line for each new row,
// and one line for all the rows whose key lies past afterKey.
QString totalsInsertTrigger(const ItemKind& kind);
void addTotalsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey);

// Makes the tables and triggers where missing (replacing the triggers with the current ones)
// and the counters again from the item tables. Returns the tables made now.
QStringList ensureCatalogueTotals(Database& db);
void dropCatalogueTotals(Database& db);
bool isCatalogueTotalsTable(const QString& table);

} // namespace cangshu
