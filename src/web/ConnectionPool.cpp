/*
 * Runs httplib's requests on a fixed set of worker threads that take tasks from one queue in
 * arrival order. Each worker records the source database in a thread-local on start, and current()
 * clones a connection from it on first use and keeps it for later tasks on that thread. shutdown()
 * lets the workers finish every queued task before they close their connections and exit.
 */
#include "ConnectionPool.h"

namespace cangshu::web {

namespace {
// Set only inside work(), so current() can tell a pool thread from any other.
thread_local const Database* tl_source = nullptr;
thread_local std::unique_ptr<Database> tl_connection;
} // namespace

ConnectionPool::ConnectionPool(const Database& source, size_t threads) : m_source(source) {
    // A thread count of 0 still starts one worker.
    for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i)
        m_threads.emplace_back([this] { work(); });
}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    // Notified after the lock is released, waking one idle worker.
    m_wake.notify_one();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void ConnectionPool::work() {
    tl_source = &m_source;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            // Once stopping is set, the queue still drains; a worker leaves only when it finds the
            // queue empty.
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                break; // stopping, and nothing left to serve
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
    // The connection is closed on the thread that opened it.
    tl_connection.reset();
    tl_source = nullptr;
}

// The first call on a thread clones the source; later calls return the same connection until
// drop() resets it.
Database& ConnectionPool::current() {
    if (!tl_connection) {
        if (!tl_source)
            throw DatabaseError(QStringLiteral("not a server thread"), {});
        QString error;
        tl_connection = tl_source->clone(&error);
        if (!tl_connection)
            throw DatabaseError(error, {});
        // A reader's page never waits long: a statement gives up after ten seconds.
        if (tl_connection->isPostgres())
            tl_connection->keepSessionSetting(QStringLiteral("SET statement_timeout = '10s'"));
    }
    return *tl_connection;
}

// The next current() on this thread opens a fresh clone.
void ConnectionPool::drop() {
    tl_connection.reset();
}

} // namespace cangshu::web
