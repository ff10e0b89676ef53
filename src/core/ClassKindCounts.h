#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <QHash>
#include <optional>

namespace cangshu {

// The number of kinds of each top-level class, kept as the catalogue changes the way
// KindCounts keeps the whole catalogue's, so that the statistics of the classes read a few rows
// instead of grouping every book of every class.
//
// A row belongs to every top-level class (a row of the kind's class scheme with 父号=0) whose
// number begins its class number; where two top-level numbers begin one another, its kind
// counts in both. So the counts are kept per (top-level class number, kind key):
// 分类种类计数 holds the number of rows of each. 分类种类合计 has a row for each top-level class
// the counts were made for, with the kind columns and the class's number of kinds as of the
// lines folded into it; a kind coming into being or going out in a class adds a line of +1 or
// -1 to 分类种类合计变动 (only ever added, so that cataloguers never wait on one row). Triggers
// of built-in SQL, generated from the kind columns and the lengths of the class numbers, take
// the classes from 分类种类合计 and keep the counts on both engines; a loan or a return changes
// no kind column and no class, so desks never touch them. When the scheme's top level or the
// kind columns are no longer what they were made for, they serve nothing until a connection
// that may change the schema makes them again. Made again from the item table, never restored.

// Whether the kind's numbers of kinds per class are kept.
bool keepsClassKindCounts(const ItemKind& kind);

// The number of kinds of each of these top-level classes under these kind columns, by class
// number. When made for other classes or columns and these columns are the stored 种类条件, a
// connection that may change the schema makes them again first (outside a transaction; in one,
// over the whole table). None when they cannot serve: not kept, made for other classes or
// columns, columns the desks change, or inside the caller's transaction.
std::optional<QHash<QString, qint64>> keptClassKinds(const Database& db, const ItemKind& kind,
                                                     const QStringList& kindColumns,
                                                     const QStringList& codes);

// Makes the tables where missing and the counts and triggers afresh for the stored 种类条件 and
// the schemes' top levels now. Returns the tables made now.
QStringList ensureClassKindCounts(Database& db);
// Makes the counts and triggers of one kind afresh for these columns and its scheme's top level
// now (none kept when the columns include one the desks change).
void remakeClassKindCounts(Database& db, const ItemKind& kind, const QStringList& kindColumns);
// Takes the triggers away and forgets the counts, for a generator that adds many rows and
// makes them again after.
void dropClassKindCountTriggers(Database& db);
void dropClassKindCounts(Database& db);
bool isClassKindCountsTable(const QString& table);

// SQLite, for a bulk insert (BulkItemInsert): the trigger that counts each new row, and the
// counts of all the rows whose key lies past afterKey.
QString classKindCountsInsertTrigger(const ItemKind& kind);
void addClassKindCountsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey);

} // namespace cangshu
