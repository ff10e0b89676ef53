#pragma once
#include "Database.h"

namespace cangshu {

// The text itself was refused before anything ran (not one read-only SELECT, a table, column
// or function it may not use, a syntax error): the operator's input is at fault. A statement
// that was accepted but failed while running throws a plain DatabaseError.
class OperatorSqlRefused : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// How long SQL typed by an operator may run, planning and reading its rows included.
inline constexpr int kOperatorSqlMilliseconds = 30000;
// How much its rows may take (beyond a share in memory, they wait in a temporary file).
inline constexpr qint64 kMaxOperatorSqlResultBytes = qint64(2) << 30;

// The one path by which SQL typed by an operator (conditions, saved conditions, --sql)
// reaches the engine. The text must be a single read-only SELECT; the engine itself proves it
// (PostgreSQL's extended protocol, SQLite's prepare with an empty tail and an authorizer),
// it may read only the library's own tables, never the operators' passwords, and call only
// pure functions, within the time limit. On PostgreSQL it runs under a login of its own (see
// ServerRole.h) that the server lets read only those tables, in a read-only transaction, so
// it sees what is committed and never touches the caller's transaction; the server's plan is
// checked before it runs. The rows come back whole in a scrollable query, within
// kMaxOperatorSqlResultBytes; throws DatabaseError with a message for the operator when
// refused or failed.
QSqlQuery runOperatorSql(const Database& db, const QString& sql, const QVariantList& params = {},
                         int timeLimitMs = kOperatorSqlMilliseconds);

} // namespace cangshu
