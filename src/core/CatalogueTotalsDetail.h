#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <QStringList>

// What the catalogue's counters and the class counters build their triggers from.
namespace cangshu::totals {

// Text as an SQL string literal.
QString literal(QString text);
// Columns whose changes never touch a count of kinds worth remembering: the desks' and the
// marks'.
QStringList volatileColumns(const ItemKind& kind);
bool containsName(const QStringList& list, const QString& name);
// The item table's columns whose changes count as changes of the catalogue's description.
QStringList describingColumns(const Database& db, const ItemKind& kind);
// One row's counters ("NEW"/"OLD"): rows, copies, value, on the shelf, lent, remaining, lent
// copies and last `changed`, whether the description changed.
QStringList rowCounters(const ItemKind& kind, const QString& row, const QString& changed);
// The update trigger's columns and WHEN: a counter's column or a describing one changed.
QString updateEvent(const Database& db, const ItemKind& kind);

} // namespace cangshu::totals
