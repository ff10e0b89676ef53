/*
 * Raises a SQLite connection's page cache while the object lives and restores the earlier size on
 * destruction; server connections are left untouched.
 */
#include "SqliteCache.h"

namespace cangshu {

SqliteCacheSize::SqliteCacheSize(const Database& db, int megabytes) : m_db(db) {
    if (db.isPostgres())
        return;
    // Read first so the destructor can restore it; 64 megabytes then becomes cache_size=-65536.
    m_before = db.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
    // A negative size counts kibibytes.
    db.tryExecute(QStringLiteral("PRAGMA cache_size=%1").arg(-1024 * megabytes));
}

SqliteCacheSize::~SqliteCacheSize() {
    if (m_before)
        m_db.tryExecute(QStringLiteral("PRAGMA cache_size=%1").arg(*m_before));
}

} // namespace cangshu
