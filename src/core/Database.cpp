#include "Database.h"
#include "PostgresNative.h"
#include "SearchIndex.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace cangshu {

// A lock held by another workstation outlasted the wait: PostgreSQL's lock timeout, or
// SQLite's busy and locked results (with their extended codes).
static bool isBusy(const QSqlError& e) {
    static const QStringList codes{QStringLiteral("55P03"), QStringLiteral("5"),
                                   QStringLiteral("6"),     QStringLiteral("261"),
                                   QStringLiteral("517"),   QStringLiteral("262")};
    return codes.contains(e.nativeErrorCode());
}

static QString busyMessage() {
    return kDatabaseBusyMessage;
}

// A connection the server dropped (a killed server, a network gone): whatever statement was
// running, the operator is told so, with the client library's reason.
static bool connectionLost(const QSqlDatabase& handle) {
    if (!handle.isOpen())
        return true;
    PGconn* conn = postgresConnection(handle);
    return conn && PQstatus(conn) != CONNECTION_OK;
}

// The server ended the session: shut down, restarted after a crash, the database dropped, or
// an administrator's or the idle timeout's doing. The connection then goes.
static bool sessionEnded(const QSqlError& e) {
    return e.nativeErrorCode().startsWith(QStringLiteral("57P0"));
}

static QString failureText(const QSqlDatabase& handle, const QSqlError& e) {
    if (isBusy(e))
        return busyMessage();
    const QString reason = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
    if (connectionLost(handle) || sessionEnded(e))
        return kConnectionLostMessage + u'\n' + reason;
    return reason;
}

bool isDatabaseFailure(const DatabaseError& error) {
    return error.message() == kDatabaseBusyMessage ||
           error.message().startsWith(kConnectionLostMessage);
}

static QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("cangshu-%1").arg(++counter);
}

PostgresParams PostgresParams::fromServerName(const QString& serverName) {
    PostgresParams p;
    const QString s = serverName.trimmed();
    QString port;
    if (s.startsWith(u'[') && s.contains(u']')) { // "[::1]:5433"
        const qsizetype close = s.indexOf(u']');
        p.host = s.mid(1, close - 1);
        if (s.mid(close + 1).startsWith(u':'))
            port = s.mid(close + 2);
    } else if (s.count(u':') == 1) { // "host:5433", ":5433" (the default socket)
        p.host = s.section(u':', 0, 0);
        port = s.section(u':', 1);
    } else { // a host alone, or an IPv6 address without a port
        p.host = s;
    }
    bool numeric = false;
    const int number = port.toInt(&numeric);
    if (!port.isEmpty() && !numeric)
        p.host = s; // not a port: the name is the host's own
    p.port = numeric && number > 0 ? number : 5432;
    return p;
}

QString PostgresParams::serverName() const {
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return h + u':' + QString::number(port);
}

PostgresParams PostgresParams::fromConnectionString(const QString& text, QString* error) {
    PostgresParams p;
    p.database = QStringLiteral("postgres");
    // libpq's own reading: quoted values ("password='two words'") and URIs
    // ("postgresql://user@host:5433/library") read as the client programs read them.
    char* why = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &why);
    if (!options) {
        if (error)
            *error = why ? QString::fromUtf8(why).trimmed() : QStringLiteral("out of memory");
        PQfreemem(why);
        return p;
    }
    QString hostAddress;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QLatin1String key(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == QLatin1String("host"))
            p.host = value;
        else if (key == QLatin1String("hostaddr"))
            hostAddress = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
        else if (key == QLatin1String("dbname"))
            p.database = value;
        else if (key == QLatin1String("connect_timeout"))
            p.connectTimeoutSeconds = value.toInt();
    }
    PQconninfoFree(options);
    if (p.host.isEmpty())
        p.host = hostAddress;
    if (p.port <= 0)
        p.port = 5432;
    return p;
}

// A statement prepared once for its text and run again with new values: on PostgreSQL a
// desk's statement then costs one round trip instead of a prepare, an execute and a
// deallocate of its own.
struct Database::CachedStatement {
    QSqlQuery query;
    QSqlRecord columns; // the result's columns, once read (PostgreSQL)
    bool busy = false;  // handed out now: a nested run of the same text prepares its own
    quint64 lastUse = 0;
};

