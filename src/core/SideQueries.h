#pragma once
#include "core/Database.h"

#include <QSqlRecord>
#include <future>

namespace cangshu {

struct Statement {
    QString sql;
    QVariantList params;
};

// Statements read on a second connection of the same database, in a thread of their own, while
// the caller goes on with its connection: two long reads then take two cores. rows() waits for
// them. Where a second connection cannot serve (inside a transaction, whose writes it would not
// see; when it cannot be opened or its read fails), rows() reads them on the caller's connection.
class SideQueries {
public:
    SideQueries(const Database& db, QList<Statement> statements);
    ~SideQueries();
    SideQueries(const SideQueries&) = delete;
    SideQueries& operator=(const SideQueries&) = delete;

    // The rows of each statement, in the order given.
    QList<QList<QSqlRecord>> rows();

private:
    const Database& m_db;
    QList<Statement> m_statements;
    std::future<QList<QList<QSqlRecord>>> m_side;
};

} // namespace cangshu
