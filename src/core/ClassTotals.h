#pragma once
#include "Database.h"
#include "ItemKind.h"
#include "Money.h"

#include <QVariant>
#include <optional>

namespace cangshu {

// The counters of a kind's catalogue per class number (the class column's value), kept so that
// the statistics of the classes add a few rows per class instead of reading every item.
//
// As with the catalogue's counters, triggers of built-in SQL on both engines only add lines to
// 分类合计变动 (a row added or deleted: one line for its class; a row changed: one taking it out
// of its old class and one putting it into its new one), so desks never wait for each other;
// 分类合计 holds the counters as of the lines folded into it, and a reader adds the lines since.
// Each class number also counts the changes of its rows' description (rows added, removed,
// moved or redescribed): a count of kinds per top-level class remembered in 分类种类 holds while
// the changes of its class numbers stay what they were. These tables are ours, derived from the
// item tables and made again from them, never restored.
struct ClassTotals {
    qint64 rows = 0;
    qint64 holdings = 0;   // sum of the copies held
    Money value;           // sum of price times copies
    Money prices;          // sum of the prices
    qint64 onShelf = 0;    // rows whose status is 在馆
    qint64 lent = 0;       // rows whose status is 借出
    qint64 remaining = 0;  // sum of the copies on the shelf
    qint64 lentCopies = 0; // sum of copies held less those on the shelf
    qint64 changes = 0;    // changes of the description so far; only ever grows

    void add(const ClassTotals& other);
};

struct ClassNumberTotals {
    QVariant classNumber; // null for the rows without one
    ClassTotals totals;
};

// Whether the kind's class counters are kept.
bool keepsClassTotals(const ItemKind& kind);
// The counters of every class number of the kind now; none when the database does not keep
// them. Folds the lines queued when they have grown many (outside a transaction).
std::optional<QList<ClassNumberTotals>> classTotals(const Database& db, const ItemKind& kind);

// The count of kinds of a top-level class remembered under these kind columns when its class
// numbers' changes were `changes`; none when no such count is remembered.
std::optional<qint64> rememberedClassKinds(const Database& db, const ItemKind& kind,
                                           const QStringList& kindColumns, const QString& code,
                                           qint64 changes);
// Remembers it (nothing when the kind columns include one that changes without notice).
void rememberClassKinds(const Database& db, const ItemKind& kind, const QStringList& kindColumns,
                        const QString& code, qint64 changes, qint64 kinds);

// SQLite, for a bulk insert (BulkItemInsert): the trigger that adds a line for each new row,
// and the lines, one per class number, for all the rows whose key lies past afterKey.
QString classTotalsInsertTrigger(const ItemKind& kind);
void addClassTotalsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey);

// Makes the tables and triggers where missing (replacing the triggers with the current ones)
// and the counters again from the item tables. Returns the tables made now.
QStringList ensureClassTotals(Database& db);
void dropClassTotals(Database& db);
bool isClassTotalsTable(const QString& table);

} // namespace cangshu
