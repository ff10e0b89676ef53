#include "BatchInsert.h"
#include "SqliteStatement.h"

namespace cangshu {

namespace {

// Below PostgreSQL's 65535 bound values: a server's round trip is worth saving.
constexpr int kMaxValues = 30000;
// More rows per statement save little and make a failed batch costlier to sort out.
constexpr int kMaxRows = 500;

} // namespace

BatchInsert::BatchInsert(const Database& db, const QString& table) : m_db(db), m_table(table) {}

BatchInsert::~BatchInsert() = default;

void BatchInsert::add(const QStringList& columns, const QVariantList& values) {
    if (m_rows > 0 &&
        (columns != m_columns || (m_rows + 1) * columns.size() > kMaxValues || m_rows >= kMaxRows))
        flush();
    if (m_rows == 0)
        m_columns = columns;
    m_values += values;
    ++m_rows;
}

QString BatchInsert::insertSql(int rows) const {
    QStringList bracketed;
    for (const QString& c : std::as_const(m_columns))
        bracketed << u'[' + c + u']';
    const QString row = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("insert into [%1] (%2) values %3")
        .arg(m_table, bracketed.join(u','), QStringList(rows, row).join(u','));
}

void BatchInsert::flush() {
    if (m_rows == 0)
        return;
    const QVariantList values = std::move(m_values);
    const int rows = m_rows;
    clear();
    if (!m_db.isPostgres()) {
        flushSqlite(values, rows);
        return;
    }
    // The connection keeps the statement prepared for the next batch of this many rows.
    m_db.execute(insertSql(rows), values);
}

// SQLite runs in the process: a statement of many rows saves no trip there. One row's statement,
// prepared once through SQLite's own interface, is run for each, under a savepoint so that the
// rows go in all together or not at all, as one statement's would.
void BatchInsert::flushSqlite(const QVariantList& values, int rows) {
    const QString sql = insertSql(1);
    auto it = m_native.find(sql);
    if (it == m_native.end())
        it = m_native.emplace(sql, std::make_shared<SqliteStatement>(m_db, sql)).first;
    SqliteStatement& statement = *it->second;
    const qsizetype width = values.size() / rows;
    m_db.execute(QStringLiteral("savepoint batch_insert"));
    try {
        for (qsizetype at = 0; at < values.size(); at += width)
            statement.run(values.constData() + at, width);
    } catch (const DatabaseError&) {
        m_db.tryExecute(QStringLiteral("rollback to savepoint batch_insert"));
        m_db.tryExecute(QStringLiteral("release savepoint batch_insert"));
        throw;
    }
    m_db.execute(QStringLiteral("release savepoint batch_insert"));
}

void BatchInsert::clear() {
    m_values.clear();
    m_rows = 0;
}

} // namespace cangshu