namespace {

// How many prepared statements a connection keeps; the least recently used one goes first.
constexpr qsizetype kCachedStatements = 200;

// The server forgot the statement or cannot run its plan on the changed schema: prepared
// again, it runs.
bool isStaleStatement(const QSqlError& e) {
    static const QStringList codes{QStringLiteral("0A000"), QStringLiteral("26000")};
    return codes.contains(e.nativeErrorCode());
}

// Whether a statement's result takes every column of a table (`*`, `r.*`; not `count(*)`).
// On SQLite such a result changes with the table, and the driver does not survive a reused
// query's columns changing under it (a table altered meanwhile, by this connection or another
// program): there each run prepares its own.
bool takesEveryColumn(const QString& sql) {
    for (qsizetype i = sql.indexOf(u'*'); i >= 0; i = sql.indexOf(u'*', i + 1)) {
        qsizetype j = i - 1;
        while (j >= 0 && sql.at(j).isSpace())
            --j;
        if (j < 0 || sql.at(j) != u'(')
            return true;
    }
    return false;
}

// The current row of a query. The driver describes the columns afresh for every row it is
// asked for as a record (on PostgreSQL a fifth of a desk's CPU), so where a prepared query's
// columns cannot change the description is read once and kept in `columns`, and each row only
// fills in its values. On PostgreSQL they cannot: the server refuses to run a prepared
// statement whose result a schema change altered, and it is prepared again (isStaleStatement).
QSqlRecord recordOf(QSqlQuery& q, QSqlRecord* columns) {
    if (!columns)
        return q.record();
    if (columns->isEmpty()) {
        const QSqlRecord first = q.record();
        bool fillable = true; // a read-only field would keep its first value
        for (int i = 0; i < first.count(); ++i)
            fillable = fillable && !first.field(i).isReadOnly();
        if (fillable)
            *columns = first;
        return first;
    }
    QSqlRecord r = *columns;
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, q.value(i));
    return r;
}

} // namespace

Database::Database(const QString& connectionName, Engine engine)
    : m_name(connectionName), m_dialect(engine) {}

Database::~Database() {
    // The prepared queries go before their connection.
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_name, false);
}

namespace {

// A value as a libpq connection string quotes it.
QString connectionValue(const QString& value) {
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

} // namespace

QString Database::connectionString() const {
    if (!isPostgres())
        return {};
    const QSqlDatabase h = handle();
    QStringList parts;
    auto add = [&](const QString& key, const QString& value) {
        parts << key + u'=' + connectionValue(value);
    };
    if (!h.hostName().isEmpty())
        add(QStringLiteral("host"), h.hostName());
    if (h.port() > 0)
        add(QStringLiteral("port"), QString::number(h.port()));
    if (!h.userName().isEmpty())
        add(QStringLiteral("user"), h.userName());
    add(QStringLiteral("dbname"), h.databaseName());
    for (const QString& option : h.connectOptions().split(u';', Qt::SkipEmptyParts))
        if (option.contains(u'='))
            add(option.section(u'=', 0, 0).trimmed(), option.section(u'=', 1).trimmed());
    return parts.join(u' ');
}

namespace {

// The program's file name, as the server lists its sessions (pg_stat_activity): which
// workstation program, the web catalogue or the command line holds a lock is then plain.
// A program given another client's connection string (pg_dump) names itself.
QString programName() {
    QString name = QCoreApplication::instance()
                       ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                       : QString();
    name.removeIf([](QChar c) {
        return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_' && c != u'.';
    });
    return name.isEmpty() ? QStringLiteral("cangshu") : name;
}

void setUpSqliteSession(Database& db) {
    db.tryExecute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Large sorts (statistics grouping a million rows) use the other cores.
    db.tryExecute(
        QStringLiteral("PRAGMA threads=%1").arg(std::clamp(QThread::idealThreadCount(), 1, 4)));
}

void setUpPostgresSession(const Database& db) {
    db.tryExecute(QStringLiteral("SET client_min_messages TO WARNING"));
    // A row held by another workstation's open transaction is waited for a few seconds,
    // as SQLite's busy timeout does, then the statement gives up as busy.
    db.tryExecute(QStringLiteral("SET lock_timeout = '5s'"));
    // The statistics group up to millions of rows in memory; the server's default of a few
    // megabytes sends them to disk and triples their time.
    db.tryExecute(QStringLiteral("SET work_mem = '64MB'"));
    // Compiling a plan costs more than the short statements of a workstation take to run.
    db.tryExecute(QStringLiteral("SET jit = off"));
}

} // namespace

std::unique_ptr<Database> Database::openSqlite(const QString& path, bool create, QString* error) {
    if (!create && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("database file not found: %1").arg(path);
        return nullptr;
    }
    // SQLite takes an empty or foreign file for a new database and writes into it on the
    // first change: an existing file must already be one.
    if (!create) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) ||
            file.read(16) != QByteArray("SQLite format 3\0", 16)) {
            if (error)
                *error = QStringLiteral("not a SQLite database: %1").arg(path);
            return nullptr;
        }
    }
    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, Engine::SQLite));
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    h.setDatabaseName(path);
    h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!h.open()) {
        if (error)
            *error = h.lastError().text();
        return nullptr;
    }
    // A file that is not a SQLite database opens fine and fails on the first read.
    QString e;
    if (!db->tryExecute(QStringLiteral("select count(*) from sqlite_master"), {}, &e)) {
        if (error)
            *error = e;
        return nullptr;
    }
    if (path != QLatin1String(":memory:"))
        db->tryExecute(QStringLiteral("PRAGMA journal_mode=WAL"));
    setUpSqliteSession(*db);
    return db;
}

