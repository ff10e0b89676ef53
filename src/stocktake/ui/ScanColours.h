#pragma once
#include "stocktake/StocktakeScan.h"

#include <QColor>

namespace cangshu {

// The colour a scan's outcome is shown in, the same in the scan list and in the lists of
// stored scans: green counted, orange lent, yellow misplaced, red unknown, grey repeated.
inline QColor scanColour(ScanOutcome outcome) {
    switch (outcome) {
    case ScanOutcome::Counted:
        return {198, 239, 206};
    case ScanOutcome::LentCounted:
        return {255, 214, 153};
    case ScanOutcome::Misplaced:
        return {255, 242, 153};
    case ScanOutcome::Unknown:
        return {255, 180, 180};
    case ScanOutcome::Repeated:
        break;
    }
    return {222, 222, 222};
}

} // namespace cangshu
