#include "PostgresNative.h"

#include <QSqlDriver>

namespace cangshu {

PGconn* postgresConnection(const Database& db) {
    if (!db.isPostgres())
        return nullptr;
    const QVariant native = db.handle().driver()->handle();
    if (qstrcmp(native.typeName(), "PGconn*") != 0 && qstrcmp(native.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(native.constData());
}

} // namespace cangshu
