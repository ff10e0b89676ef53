/*
 * Loads rows into one table through libpq's COPY FROM STDIN. The constructor starts the copy, row
 * appends lines to a buffer that is sent in chunks of about a mebibyte, and finish sends the rest,
 * ends the copy and reports the server's first error. m_open records whether the copy still needs
 * ending, so the destructor aborts only a copy that was started and not finished.
 */
#include "PostgresCopy.h"
#include "SqlNames.h"

#include "PostgresNative.h"

namespace cangshu {

namespace {

QString errorText(PGconn* conn, PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
}

// The results of the statement, to the last; the first error's text, if any.
QString drain(PGconn* conn) {
    QString error;
    // Reads results until libpq returns null, so the connection is ready for its next statement.
    // PGRES_COPY_IN is not counted as an error here.
    while (PGresult* r = PQgetResult(conn)) {
        const auto s = PQresultStatus(r);
        if (error.isEmpty() && s != PGRES_COMMAND_OK && s != PGRES_COPY_IN)
            error = errorText(conn, r);
        PQclear(r);
    }
    return error;
}

} // namespace

PostgresCopyIn::PostgresCopyIn(const Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(table) {
    PGconn* conn = postgresConnection(db);
    if (!conn)
        throw DatabaseError(QStringLiteral("no PostgreSQL connection"), table);
    QStringList names;
    for (const QString& c : columns)
        names << quotedIdentifier(c);
    const QString sql =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedIdentifier(table), names.join(u", "));
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    const QString error = ok ? QString() : errorText(conn, r);
    PQclear(r);
    if (!ok) {
        drain(conn);
        throw DatabaseError(error, sql);
    }
    m_open = true;
}

PostgresCopyIn::~PostgresCopyIn() {
    if (!m_open)
        return;
    PGconn* conn = postgresConnection(m_db);
    PQputCopyEnd(conn, "abandoned");
    drain(conn);
}

void PostgresCopyIn::flush() {
    PGconn* conn = postgresConnection(m_db);
    if (!m_buffer.isEmpty() && PQputCopyData(conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), m_table);
    m_buffer.clear();
}

void PostgresCopyIn::row(const QByteArray& line) {
    m_buffer.append(line);
    m_buffer.append('\n');
    // 1 << 20 is 1,048,576 bytes. Past that size the buffer is sent, which keeps memory bounded
    // during large loads.
    if (m_buffer.size() >= (1 << 20))
        flush();
}

void PostgresCopyIn::finish() {
    flush();
    // Cleared before ending the copy, so a throw below cannot make the destructor end it a second
    // time.
    m_open = false;
    PGconn* conn = postgresConnection(m_db);
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), m_table);
    const QString error = drain(conn);
    if (!error.isEmpty())
        throw DatabaseError(error, m_table);
}

} // namespace cangshu
