#pragma once
#include <QString>

namespace cangshu {

// Why an operation was refused, for a window or a command that reacts to more than the
// message: they decide by the reason, never by the text, which is the system's words and may
// differ from one item kind to another.
enum class Reason {
    None,
    LimitReached,  // the reader holds as many items as allowed
    NothingOnLoan, // the reader has no open loan of the kind
    NotOnLoan,     // the item is not lent
    NotFound,
    Unavailable,   // not on the shelf, reserved for another reader, or no copy left
    AlreadyListed, // already on the desk's list
    EmptyField,
    Gone,              // another desk changed the row meanwhile
    BadValue,          // a field holds what it cannot: not a number, out of range
    Duplicate,         // the number or name is taken
    NeedsConfirmation, // ask the operator (the message) and call again confirmed
    NothingToDo,       // no rows to print or export
    BadFile,           // a file that cannot be read or is not what it should be
    WriteFailed,       // the file or folder could not be written
    Cancelled,         // the operator stopped it; nothing was stored
    DatabaseFailed,    // the database refused the work
};

// What an operation tells its window (or the command line): done or refused, the message
// to show (the system's own words), which field wants the focus afterwards and, for a
// refusal, why. An operation that hands back more (rows written, pages printed) returns a
// type derived from this one.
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
    // Turns this (a derived outcome with what it hands back) into a refusal.
    void refuse(const QString& why, Reason because, const QString& field = {}) {
        ok = false;
        message = why;
        reason = because;
        focus = field;
    }
};

} // namespace cangshu
