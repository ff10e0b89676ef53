#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <optional>

namespace cangshu {

// The number of kinds (the groups the kind columns, 种类条件, make of a catalogue's rows),
// kept as the catalogue changes instead of grouping every row whenever a window opens.
//
// 种类计数 holds, per kind key (the kind columns' values of a row, as one text that is equal
// for two rows exactly when grouping by those columns puts them together), the number of rows
// with that key. Triggers of built-in SQL, generated from the kind columns, keep it on both
// engines: a row added counts one up, a row removed one down, a change of a kind column moves
// one from the old key to the new. A desk's loan or return never touches a kind column, so
// desks never touch these tables. A key coming into being or going out adds a line of +1 or -1
// to 种类合计变动 (only ever added, as with the catalogue's counters, so that cataloguers do
// not wait on one counter); 种类合计 holds the number of kinds as of the lines folded into it,
// and the kind columns the counts were made for. Made again from the item table, never
// restored.

// Whether the kind's number of kinds is kept (it counts titles by the kind columns).
bool keepsKindCounts(const ItemKind& kind);

// The number of kinds of the whole catalogue under these kind columns, from the kept counts.
// When they were made for other columns and these are the stored 种类条件, a connection that
// may change the schema makes them again for these first (in one transaction, over the whole
// table). None when they cannot serve: not kept, made for other columns, columns the desks
// change (status, counts), or inside the caller's transaction.
std::optional<qint64> keptKindCount(const Database& db, const ItemKind& kind,
                                    const QStringList& kindColumns);

// Makes the tables where missing and the counts and triggers afresh for the stored 种类条件.
// Returns the tables made now.
QStringList ensureKindCounts(Database& db);
// Makes the counts and triggers of one kind afresh for these columns (none kept when they
// include a column the desks change).
void remakeKindCounts(Database& db, const ItemKind& kind, const QStringList& kindColumns);
// Takes the triggers away, for a generator that adds many rows and remakes the counts after.
void dropKindCountTriggers(Database& db);
void dropKindCounts(Database& db);
bool isKindCountsTable(const QString& table);

// SQLite, for a bulk insert (BulkItemInsert): the trigger that counts each new row, and the
// counts of all the rows whose key lies past afterKey.
QString kindCountsInsertTrigger(const ItemKind& kind);
void addKindCountsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey);

} // namespace cangshu
