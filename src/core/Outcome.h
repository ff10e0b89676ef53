#pragma once
#include <QString>

namespace cangshu {

// Why an operation was refused, for a window that reacts to more than the message; the
// message itself is the system's words and may differ from one item kind to another.
enum class Reason {
    None,
    LimitReached,  // the reader holds as many items as allowed
    NothingOnLoan, // the reader has no open loan of the kind
    NotOnLoan,     // the item is not lent
    NotFound,
    Unavailable,   // not on the shelf, reserved for another reader, or no copy left
    AlreadyListed, // already on the desk's list
    EmptyField,
    Gone, // another desk changed the row meanwhile
};

// What an operation tells its window (or the command line): done or refused, the message
// to show (the system's own words), which field wants the focus afterwards and, for a
// refusal, why.
struct Outcome {
    bool ok = true;
    QString message;
    QString focus; // a field name of the window that asked, empty when none
    Reason reason = Reason::None;

    static Outcome done(const QString& message = {}, const QString& focus = {}) {
        return {true, message, focus, Reason::None};
    }
    static Outcome refused(const QString& message, const QString& focus = {},
                           Reason reason = Reason::None) {
        return {false, message, focus, reason};
    }
};

} // namespace cangshu
