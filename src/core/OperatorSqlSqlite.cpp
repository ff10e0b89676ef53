// SQLite's half of runOperatorSql: prepared by the engine, which must find one statement, read
// only, and ask the authorizer for every table, column and function it touches.
#include "OperatorSqlDetail.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlField>
#include <sqlite3.h>

namespace cangshu::operator_sql {

namespace {

// Shared by the authorizer and the progress handler: the rules to check names against, the clock
// started before preparing, the limit in milliseconds, and the refusal message runSqlite reports
// when preparing fails.
struct Guard {
    const Rules* rules;
    QElapsedTimer clock;
    int limitMs;
    QString refusal;
};

// SQLite calls this for each action while compiling; SQLITE_DENY makes preparation fail, with the
// reason left in refusal. Anything not listed below, such as writes, ATTACH or transactions, is
// denied as not one select.
int authorize(void* data, int action, const char* a, const char* b, const char* database,
              const char*) {
    auto* g = static_cast<Guard*>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: // bounded by the time limit
        return SQLITE_OK;
    case SQLITE_READ: {
        // A name from a named database must be in main and allowed by the rules. Without a
        // database, only names the rules list but refuse, and SQLite's own sqlite_ tables, are
        // refused. A password column is refused in any table.
        const QString table = QString::fromUtf8(a), column = QString::fromUtf8(b);
        // A table of which no column is read comes with the schema as written (none, usually);
        // such a name is also that of a common table expression, which holds nothing else.
        const bool refused =
            database
                ? qstrcmp(database, "main") != 0 || !g->rules->tableAllowed(table)
                : (g->rules->tables.contains(table.toLower()) && !g->rules->tableAllowed(table)) ||
                      table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
        if (refused) {
            g->refusal = tableRefusedMessage(table);
            return SQLITE_DENY;
        }
        if (Rules::isPasswordColumn(column)) {
            g->refusal = passwordRefusedMessage();
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    }
    case SQLITE_PRAGMA:
        // The text index (FTS5) asks whether the file changed before it reads its parts.
        if (qstrcmp(a, "data_version") == 0 && !b)
            return SQLITE_OK;
        g->refusal = notOneSelectMessage();
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (Rules::functionAllowed(QString::fromUtf8(b)))
            return SQLITE_OK;
        g->refusal = functionRefusedMessage(QString::fromUtf8(b));
        return SQLITE_DENY;
    default:
        g->refusal = notOneSelectMessage();
        return SQLITE_DENY;
    }
}

// A nonzero return makes SQLite stop the running statement with SQLITE_INTERRUPT, which runSqlite
// reports with the time-limit message.
int overTime(void* data) {
    const auto* g = static_cast<Guard*>(data);
    return g->clock.elapsed() > g->limitMs ? 1 : 0;
}

// The field types QtSql's SQLite driver gives a declared column type.
QMetaType::Type declaredType(const char* declared, int storage) {
    // Declared types are matched whole after lower-casing, except numeric prefixes:
    // "NUMERIC(10,2)" gives Double, while "VARCHAR(20)" or "BIGINT" give QString. An expression
    // column has no declared type and takes the first row's storage class; with no rows, storage
    // is -1 and the type stays unknown.
    const QString t = QString::fromUtf8(declared).toLower();
    if (t.isEmpty()) {
        switch (storage) {
        case SQLITE_INTEGER:
            return QMetaType::Int;
        case SQLITE_FLOAT:
            return QMetaType::Double;
        case SQLITE_BLOB:
            return QMetaType::QByteArray;
        case SQLITE_TEXT:
            return QMetaType::QString;
        default:
            return QMetaType::UnknownType;
        }
    }
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// i counts from 1 as SQLite numbers parameters. SQLITE_TRANSIENT makes SQLite copy the bytes, so
// the temporary arrays may go on return. Booleans bind as 0 or 1.
void bind(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime:
        sqlite3_bind_text(st, i, v.toDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(),
                          -1, SQLITE_TRANSIENT);
        return;
    default: { // dates as yyyy-mm-dd, as QtSql binds them
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// The value follows this row's storage class, not the declared type: integers always come back as
// qint64, and under high precision a float comes back as its text. Only a NULL takes the declared
// type.
QVariant columnValue(sqlite3_stmt* st, int i, QMetaType::Type type, bool highPrecision) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        if (highPrecision)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                          sqlite3_column_bytes(st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType(type));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    }
}

// A virtual table (the catalogue's text index) declares its columns to SQLite the first time
// a connection uses it, in steps the guard would refuse as writes to the schema: the
// connection meets each one here, by statements of our own, before the guard is set.
void connectVirtualTables(sqlite3* conn) {
    QList<QByteArray> names;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(conn,
                           "SELECT name FROM main.sqlite_master WHERE type = 'table' AND sql LIKE "
                           "'CREATE VIRTUAL TABLE%'",
                           -1, &list, nullptr) == SQLITE_OK)
        while (sqlite3_step(list) == SQLITE_ROW)
            names << reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
    sqlite3_finalize(list);
    for (QByteArray name : std::as_const(names)) {
        // A double quote inside the name is doubled so the name stays one quoted identifier; LIMIT
        // 0 lets the step finish without reading rows.
        const QByteArray sql = "SELECT 1 FROM main.\"" + name.replace('"', "\"\"") + "\" LIMIT 0";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conn, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

} // namespace

// Prepares the text as exactly one read-only statement under the guard, binds params in order and
// steps to the end. The record is built from the first step, and a row is added per row. Refusals
// while preparing throw OperatorSqlRefused; errors and the time limit while stepping throw
// DatabaseError.
Rows runSqlite(const Database& db, const QString& sql, const QVariantList& params,
               const Rules& rules, int timeLimitMs) {
    const QSqlDatabase handle = db.handle();
    const QVariant native = handle.driver()->handle();
    // Any driver whose native handle is not named "sqlite3*" is refused before the pointer is read
    // out.
    if (qstrcmp(native.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("no SQLite connection"), sql);
    sqlite3* conn = *static_cast<sqlite3* const*>(native.constData());

    Guard guard{&rules, {}, timeLimitMs, {}};
    guard.clock.start();
    sqlite3_stmt* st = nullptr;
    // Every statement of the connection passes the authorizer while it is set: only this one
    // runs meanwhile, and the handlers go before anything else does.
    struct Cleanup {
        sqlite3* conn;
        sqlite3_stmt*& st;
        // Runs on every way out, returned or thrown, so the connection never keeps the guard or
        // handler afterwards. st is held by reference, so the statement prepared later is the one
        // finalized; finalizing a null one does nothing.
        ~Cleanup() {
            sqlite3_finalize(st);
            sqlite3_set_authorizer(conn, nullptr, nullptr);
            sqlite3_progress_handler(conn, 0, nullptr, nullptr);
        }
    } cleanup{conn, st};
    // Must come before the authorizer is set, which would deny what these statements do.
    connectVirtualTables(conn);
    sqlite3_set_authorizer(conn, authorize, &guard);
    sqlite3_progress_handler(conn, 1000, overTime, &guard);

    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(conn, text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        // The guard's own message is preferred to SQLite's generic authorization error.
        if (!guard.refusal.isEmpty())
            throw OperatorSqlRefused(guard.refusal, sql);
        if (rc == SQLITE_INTERRUPT)
            throw OperatorSqlRefused(timeLimitMessage(timeLimitMs), sql);
        throw OperatorSqlRefused(QString::fromUtf8(sqlite3_errmsg(conn)), sql);
    }
    // st is null when the text holds no statement. A tail with anything but whitespace means a
    // second statement, and sqlite3_stmt_readonly rejects one that would write.
    if (!st || (tail && !QByteArray(tail).trimmed().isEmpty()) || !sqlite3_stmt_readonly(st))
        throw OperatorSqlRefused(notOneSelectMessage(), sql);
    if (params.size() != sqlite3_bind_parameter_count(st))
        throw OperatorSqlRefused(QStringLiteral("parameter count mismatch"), sql);
    for (int i = 0; i < params.size(); ++i)
        bind(st, i + 1, params.at(i));

    Rows rows;
    const int columns = sqlite3_column_count(st);
    const bool highPrecision = handle.numericalPrecisionPolicy() == QSql::HighPrecision;
    QList<QMetaType::Type> types(columns, QMetaType::UnknownType);
    // The record is built on the first step, whether it yields a row or DONE, so an empty result
    // still names its columns.
    bool first = true;
    for (;;) {
        const int step = sqlite3_step(st);
        if (step == SQLITE_INTERRUPT)
            throw DatabaseError(timeLimitMessage(timeLimitMs), sql);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(conn)), sql);
        if (first) {
            for (int i = 0; i < columns; ++i) {
                types[i] = declaredType(sqlite3_column_decltype(st, i),
                                        step == SQLITE_ROW ? sqlite3_column_type(st, i) : -1);
                rows.record.append(
                    QSqlField(QString::fromUtf8(sqlite3_column_name(st, i)), QMetaType(types[i])));
            }
            first = false;
        }
        if (step == SQLITE_DONE)
            break;
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(columnValue(st, i, types[i], highPrecision));
        rows.values.append(std::move(row));
    }
    return rows;
}

} // namespace cangshu::operator_sql
