#pragma once
#include "core/ItemKind.h"
#include "readers/LoanRules.h"
#include "readers/ReaderLookup.h"

namespace cangshu {

// A reader as a desk of one item kind takes them in: vetted, with the kind's loan rules of
// the reader's type and the count of the kind's items the reader holds.
struct DeskReader {
    ReaderCheck check;
    LoanRules rules; // of a reader who passed
    int onLoan = 0;  // of a reader who passed
};

// The desk's reader lookup (vetReader's checks in its order) with the rules and the loans
// read by the same statement: one round trip where three went before.
DeskReader vetDeskReader(const Database& db, const ItemKind& kind, const QString& numberText,
                         ExpiryRule expiry);

} // namespace cangshu
