#pragma once
// The libpq connection under a QtSql PostgreSQL connection, for what QtSql cannot do
// (operator SQL's protocol, COPY, password hashing). Only core includes this.
#include "Database.h"

#include <libpq-fe.h>

namespace cangshu {

// Null when the database is not on PostgreSQL or not open.
PGconn* postgresConnection(const Database& db);
PGconn* postgresConnection(const QSqlDatabase& handle);

// Whether the server ended this connection's session while it stood idle (the server
// restarted, or an administrator or the idle timeout ended it). Rows of the statement before
// that were left unread are read and dropped first.
bool endedWhileIdle(PGconn* conn);

} // namespace cangshu