std::unique_ptr<Database> Database::openMemory() {
    // A named in-memory database in shared-cache mode: a clone opened on a worker thread sees
    // the same tables; it lives as long as one of its connections is open.
    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, Engine::SQLite));
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    h.setDatabaseName(QStringLiteral("file:%1?mode=memory&cache=shared").arg(name));
    h.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!h.open())
        throw DatabaseError(h.lastError().text(), {});
    return db;
}

std::unique_ptr<Database> Database::clone(QString* error) const {
    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, engine()));
    QSqlDatabase h = QSqlDatabase::cloneDatabase(m_name, name);
    if (!h.isValid() || !h.open()) {
        if (error)
            *error = h.lastError().text();
        return nullptr;
    }
    if (isPostgres())
        setUpPostgresSession(*db);
    else
        setUpSqliteSession(*db);
    if (m_clock.isFixed())
        db->clock().setToday(m_clock.today());
    return db;
}

std::unique_ptr<Database> Database::openPostgres(const PostgresParams& p, QString* error) {
    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, Engine::PostgreSQL));
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    h.setHostName(p.host);
    h.setPort(p.port);
    h.setUserName(p.user);
    h.setPassword(p.password);
    h.setDatabaseName(p.database);
    const int silence = qMax(1, p.silenceSeconds);
    h.setConnectOptions(
        QStringLiteral("connect_timeout=%1;keepalives_idle=%2;keepalives_interval=%3;"
                       "keepalives_count=3;tcp_user_timeout=%4;fallback_application_name=%5")
            .arg(p.connectTimeoutSeconds)
            .arg(silence)
            .arg(qMax(1, silence / 3))
            .arg(silence * 1000)
            .arg(programName()));
    if (!h.open()) {
        if (error)
            *error = h.lastError().text();
        return nullptr;
    }
    setUpPostgresSession(*db);
    return db;
}

void Database::keepSessionSetting(const QString& statement) {
    m_sessionSettings << statement;
    tryExecute(statement);
}

namespace {

// Whether the server dropped this connection while it stood idle.
bool droppedWhileIdle(const QSqlDatabase& handle) {
    if (!handle.isOpen())
        return true;
    PGconn* conn = postgresConnection(handle);
    return conn && endedWhileIdle(conn);
}

} // namespace

bool Database::reopenIfDropped(QString* error) const {
    if (!isPostgres() || m_txDepth > 0 || !droppedWhileIdle(handle()))
        return true;
    // The server forgot the prepared statements with the session; they go while the old
    // connection is still there to be told (in vain), not on the new one.
    m_statements.clear();
    for (PreparedStatement* s : std::as_const(*m_callerStatements))
        s->forget();
    QSqlDatabase h = handle();
    h.close();
    if (!h.open()) {
        if (error)
            *error = kConnectionLostMessage + u'\n' + h.lastError().text().trimmed();
        return false;
    }
    setUpPostgresSession(*this);
    for (const QString& s : std::as_const(m_sessionSettings))
        tryExecute(s);
    return true;
}

QSqlQuery Database::prepared(const QString& sql, const QVariantList& params, bool* ok,
                             QString* error) const {
    if (!reopenIfDropped(error)) {
        *ok = false;
        return QSqlQuery(handle());
    }
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    const QString text = m_dialect.rewrite(sql);
    bool good;
    if (params.isEmpty()) {
        good = q.exec(text);
    } else {
        good = q.prepare(text);
        if (good) {
            for (const QVariant& v : params)
                q.addBindValue(v);
            good = q.exec();
        }
    }
    *ok = good;
    if (!good && error)
        *error = failureText(handle(), q.lastError());
    return q;
}

