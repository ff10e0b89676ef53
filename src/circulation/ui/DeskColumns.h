#pragma once
#include "DeskList.h"
#include "circulation/LendingDesk.h"
#include "circulation/RenewalDesk.h"
#include "circulation/ReturnDesk.h"

namespace cangshu {

// The lists of the lending, renewal and return desks of one item kind.
DeskColumns<PendingLoan> lendColumns(const ItemKind& kind);
DeskColumns<RenewalLine> renewColumns(const ItemKind& kind);
DeskColumns<ReturnLine> returnColumns(const ItemKind& kind);

} // namespace cangshu
