#pragma once
#include "ItemKind.h"

#include <QStringList>

namespace cangshu {

// The open loans (or the returns) of a kind joined with the item and the reader, each field
// taken from the table that holds it: the loan's dates, amounts and operator from the loan
// table, 读者… from 读者资料, the rest from the item. One value is bound: the item's key
// (ofItem) or the reader's number (ofReader).
QString loansOfItem(const ItemKind& kind, bool returned, const QStringList& fields);
QString loansOfReader(const ItemKind& kind, bool returned, const QStringList& fields);

} // namespace cangshu
