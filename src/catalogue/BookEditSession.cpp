/*
 * Sets up the book editor's session on the books kind and that kind's record rules, passing the
 * other arguments through.
 */
#include "BookEditSession.h"

namespace cangshu {

BookEditSession::BookEditSession(Database& db, bool oneToOne, QString kindCondition)
    : RecordEditSession(db, ItemKind::books(), ItemKind::books().recordRules, oneToOne,
                        std::move(kindCondition)) {}

} // namespace cangshu
