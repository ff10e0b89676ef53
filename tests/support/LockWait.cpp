/*
 * Detects that one connection is blocked on a lock that another connection holds. On SQLite a busy
 * handler raises the shared m_busy flag, and on PostgreSQL the holder's thread polls pg_locks for
 * the waiter's server process. watch() must run on the waiting connection before
 * waitUntilWaiting() can report anything.
 */
#include "LockWait.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace cangshu::test {

namespace {

// As long as the 5 s busy timeout that Database sets on its SQLite connections.
constexpr int kBusyStepMs = 5;
constexpr int kBusySteps = 1000;

int noteBusy(void* seen, int calls) {
    static_cast<std::atomic<bool>*>(seen)->store(true);
    // SQLite counts calls from zero, so the wait gives up after 1000 sleeps, and returning 0 makes
    // the statement fail as busy.
    if (calls >= kBusySteps)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMs));
    return 1;
}

} // namespace

void LockWaitWatch::watch(Database& waiter) {
    if (waiter.isPostgres()) {
        m_pid = waiter.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
        return;
    }
    const QVariant native = waiter.handle().driver()->handle();
    if (qstrcmp(native.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("no SQLite connection"), {});
    // Setting a busy handler replaces the connection's busy timeout, so noteBusy does the waiting
    // itself.
    sqlite3_busy_handler(*static_cast<sqlite3* const*>(native.constData()), noteBusy, &m_busy);
}

bool LockWaitWatch::waitUntilWaiting(const Database& observer,
                                     const std::atomic<bool>& ended) const {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && !ended) {
        if (m_busy)
            return true;
        if (m_pid != 0 &&
            observer.scalar(QStringLiteral("select count(*) from pg_locks where pid=? and "
                                           "not granted"),
                            {m_pid.load()})
                    .toInt() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, in case the flag rose just as `ended` turned true.
    return m_busy;
}

} // namespace cangshu::test
