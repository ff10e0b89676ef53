#pragma once
#include "RecordEditSession.h"

namespace cangshu {

// The record-edit session of the periodical editor: rows of the periodicals, the cover kept as a
// file in bookpic.
class PeriodicalEditSession : public RecordEditSession {
public:
    // Copying an existing periodical takes its descriptive columns and copies, never its
    // number; "复制上本信息" carries the description on to the next one (the kind's
    // record rules).
    PeriodicalEditSession(Database& db, bool oneToOne, QString kindCondition = {});
};

} // namespace cangshu
