#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <QList>
#include <QString>

namespace cangshu {

// The text index of the catalogue: for every kind that declares a search table, the engine's
// own text index over the item table's title, author, publisher, class name, number,
// ISBN/ISSN and class number (SearchText.h says how text is cut).
//
// Other programs write the item tables without our code, so triggers made of the engine's
// built-in SQL keep the index in step, whoever writes:
// - PostgreSQL: the triggers index the changed rows themselves (a tsvector with a GIN index,
//   made by SQL functions of ours), in the writing transaction.
// - SQLite: its trigger language cannot cut text into characters (no regular expressions,
//   no recursion inside triggers), and a function of ours would break every other program's
//   writes. So the triggers only queue the changed keys in 检索队列, and our code indexes them
//   into an FTS5 table: before our own transactions commit (Transaction::commit) and before a
//   search, for what other programs queued.
// The index's tables are this system's own, derived from the catalogue and never restored
// from a backup: rebuildSearchIndex makes them again from the item tables.

// The fields the index keeps of an item.
enum class IndexedField {
    Title,
    Author,
    Publisher,
    ClassName,
    Number,
    StandardNumber,
    ClassNumber
};

// The field of the kind's column, or none.
std::optional<IndexedField> indexedFieldOf(const ItemKind& kind, const QString& column);
// Whether the field holds numbers and codes (found by any part) rather than words.
bool isCodeField(IndexedField field);
// The kinds that have an index.
QList<const ItemKind*> indexedKinds();

// Whether the database holds the kind's index (it may predate it, or, on PostgreSQL, not be
// in UTF-8, which the index needs).
bool hasSearchIndex(const Database& db, const ItemKind& kind);

// Creates the index's tables, functions and triggers where missing (replacing the triggers
// and functions with the current ones) and fills an index made now, or one out of step with
// its item table. Returns the search tables made or filled now.
QStringList ensureSearchIndex(Database& db);
// Makes every kind's index again from its item table.
void rebuildSearchIndex(Database& db);
// Drops the index's tables, triggers and functions (before a restore brings other data in).
void dropSearchIndex(Database& db);
// Whether the table is one of the index's (the index tables, their engine-made parts, the
// queue): none of them is ever copied from a backup.
bool isSearchIndexTable(const QString& table);

// SQLite, for a bulk insert (BulkItemInsert): the trigger that queues the kind's new rows, and
// the indexing of the rows whose key lies past afterKey, all at once.
QString searchInsertTrigger(const ItemKind& kind);
void indexRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey);

// SQLite: indexes the keys that the triggers queued, in one transaction (joining the caller's).
// Does nothing when nothing is queued or the database has no queue.
void indexQueuedChanges(Database& db);

} // namespace cangshu
