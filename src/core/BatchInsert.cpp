#include "BatchInsert.h"

#include <QSqlError>

namespace cangshu {

namespace {

// Below PostgreSQL's 65535 bound values: a server's round trip is worth saving.
constexpr int kMaxValues = 30000;
// SQLite runs in the process: a statement there saves no trip, while QtSql binds its values
// by name, and SQLite looks a name up along all of them (once to prepare, once for every
// run), so that a statement's cost grows with the square of its values.
constexpr int kMaxSqliteValues = 400;
// More rows per statement save little and make a failed batch costlier to sort out.
constexpr int kMaxRows = 500;

} // namespace

BatchInsert::BatchInsert(const Database& db, const QString& table) : m_db(db), m_table(table) {}

BatchInsert::~BatchInsert() {
    m_prepared.clear();
}

void BatchInsert::add(const QStringList& columns, const QVariantList& values) {
    const int maxValues = m_db.isPostgres() ? kMaxValues : kMaxSqliteValues;
    if (m_rows > 0 &&
        (columns != m_columns || (m_rows + 1) * columns.size() > maxValues || m_rows >= kMaxRows))
        flush();
    if (m_rows == 0)
        m_columns = columns;
    m_values += values;
    ++m_rows;
}

QSqlQuery& BatchInsert::statement(int rows) {
    QStringList bracketed;
    for (const QString& c : std::as_const(m_columns))
        bracketed << u'[' + c + u']';
    const QString row = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
    const QString sql = QStringLiteral("insert into [%1] (%2) values %3")
                            .arg(m_table, bracketed.join(u','), QStringList(rows, row).join(u','));
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery q(m_db.handle());
        if (!q.prepare(m_db.dialect().rewrite(sql))) {
            const QSqlError e = q.lastError();
            throw DatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(), sql);
        }
        it = m_prepared.insert(sql, q);
    }
    return *it;
}

void BatchInsert::flush() {
    if (m_rows == 0)
        return;
    const QVariantList values = std::move(m_values);
    const int rows = m_rows;
    clear();
    QSqlQuery& q = statement(rows);
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        throw DatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(),
                            q.lastQuery());
    }
}

void BatchInsert::clear() {
    m_values.clear();
    m_rows = 0;
}

} // namespace cangshu
