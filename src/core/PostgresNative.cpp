#include "PostgresNative.h"

#include <QSqlDriver>
#include <poll.h>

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

// The server speaks unasked only to say that it ends the session (nothing here listens for
// notifications), then closes the socket; the client library notices either only once it reads.
bool endedWhileIdle(PGconn* conn) {
    // What is left of the statement before (rows read one at a time and not to the end) is
    // read and dropped, as the next statement would do anyway: it is no goodbye.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    pollfd waiting{PQsocket(conn), POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

} // namespace cangshu
