#pragma once
#include "core/ItemKind.h"
#include "listtools/PickListSpec.h"

#include <optional>

namespace cangshu {

// The pick list of a kind's items ("选择书籍" over 书籍资料, the first 1000 rows until a
// search); a choice returns the number. None for a kind without one.
std::optional<PickListSpec> itemPickList(const ItemKind& kind);

// The columns of the chooser among several found items of a kind: those of its pick list
// without the status column.
QList<ListColumn> itemChooserColumns(const ItemKind& kind);

} // namespace cangshu
