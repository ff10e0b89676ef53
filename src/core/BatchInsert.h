#pragma once
#include "Database.h"

#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>

namespace cangshu {

class SqliteStatement;

// Rows for one table written many at a time: on a server one multi-row INSERT per few hundred
// rows instead of a statement (and a round trip) per row; on SQLite a row's statement run
// natively for each. Statements of the same shape are prepared once and reused (on a server
// the connection keeps them, and prepares them again after it was opened anew).
class BatchInsert {
public:
    BatchInsert(const Database& db, const QString& table);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // Queues a row. Rows of one statement share their columns, so a row with other columns
    // first writes the rows queued before it; so does a row that would make the statement
    // bind more values than both engines take.
    void add(const QStringList& columns, const QVariantList& values);
    // Writes what is queued; throws DatabaseError, and then nothing queued stays queued.
    void flush();
    // Forgets what is queued.
    void clear();

private:
    QString insertSql(int rows) const;
    void flushSqlite(const QVariantList& values, int rows);

    const Database& m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values; // row after row
    int m_rows = 0;
    std::map<QString, std::shared_ptr<SqliteStatement>> m_native;
};

} // namespace cangshu
