#pragma once
#include "Database.h"

#include <QByteArray>
#include <QStringList>

namespace cangshu {

// Rows into one table of a PostgreSQL database in COPY's text format, on the connection and
// inside the transaction of the caller: values only, read by the columns' own types, so
// nothing in them is ever run. A copy left unfinished is ended with an error, which fails the
// transaction.
class PostgresCopyIn {
public:
    // Throws DatabaseError when the copy cannot start (a table or column missing).
    PostgresCopyIn(const Database& db, const QString& table, const QStringList& columns);
    ~PostgresCopyIn();
    PostgresCopyIn(const PostgresCopyIn&) = delete;
    PostgresCopyIn& operator=(const PostgresCopyIn&) = delete;

    // One row: the fields of the columns, tab-separated, without the line's end.
    void row(const QByteArray& line);
    // Ends the copy; throws DatabaseError with the server's reason when a row was refused.
    void finish();

private:
    const Database& m_db;
    QString m_table;
    bool m_open = false;
    QByteArray m_buffer;
    void flush();
};

} // namespace cangshu
