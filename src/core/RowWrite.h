#pragma once
#include "Database.h"

#include <QVariantMap>

namespace cangshu {

// The refusal when a record changed at another workstation since the editor read it.
inline const QString kChangedMeanwhile = QStringLiteral("此记录已被其他操作员修改，请重新打开！");

// Takes the row's write lock for the rest of the transaction (a no-op update, so that it
// works alike on both engines); false when the row is gone. Counting or checking what
// depends on the row after this sees no change by another workstation until the commit.
bool lockRow(const Database& db, const QString& table, const QString& keyColumn,
             const QVariant& key);

// Whether two values of one column are the same for an editor: blank and null agree,
// numbers compare by value ("12.50" and 12.5), dates by day, yes/no by truth.
bool sameValue(const QVariant& a, const QVariant& b);

// The columns of `edited` whose value differs from what was read.
QStringList changedColumns(const QVariantMap& read, const QVariantMap& edited);

enum class RowUpdate { Done, Gone, ChangedMeanwhile };

// Writes `changes` (column -> value to bind) into the row, inside the caller's transaction,
// after locking it and checking that none of those columns differs from `read` now; nothing
// else of the row is touched, so what another workstation did to other columns stays.
RowUpdate updateChangedColumns(const Database& db, const QString& table, const QString& keyColumn,
                               const QVariant& key, const QVariantMap& read,
                               const QVariantMap& changes);

} // namespace cangshu
