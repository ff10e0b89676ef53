#pragma once
#include "core/Database.h"

#include <httplib.h>

namespace cangshu::web {

// The server's threads. Each opens its own connection to the library database (a clone of
// the one the server was started with) the first time it needs one and keeps it; a
// connection that failed is dropped and opened anew for the next request.
class ConnectionPool : public httplib::TaskQueue {
public:
    // `source` must outlive the pool.
    ConnectionPool(const Database& source, size_t threads);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

    // The calling pool thread's connection; throws DatabaseError when it cannot be opened.
    static Database& current();
    // Forgets the calling thread's connection (after a failure that may have broken it).
    static void drop();

private:
    void work();

    const Database& m_source;
    std::vector<std::thread> m_threads;
    std::list<std::function<void()>> m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace cangshu::web
