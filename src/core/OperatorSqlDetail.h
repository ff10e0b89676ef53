#pragma once
// Shared by the two engines' halves of runOperatorSql.
#include "Database.h"
#include "OperatorSql.h"

#include <QSet>
#include <QSqlResult>

namespace cangshu::operator_sql {

// Rows read whole by the engine's own client library, served to QSqlQuery.
struct Rows {
    QSqlRecord record;
    QList<QList<QVariant>> values;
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

Rows runSqlite(const Database& db, const QString& sql, const QVariantList& params,
               const Rules& rules, int timeLimitMs);
Rows runPostgres(const Database& db, const QString& sql, const QVariantList& params,
                 const Rules& rules, int timeLimitMs);

} // namespace cangshu::operator_sql
