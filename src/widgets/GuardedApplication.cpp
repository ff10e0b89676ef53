/*
 * Wraps every event delivery so that a std::bad_alloc thrown by a handler shows the out-of-memory
 * message, and delivery reports the event as unhandled.
 */
#include "GuardedApplication.h"

#include "Messages.h"
#include "core/OutOfMemory.h"

#include <new>

namespace cangshu {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        showError(activeWindow(), outOfMemoryMessage());
        return false;
    }
}

} // namespace cangshu