void Database::clearStatementCache() const {
    m_statements.clear();
}

bool Database::runReused(const QString& sql, const QVariantList& params, QString* error,
                         const std::function<void(QSqlQuery&, QSqlRecord*)>& use) const {
    const auto once = [&] {
        bool ok;
        QSqlQuery q = prepared(sql, params, &ok, error);
        if (ok)
            use(q, nullptr);
        return ok;
    };
    if (params.isEmpty() || (!isPostgres() && takesEveryColumn(sql)))
        return once();
    if (!reopenIfDropped(error))
        return false;
    std::shared_ptr<CachedStatement> st = m_statements.value(sql);
    if (st && st->busy)
        return once();
    if (!st) {
        auto fresh = std::make_shared<CachedStatement>();
        fresh->query = QSqlQuery(handle());
        fresh->query.setForwardOnly(true);
        if (!fresh->query.prepare(m_dialect.rewrite(sql))) {
            if (error)
                *error = failureText(handle(), fresh->query.lastError());
            return false;
        }
        if (m_statements.size() >= kCachedStatements) {
            auto oldest = m_statements.begin();
            for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
                if (!it.value()->busy && it.value()->lastUse < oldest.value()->lastUse)
                    oldest = it;
            if (!oldest.value()->busy)
                m_statements.erase(oldest);
        }
        m_statements.insert(sql, fresh);
        st = fresh;
    }
    st->lastUse = ++m_statementUses;
    st->busy = true;
    struct Release {
        CachedStatement& s;
        ~Release() {
            s.query.finish();
            s.busy = false;
        }
    } release{*st};
    QSqlQuery& q = st->query;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (q.exec()) {
        use(q, isPostgres() ? &st->columns : nullptr);
        return true;
    }
    const QSqlError e = q.lastError();
    if (isStaleStatement(e)) {
        m_statements.remove(sql);
        // Outside a transaction nothing was lost by the failure: prepare it again.
        if (!inTransaction())
            return once();
    }
    if (error)
        *error = failureText(handle(), e);
    return false;
}

QSqlQuery Database::run(const QString& sql, const QVariantList& params) const {
    bool ok;
    QString error;
    QSqlQuery q = prepared(sql, params, &ok, &error);
    if (!ok)
        throw DatabaseError(error, sql);
    return q;
}

int Database::execute(const QString& sql, const QVariantList& params) const {
    int changed = 0;
    QString error;
    if (!runReused(sql, params, &error,
                   [&](QSqlQuery& q, QSqlRecord*) { changed = q.numRowsAffected(); }))
        throw DatabaseError(error, sql);
    return changed;
}

bool Database::tryExecute(const QString& sql, const QVariantList& params, QString* error) const {
    return runReused(sql, params, error, [](QSqlQuery&, QSqlRecord*) {});
}

qint64 Database::insert(const QString& sql, const QVariantList& params,
                        const QString& keyColumn) const {
    const QVariant key = scalar(sql + QStringLiteral(" RETURNING [%1]").arg(keyColumn), params);
    if (!key.isValid())
        throw DatabaseError(QStringLiteral("insert returned no key"), sql);
    return key.toLongLong();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params,
                          const QVariant& fallback) const {
    QVariant value = fallback;
    QString error;
    if (!runReused(sql, params, &error, [&](QSqlQuery& q, QSqlRecord*) {
            if (q.next() && !q.value(0).isNull())
                value = q.value(0);
        }))
        throw DatabaseError(error, sql);
    return value;
}

std::optional<QSqlRecord> Database::row(const QString& sql, const QVariantList& params) const {
    std::optional<QSqlRecord> out;
    QString error;
    if (!runReused(sql, params, &error, [&](QSqlQuery& q, QSqlRecord* columns) {
            if (q.next())
                out = recordOf(q, columns);
        }))
        throw DatabaseError(error, sql);
    return out;
}

QList<QSqlRecord> Database::rows(const QString& sql, const QVariantList& params) const {
    QList<QSqlRecord> out;
    QString error;
    if (!runReused(sql, params, &error, [&](QSqlQuery& q, QSqlRecord* columns) {
            QSqlRecord once; // a statement run unprepared reads its columns for its first row
            if (!columns)
                columns = &once;
            while (q.next())
                out.append(recordOf(q, columns));
        }))
        throw DatabaseError(error, sql);
    return out;
}

