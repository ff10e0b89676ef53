/*
 * Runs the start-up in a fixed order and gathers what it found in a StartupState: configuration
 * file, library database, remote catalogue service, master catalogue, then schema upgrade and
 * reservation expiry on the library database. Failures are recorded as messages in errors rather
 * than thrown, and later steps still run where they can. A server library that failed to open
 * still gets its remote and master connections, while the schema and house-keeping steps need the
 * library itself.
 */
#include "Startup.h"

#include "ReservationRelease.h"

#include <QDir>
#include <QFileInfo>

namespace cangshu {

namespace {

const QString kIniError = QStringLiteral("INI文件连接错误！");
const QString kDatabaseError = QStringLiteral("数据库连接错误！");
const QString kMasterError = QStringLiteral("超强版数据库连接错误！");

QString homePath(const Home& home, const QString& file) {
    // Relative file names are taken inside the home; absolute ones are used as given.
    return QDir::isAbsolutePath(file) ? file : home.path(file);
}

// Opens one of the further databases (remote catalogue service, master catalogue).
std::unique_ptr<Database> openExternal(const Home& home, const ExternalDatabase& d,
                                       QString* error) {
    if (d.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0)
        return Database::openSqlite(homePath(home, d.file), false, error);
    if (d.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0) {
        PostgresParams p = PostgresParams::fromServerName(d.host);
        if (d.port > 0)
            p.port = d.port;
        p.user = d.user;
        p.password = d.password;
        p.database = d.database;
        // A missing or zero timeout becomes 3 seconds.
        p.connectTimeoutSeconds = d.connectTimeoutSeconds > 0 ? d.connectTimeoutSeconds : 3;
        return Database::openPostgres(p, error);
    }
    // Any driver other than these two opens nothing.
    if (error)
        *error = QStringLiteral("no connection configured");
    return nullptr;
}

// The Z39.50 server as the remote catalogue service publishes it in its table z39.
bool readZ3950Settings(const Database& remote, Z3950Server* out) {
    try {
        // Only the first row is used, and of it only the first server's columns; an empty table or
        // a failed read both give false, so the remote connection is dropped.
        const auto r = remote.row(
            QStringLiteral("select ip1,db1,port1,user1,pass1,ip2,db2,port2,user2,pass2 from z39"));
        if (!r)
            return false;
        out->host = r->value(QStringLiteral("ip1")).toString().trimmed();
        out->port = r->value(QStringLiteral("port1")).toString().trimmed();
        out->database = r->value(QStringLiteral("db1")).toString().trimmed();
        out->user = r->value(QStringLiteral("user1")).toString().trimmed();
        out->password = r->value(QStringLiteral("pass1")).toString().trimmed();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

ExternalDatabase masterConnection(const Config& c) {
    ExternalDatabase m = c.master;
    // By default the master catalogue sits on the library's own server.
    if (m.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0) {
        if (m.host.isEmpty())
            m.host = c.serverName;
        if (m.user.isEmpty())
            m.user = c.serverUser;
        if (m.password.isEmpty())
            m.password = c.serverPassword;
    }
    return m;
}

} // namespace

std::unique_ptr<Database> openLibraryDatabase(const Home& home, const Config& config,
                                              QString* error) {
    if (config.net == 0) {
        // Every workstation writes (reservation expiry, numbering, loans): a file it may not
        // write is no usable library.
        const QString file = home.databaseFile();
        // The file's directory must be writable too, as SQLite writes its journal beside the file;
        // a file that does not exist yet goes straight on to openSqlite.
        if (QFileInfo(file).isFile() && (!QFileInfo(file).isWritable() ||
                                         !QFileInfo(QFileInfo(file).absolutePath()).isWritable())) {
            if (error)
                *error = QStringLiteral("the database file is read-only: %1").arg(file);
            return nullptr;
        }
        return Database::openSqlite(file, false, error);
    }
    if (config.net == 1) {
        PostgresParams p = PostgresParams::fromServerName(config.serverName);
        p.user = config.serverUser;
        p.password = config.serverPassword;
        p.database = config.databaseName;
        return Database::openPostgres(p, error);
    }
    if (error)
        *error = QStringLiteral("setnet/net=%1 names no database").arg(config.net);
    return nullptr;
}

StartupState startUp(const Home& home, const QDate& today) {
    StartupState s;
    s.home = home;
    // Set before loading, so even a failed configuration leaves a Z39.50 server; set again
    // afterwards, as the loaded configuration may name another.
    s.z3950 = s.config.fallbackZ3950;
    if (!Config::load(home.iniFile(), &s.config)) {
        s.errors << kIniError;
        return s;
    }
    s.iniOk = true;
    s.z3950 = s.config.fallbackZ3950;

    QString error;
    s.library = openLibraryDatabase(home, s.config, &error);
    if (!s.library) {
        s.errors << kDatabaseError;
        s.libraryError = error;
        // Without the local file nothing further is tried; a server library still gets its
        // remote and master connections, as an operator can fix the server and retry.
        if (s.config.net != 1)
            return s;
    } else if (today.isValid()) {
        s.library->clock().setToday(today);
    }

    // The remote connection is kept only when its z39 table could be read; otherwise it closes
    // here and the fallback server stays.
    if (auto remote = openExternal(home, s.config.remote, &error)) {
        Z3950Server z;
        if (readZ3950Settings(*remote, &z)) {
            s.remoteOnline = true;
            s.z3950 = z;
            s.remote = std::move(remote);
        }
    }

    if (s.config.cqb == 1) {
        s.master = openExternal(home, masterConnection(s.config), &error);
        if (!s.master)
            s.errors << kMasterError;
    }

    // Only a server library can reach this point without a connection; the schema and
    // house-keeping steps need one.
    if (!s.library)
        return s;
    try {
        s.schema = bringSchemaUpToDate(*s.library, home.root());
    } catch (const DatabaseError& e) {
        s.schema.state = SchemaCheck::State::Failed;
        s.schema.message =
            QStringLiteral("数据库升级没有完成：%1\n请管理员运行 cangshu-admin upgrade。")
                .arg(e.message());
    }
    // Other schema states add no message; only these two reach the error boxes.
    if (s.schema.state == SchemaCheck::State::NeedsAdministrator ||
        s.schema.state == SchemaCheck::State::Failed)
        s.errors << s.schema.message;
    try {
        s.expiredReservations = expireReservations(*s.library);
    } catch (const DatabaseError& e) {
        // The first write failed: a database that cannot be written is not connected.
        s.errors << kDatabaseError;
        s.libraryError = e.message();
    }
    return s;
}

} // namespace cangshu
