#pragma once
#include "ItemKind.h"
#include "ListQuery.h"

#include <QStringList>

namespace cangshu {

// The open loans (or the returns) of a kind joined with the item and the reader, each field
// taken from the table that holds it: the loan's dates, amounts and operator from the loan
// table, 读者… from 读者资料, the rest from the item; of one item (by its key) or of one
// reader (by the number).
ListQuery loansOfItem(const ItemKind& kind, bool returned, const QStringList& fields,
                      const QVariant& itemKey);
ListQuery loansOfReader(const ItemKind& kind, bool returned, const QStringList& fields,
                        const QString& readerNumber);

} // namespace cangshu