QStringList Database::columns(const QString& table) const {
    bool ok;
    QSqlQuery q =
        prepared(QStringLiteral("select * from [%1] where 1=0").arg(table), {}, &ok, nullptr);
    QStringList out;
    if (!ok)
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

bool Database::hasTable(const QString& table) const {
    const QString sql = isPostgres()
                            ? QStringLiteral("select count(*) from information_schema.tables where "
                                             "table_schema=current_schema() and table_name=?")
                            : QStringLiteral("select count(*) from sqlite_master where "
                                             "type='table' and name=? collate nocase");
    return scalar(sql, {m_dialect.storedName(table)}, 0).toInt() > 0;
}

bool Database::hasColumn(const QString& table, const QString& column) const {
    const QString want = m_dialect.storedName(column);
    for (const QString& c : columns(table))
        if (c.compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::tables() const {
    const QString sql = isPostgres()
                            ? QStringLiteral("select table_name from information_schema.tables "
                                             "where table_schema=current_schema() order by 1")
                            : QStringLiteral("select name from sqlite_master where type='table' "
                                             "and name not like 'sqlite_%' order by 1");
    QStringList out;
    QSqlQuery q = run(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Database::executeScript(const QString& script) const {
    for (const QString& stmt : script.split(QRegularExpression(QStringLiteral(";\\s*\\n")))) {
        const QString s = stmt.trimmed();
        if (!s.isEmpty())
            execute(s);
    }
}

PreparedStatement::PreparedStatement(const Database& db, const QString& sql)
    : m_db(db), m_siblings(db.m_callerStatements), m_sql(sql) {
    m_siblings->append(this);
}

PreparedStatement::~PreparedStatement() {
    m_siblings->removeOne(this);
}

void PreparedStatement::forget() {
    m_query = QSqlQuery();
    m_prepared = false;
}

QSqlQuery& PreparedStatement::run(const QVariantList& params) {
    QString error;
    if (!m_db.reopenIfDropped(&error))
        throw DatabaseError(error, m_sql);
    if (!m_prepared) {
        m_query = QSqlQuery(m_db.handle());
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_db.dialect().rewrite(m_sql)))
            throw DatabaseError(failureText(m_db.handle(), m_query.lastError()), m_sql);
        m_prepared = true;
    } else if (m_query.isActive()) {
        m_query.finish();
    }
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, params.at(i));
    if (!m_query.exec())
        throw DatabaseError(failureText(m_db.handle(), m_query.lastError()), m_sql);
    return m_query;
}

int PreparedStatement::execute(const QVariantList& params) {
    return run(params).numRowsAffected();
}

std::optional<QSqlRecord> PreparedStatement::row(const QVariantList& params) {
    QSqlQuery& q = run(params);
    std::optional<QSqlRecord> out;
    if (q.next())
        out = q.record();
    q.finish();
    return out;
}

Transaction::Transaction(Database& db) : m_db(db) {
    if (m_db.m_txDepth == 0) {
        QString error;
        if (!m_db.reopenIfDropped(&error))
            throw DatabaseError(error, QStringLiteral("BEGIN"));
    }
    if (m_db.m_txDepth++ == 0 && !m_db.handle().transaction()) {
        --m_db.m_txDepth;
        throw DatabaseError(failureText(m_db.handle(), m_db.handle().lastError()),
                            QStringLiteral("BEGIN"));
    }
}

Transaction::~Transaction() {
    if (m_done)
        return;
    if (--m_db.m_txDepth == 0) {
        m_db.handle().rollback();
        m_db.m_rollbackOnly = false;
    } else {
        m_db.m_rollbackOnly = true;
    }
}

void Transaction::commit() {
    if (m_done)
        return;
    // What the catalogue's triggers queued is indexed by the transaction that queued it (on
    // a failure nothing commits, and the destructor rolls back).
    if (m_db.m_txDepth == 1 && !m_db.m_rollbackOnly)
        indexQueuedChanges(m_db);
    m_done = true;
    if (--m_db.m_txDepth > 0)
        return;
    if (m_db.m_rollbackOnly) {
        m_db.m_rollbackOnly = false;
        m_db.handle().rollback();
        throw DatabaseError(QStringLiteral("an inner transaction was rolled back"),
                            QStringLiteral("COMMIT"));
    }
    if (!m_db.handle().commit()) {
        const QString e = failureText(m_db.handle(), m_db.handle().lastError());
        m_db.handle().rollback();
        throw DatabaseError(e, QStringLiteral("COMMIT"));
    }
}

} // namespace cangshu
