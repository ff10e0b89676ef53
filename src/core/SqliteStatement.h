#pragma once
#include "Database.h"

#include <QByteArray>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace cangshu {

// One statement prepared on a SQLite connection through SQLite's own interface and run again
// and again, for bulk writes (an import's rows, the text index's entries): QtSql looks every
// value up by a placeholder name it makes for it, which costs as much as SQLite's own work.
// Values are bound as QtSql binds them, so that what is stored is the same either way.
class SqliteStatement {
public:
    // Throws DatabaseError when the connection is no SQLite one or the SQL does not prepare.
    SqliteStatement(const Database& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values from the first placeholder on and runs the statement to its end;
    // throws DatabaseError when SQLite refuses it.
    void run(const QVariant* values, qsizetype count);
    void run(const QVariantList& values) { run(values.constData(), values.size()); }
    // The same with values already in UTF-8 (kept by the caller until run returns).
    void runUtf8(qint64 first, const QList<QByteArray>& texts);

    // The connection underneath a Database; throws DatabaseError for a server.
    static sqlite3* connectionOf(const Database& db);

private:
    void bind(int index, const QVariant& value);
    void step();
    [[noreturn]] void fail();

    sqlite3* m_conn = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QByteArray m_sql;
    QList<QString> m_kept; // texts made for this run's values
};

} // namespace cangshu
