#include "PostgresNative.h"

#include <QSqlDriver>

namespace cangshu {

PGconn* postgresConnection(const Database& db) {
    return db.isPostgres() ? postgresConnection(db.handle()) : nullptr;
}

PGconn* postgresConnection(const QSqlDatabase& handle) {
    if (!handle.driver())
        return nullptr;
    const QVariant native = handle.driver()->handle();
    if (qstrcmp(native.typeName(), "PGconn*") != 0 && qstrcmp(native.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(native.constData());
}

} // namespace cangshu
