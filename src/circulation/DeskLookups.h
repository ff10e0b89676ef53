#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/ListQuery.h"
#include "core/Outcome.h"

#include <QStringList>
#include <optional>

namespace cangshu {

// Every reader name, in name order, for the desks' name choice.
QStringList readerNames(const Database& db);

// The number of the first reader with exactly this name.
std::optional<QString> readerNumberByName(const Database& db, const QString& name);

// The items of the kind a reader holds, in loan date order: the columns ("b.[书籍名称]",
// b the item, r the reader, l the loan) of the loans joined with the item and the reader.
ListQuery heldLoans(const ItemKind& kind, const QString& columns, const QString& readerNumber);

// Deletes one row of the deposit journal (读者充押金) by its 序号; the reader's balance
// stays as it is. Refused when the row is already gone.
Outcome deleteDepositEntry(Database& db, qint64 key);

} // namespace cangshu
