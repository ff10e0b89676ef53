#pragma once
// The libpq connection under a QtSql PostgreSQL connection, for what QtSql cannot do
// (operator SQL's protocol, COPY, password hashing). Only core includes this.
#include "Database.h"

#include <libpq-fe.h>

namespace cangshu {

// Null when the database is not on PostgreSQL or not open.
PGconn* postgresConnection(const Database& db);
PGconn* postgresConnection(const QSqlDatabase& handle);

} // namespace cangshu
