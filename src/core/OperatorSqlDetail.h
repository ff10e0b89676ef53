#pragma once
// Shared by the two engines' halves of runOperatorSql.
#include "Database.h"
#include "OperatorSql.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QSqlResult>
#include <QTemporaryFile>
#include <memory>

namespace cangshu::operator_sql {

// The rows of a statement as they arrive: the first ones in memory, the rest written to a
// temporary file, so that a large result costs disk rather than memory, and no more than
// kMaxOperatorSqlResultBytes of either. Read back in any order, fastest forwards.
class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(RowStore&&) noexcept;
    RowStore& operator=(RowStore&&) noexcept;

    // Throws DatabaseError (the result-size message) past the limit.
    void append(QList<QVariant> row);
    qsizetype size() const { return m_memory.size() + m_spilled; }
    // Row i (0 <= i < size()); an empty list when the file cannot be read back.
    QList<QVariant> at(qsizetype i);

    // Rows held in memory before the rest goes to the file, and the most the rows may take in
    // all (the tests make them small).
    static qint64 memoryBytes;
    static qint64 maxBytes;

private:
    struct File;
    QList<QList<QVariant>> m_memory;
    qint64 m_memoryBytes = 0;
    std::unique_ptr<File> m_file;
    qsizetype m_spilled = 0;
};

// Rows read whole by the engine's own client library, served to QSqlQuery.
struct Rows {
    QSqlRecord record;
    RowStore values;
};
QSqlQuery toQuery(const Database& db, Rows rows);

// What the text may touch: the library's tables but the operators' ones, no password column,
// a fixed list of pure functions.
struct Rules {
    QSet<QString> tables; // lower case
    QString schema;       // PostgreSQL: where they are
    bool tableAllowed(const QString& table) const;
    static bool isPasswordColumn(const QString& column);
    static bool functionAllowed(const QString& name);
};
Rules rulesFor(const Database& db);

QString notOneSelectMessage();
QString tableRefusedMessage(const QString& table);
QString passwordRefusedMessage();
QString functionRefusedMessage(const QString& function);
QString timeLimitMessage(int milliseconds);
QString resultTooBigMessage();

Rows runSqlite(const Database& db, const QString& sql, const QVariantList& params,
               const Rules& rules, int timeLimitMs);
Rows runPostgres(const Database& db, const QString& sql, const QVariantList& params,
                 const Rules& rules, int timeLimitMs);

} // namespace cangshu::operator_sql
