/*
 * Runs one prepared SQLite statement many times, straight on the connection behind a Database.
 * Each run binds its values, steps once, then resets and clears the bindings so the next run
 * starts fresh. Texts are bound without a copy, so they must live until the step; the texts made
 * here from other value types are held in m_kept for that run. Every failure ends as a
 * DatabaseError that carries the SQL.
 */
#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlDriver>
#include <sqlite3.h>

namespace cangshu {

sqlite3* SqliteStatement::connectionOf(const Database& db) {
    // The QtSql driver hands out its connection as a QVariant holding a sqlite3*; the type name
    // tells SQLite apart from any other driver, and constData points at that pointer.
    const QVariant native = db.handle().driver()->handle();
    if (qstrcmp(native.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("no SQLite connection"), {});
    return *static_cast<sqlite3* const*>(native.constData());
}

SqliteStatement::SqliteStatement(const Database& db, const QString& sql)
    : m_conn(connectionOf(db)), m_sql(db.dialect().rewrite(sql).toUtf8()) {
    if (sqlite3_prepare_v2(m_conn, m_sql.constData(), int(m_sql.size()), &m_statement, nullptr) !=
        SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::run(const QVariant* values, qsizetype count) {
    // Texts kept for the previous run are dropped only now, after its step has cleared the
    // bindings that pointed at them.
    m_kept.clear();
    for (qsizetype i = 0; i < count; ++i)
        bind(int(i + 1), values[i]);
    step();
}

void SqliteStatement::runUtf8(qint64 first, const QList<QByteArray>& texts) {
    // The number goes to placeholder 1 and the texts to 2 onwards; SQLITE_STATIC binds the
    // caller's bytes in place.
    sqlite3_bind_int64(m_statement, 1, first);
    for (qsizetype i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(m_statement, int(i + 2), texts[i].constData(), int(texts[i].size()),
                          SQLITE_STATIC);
    step();
}

void SqliteStatement::bind(int index, const QVariant& value) {
    const auto text = [&](const QString& s) {
        // The length is in bytes: a QString of 3 characters passes 6.
        return sqlite3_bind_text16(m_statement, index, s.utf16(), int(s.size() * sizeof(QChar)),
                                   SQLITE_STATIC);
    };
    const auto kept = [&](QString s) {
        m_kept << std::move(s);
        return text(m_kept.last());
    };
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.userType()) {
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            rc = sqlite3_bind_blob(m_statement, index, bytes->constData(), int(bytes->size()),
                                   SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        // UInt goes through int64, so values above the int range are not wrapped to negative.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QDateTime:
            rc = kept(value.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QTime:
            rc = kept(value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        case QMetaType::QString:
            // The value outlives the run.
            rc = text(*static_cast<const QString*>(value.constData()));
            break;
        default:
            rc = kept(value.toString());
            break;
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void SqliteStatement::step() {
    // SQLITE_ROW is accepted too: the statement is stepped once, whatever rows it would return.
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // Read before the reset, which may clear it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_conn));
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        // Another connection's lock outlasted the wait: a failure of the database, not of
        // the values, as Database reports it.
        const int primary = rc & 0xff;
        throw DatabaseError(
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? kDatabaseBusyMessage : message,
            QString::fromUtf8(m_sql));
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void SqliteStatement::fail() {
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_conn)), QString::fromUtf8(m_sql));
}

} // namespace cangshu
