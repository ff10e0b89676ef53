#include "ActionGuard.h"

#include "Messages.h"

#include <QApplication>

namespace cangshu {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

bool guarded(QWidget* window, const std::function<void()>& action, Busy busy) {
    try {
        // Inside the try: unwinding restores the cursor before the message shows.
        std::optional<WaitCursor> wait;
        if (busy == Busy::Wait)
            wait.emplace();
        action();
        return true;
    } catch (const DatabaseError& e) {
        showError(window, e.message());
        return false;
    }
}

} // namespace cangshu
