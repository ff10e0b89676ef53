/*
 * Binds the shared record-edit session to the periodicals kind and to the record rules that kind
 * carries.
 */
#include "PeriodicalEditSession.h"

namespace cangshu {

using namespace Qt::StringLiterals;

PeriodicalEditSession::PeriodicalEditSession(Database& db, bool oneToOne, QString kindCondition)
    : RecordEditSession(db, ItemKind::periodicals(), ItemKind::periodicals().recordRules, oneToOne,
                        std::move(kindCondition)) {}

} // namespace cangshu
