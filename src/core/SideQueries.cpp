#include "SideQueries.h"

namespace cangshu {

namespace {

QList<QList<QSqlRecord>> readAll(const Database& db, const QList<Statement>& statements) {
    QList<QList<QSqlRecord>> out;
    for (const Statement& s : statements)
        out << db.rows(s.sql, s.params);
    return out;
}

} // namespace

SideQueries::SideQueries(const Database& db, QList<Statement> statements)
    : m_db(db), m_statements(std::move(statements)) {
    if (m_statements.isEmpty() || m_db.inTransaction())
        return;
    // The connection is opened and closed in the thread that uses it, as the driver requires.
    m_side = std::async(std::launch::async, [this] {
        QString error;
        const std::unique_ptr<Database> side = m_db.clone(&error);
        if (!side)
            throw DatabaseError(error, {});
        return readAll(*side, m_statements);
    });
}

SideQueries::~SideQueries() {
    if (m_side.valid())
        m_side.wait();
}

QList<QList<QSqlRecord>> SideQueries::rows() {
    if (m_side.valid()) {
        try {
            return m_side.get();
        } catch (const DatabaseError&) {
            // Read again below, where a failure is the caller's to see.
        }
    }
    return readAll(m_db, m_statements);
}

} // namespace cangshu
