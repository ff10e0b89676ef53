#pragma once
#include "Database.h"

#include <optional>

namespace cangshu {

// A larger page cache for one SQLite connection while a long transaction writes (an import):
// with SQLite's default of 2 MB the transaction's pages spill to the file half-way and are
// written again and again. The connection's own size comes back at the end. Nothing on a
// server, whose cache is its own.
class SqliteCacheSize {
public:
    SqliteCacheSize(const Database& db, int megabytes);
    ~SqliteCacheSize();
    SqliteCacheSize(const SqliteCacheSize&) = delete;
    SqliteCacheSize& operator=(const SqliteCacheSize&) = delete;

private:
    const Database& m_db;
    std::optional<int> m_before; // PRAGMA cache_size as it was
};

} // namespace cangshu
