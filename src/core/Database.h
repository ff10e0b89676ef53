#pragma once
#include "Clock.h"
#include "Dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace cangshu {

// A failed statement. QtSql throws nothing, so Database checks every statement and turns
// a failure into this exception; an open Transaction then rolls back on unwinding.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& message, const QString& sql)
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

// The messages of the database's own failures, as the operator sees them.
inline const QString kDatabaseBusyMessage = QStringLiteral("数据库忙，请稍后再试！");
inline const QString kConnectionLostMessage = QStringLiteral("数据库连接错误！");

// Whether an error is the database's own (busy, the connection lost) rather than the fault
// of the statement or its values: work then stops as a whole instead of passing over the row
// at hand.
bool isDatabaseFailure(const DatabaseError& error);

struct PostgresParams {
    QString host; // host name, or a folder holding the server's unix socket
    int port = 5432;
    QString user;
    QString password;
    QString database;
    int connectTimeoutSeconds = 5;
    // How long the server's host may leave the network silent before the connection counts as
    // lost: a statement it does not acknowledge, or an idle connection's keepalive probes it
    // does not answer (a host switched off, a cable pulled). Without it the system waits about
    // a quarter of an hour, and a desk hangs that long. Unix sockets need none.
    int silenceSeconds = 30;

    // "host[:port]" as the configuration writes it ("[address]:port" for an IPv6 address).
    static PostgresParams fromServerName(const QString& serverName);
    QString serverName() const;
    // A libpq connection string: key=value pairs ("host=/tmp/pg port=5432 user=postgres
    // dbname=x", values quoted as libpq quotes them) or a postgresql:// URI. One libpq cannot
    // read gives the defaults, and its reason in error.
    static PostgresParams fromConnectionString(const QString& text, QString* error = nullptr);
};

class PreparedStatement;

// One connection to the library database (or another database of the system) over QtSql.
// SQL is written with [bracketed] identifiers and ? placeholders; values are always bound.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing SQLite file; with create=true a missing file is created.
    static std::unique_ptr<Database> openSqlite(const QString& path, bool create, QString* error);
    static std::unique_ptr<Database> openPostgres(const PostgresParams& params, QString* error);
    // A private in-memory SQLite database, for tests. Its clones share it.
    static std::unique_ptr<Database> openMemory();

    // A second connection to the same database with the same settings and clock, for work on
    // another thread (a connection belongs to the thread that opened it). Call it on that
    // thread; returns null with the reason when the connection cannot be opened.
    std::unique_ptr<Database> clone(QString* error) const;

    const Dialect& dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    bool isPostgres() const { return m_dialect.isPostgres(); }
    // Whether a Transaction is open on this connection.
    bool inTransaction() const { return m_txDepth > 0; }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }
    // This connection's server database as a libpq connection string: host, port, user,
    // database and the connection's options (its timeouts), never the password. What reaches
    // the server besides this connection (a second login, pg_dump) reaches it with the same
    // limits. Empty on SQLite.
    QString connectionString() const;

    Clock& clock() { return m_clock; }
    const Clock& clock() const { return m_clock; }
    QDate today() const { return m_clock.today(); }

    // Runs a statement and returns the active query; throws DatabaseError on failure.
    QSqlQuery run(const QString& sql, const QVariantList& params = {}) const;
    // Runs a statement that returns no rows; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    // Runs a statement; on failure returns false and the engine's error text.
    bool tryExecute(const QString& sql, const QVariantList& params = {},
                    QString* error = nullptr) const;
    // Inserts one row and returns the new key of the given key column.
    qint64 insert(const QString& sql, const QVariantList& params, const QString& keyColumn) const;

    // First column of the first row, or the fallback when there is no row or it is null.
    QVariant scalar(const QString& sql, const QVariantList& params = {},
                    const QVariant& fallback = {}) const;
    std::optional<QSqlRecord> row(const QString& sql, const QVariantList& params = {}) const;
    QList<QSqlRecord> rows(const QString& sql, const QVariantList& params = {}) const;

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // The table's columns as the engine names them; empty when the table is missing.
    QStringList columns(const QString& table) const;
    QStringList tables() const;

    // Runs a batch of statements separated by ";" at line ends (schema scripts).
    void executeScript(const QString& script) const;

    // Runs a session's SET statement now and again whenever the connection is opened anew.
    void keepSessionSetting(const QString& statement);

    // Forgets the statements prepared on this connection (after the schema changed under them).
    void clearStatementCache() const;

    // What runOperatorSql keeps with this connection (on PostgreSQL a login of its own),
    // closed with it.
    struct Companion {
        virtual ~Companion() = default;
    };
    Companion* operatorSqlCompanion() const { return m_operatorSql.get(); }
    void setOperatorSqlCompanion(std::unique_ptr<Companion> companion) const {
        m_operatorSql = std::move(companion);
    }

private:
    friend class Transaction;
    friend class PreparedStatement;
    struct CachedStatement;
    Database(const QString& connectionName, Engine engine);
    QSqlQuery prepared(const QString& sql, const QVariantList& params, bool* ok,
                       QString* error) const;
    // Outside a transaction, a server connection that the server dropped while it stood idle
    // is opened again (the workstation goes on after the server restarted); false, with the
    // reason, when it cannot be. Inside a transaction its work is lost, the statement fails
    // and says so, and the next one outside opens it again.
    bool reopenIfDropped(QString* error) const;
    // Runs a statement with values on a query prepared once for its text on this connection,
    // hands the result to `use` and resets the query for its next run. Statements without
    // values run unprepared, as before. `use` also gets the description of the result's columns
    // kept with the prepared query, where it may be kept (else null): see recordOf.
    bool runReused(const QString& sql, const QVariantList& params, QString* error,
                   const std::function<void(QSqlQuery&, QSqlRecord*)>& use) const;

    QString m_name;
    Dialect m_dialect;
    Clock m_clock;
    int m_txDepth = 0;
    bool m_rollbackOnly = false; // an inner transaction gave up: the outer one must not commit
    mutable QHash<QString, std::shared_ptr<CachedStatement>> m_statements;
    mutable quint64 m_statementUses = 0;
    mutable std::unique_ptr<Companion> m_operatorSql;
    QStringList m_sessionSettings;
    // Statements callers keep prepared on this connection, forgotten when it is opened anew
    // (shared: a caller's statement may go after the connection).
    std::shared_ptr<QList<PreparedStatement*>> m_callerStatements =
        std::make_shared<QList<PreparedStatement*>>();
};

// RAII transaction: commit() makes the writes land; leaving the scope without it rolls them
// back. Nested transactions join the outermost one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// One statement prepared once and run again and again with new values, for work that repeats
// a few statements many times (the lines of a collector's file). Every run checks the result
// as Database does and throws DatabaseError on failure; after the connection was opened anew
// it is prepared again. It belongs to the connection's thread.
class PreparedStatement {
public:
    PreparedStatement(const Database& db, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    // Runs it; the rows stay readable until the next run.
    QSqlQuery& run(const QVariantList& params);
    // Runs it and returns the number of rows it changed.
    int execute(const QVariantList& params);
    // The first row, or none; the statement is done with afterwards.
    std::optional<QSqlRecord> row(const QVariantList& params);

private:
    friend class Database;
    // The server forgot it with the session: it is prepared again on its next run.
    void forget();

    const Database& m_db;
    std::shared_ptr<QList<PreparedStatement*>> m_siblings; // the connection's, this one among them
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};

// A SQL text with values to bind, built up piece by piece (search conditions and the like).
struct SqlWithParams {
    QString sql;
    QVariantList params;
};

} // namespace cangshu
