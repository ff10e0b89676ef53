#pragma once
#include "core/Database.h"

#include <atomic>

namespace cangshu::test {

// Sees one workstation's connection wait for a lock that another connection holds, so that a
// race test lets the holder go on only once the other side is really blocked, however slowly
// the machine runs it. The waiting side calls watch() on its own thread right after opening
// its connection; the holder then calls waitUntilWaiting().
class LockWaitWatch {
public:
    // SQLite: a busy handler on the connection that notes its first call, then waits as the
    // connection's busy timeout would. PostgreSQL: the connection's server process, whose
    // ungranted locks the holder reads from pg_locks.
    void watch(Database& waiter);
    // True once the watched connection waits for a lock; false when `ended` turns true first
    // (the other side finished without waiting), or after half a minute of neither.
    bool waitUntilWaiting(const Database& observer, const std::atomic<bool>& ended) const;

private:
    std::atomic<bool> m_busy{false};
    std::atomic<qint64> m_pid{0};
};

} // namespace cangshu::test
