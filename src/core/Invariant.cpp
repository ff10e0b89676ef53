/*
 * Reports a failed invariant with its condition and source location: logged as critical and
 * execution continues, or fatal once stopOnBroken was called or CANGSHU_CHECKS is set.
 */
#include "Invariant.h"

#include <QtGlobal>
#include <atomic>

namespace cangshu::invariant {

namespace {
// Atomic, so stopOnBroken and broken may run on different threads; once set, it is never cleared.
std::atomic<bool> s_stop{false};
}

void stopOnBroken() {
    s_stop = true;
}

void broken(const char* condition, const char* file, int line) {
    if (s_stop || qEnvironmentVariableIsSet("CANGSHU_CHECKS"))
        qFatal("invariant failed: %s (%s:%d)", condition, file, line);
    qCritical("invariant failed: %s (%s:%d)", condition, file, line);
}

} // namespace cangshu::invariant
