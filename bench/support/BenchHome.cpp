#include "BenchHome.h"

#include "core/Config.h"
#include "core/DerivedTables.h"
#include "core/Generate.h"
#include "core/RankingLines.h"
#include "core/Schema.h"
#include "core/SchemaUpgrade.h"
#include "core/Seed.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace cangshu::bench {

using namespace Qt::StringLiterals;

std::unique_ptr<Database> openTarget(const QString& engine, const QString& target) {
    QString error;
    auto db = engine == u"sqlite"_s
                  ? Database::openSqlite(target, true, &error)
                  : Database::openPostgres(PostgresParams::fromConnectionString(target), &error);
    if (!db)
        throw DatabaseError(error, {});
    return db;
}

ScratchLibrary::ScratchLibrary(const QString& engine, const QString& name)
    : m_engine(engine), m_name(name) {
    if (engine == u"sqlite"_s) {
        m_target = m_dir.filePath(u"excel.cab"_s);
        return;
    }
    const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
    if (server.isEmpty())
        throw DatabaseError(u"CANGSHU_BENCH_PG is not set"_s, {});
    m_admin = openTarget(engine, server);
    m_admin->execute(u"DROP DATABASE IF EXISTS %1"_s.arg(name));
    m_admin->execute(u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(name));
    const PostgresParams p = PostgresParams::fromConnectionString(server);
    m_target = u"host=%1 port=%2 user=%3 dbname=%4"_s.arg(p.host).arg(p.port).arg(p.user, name);
    if (!p.password.isEmpty())
        m_target += u" password="_s + p.password;
}

ScratchLibrary::~ScratchLibrary() {
    if (m_admin)
        m_admin->tryExecute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(m_name));
}
void addMissingIndexes(const Database& db) {
    for (const TableDef& t : schemaTables()) {
        if (!db.hasTable(t.name))
            continue;
        for (const IndexDef& i : t.indexes)
            if (std::all_of(i.columns.cbegin(), i.columns.cend(),
                            [&](const QString& c) { return db.hasColumn(t.name, c); }))
                db.execute(createIndexSql(t, i));
    }
}

namespace {

// A library made before an index (or a table derived from the catalogue) joined the schema
// gets it, so that runs measure the current schema; what is there costs little.
void addMissingIndexes(const Home& home) {
    QString error;
    auto db = Database::openSqlite(home.databaseFile(), false, &error);
    if (db) {
        bench::addMissingIndexes(*db);
        ensureDerivedTables(*db);
    }
}

// The sizes in a name, "b100-r20-l15-h500", with "-p…-a…" where there are periodicals or
// audio-visual items, so that a library made without them is not taken for one with them.
QString sizeTag(const GenerateOptions& o, QChar separator) {
    QStringList parts{u"b"_s + QString::number(o.books), u"r"_s + QString::number(o.readers),
                      u"l"_s + QString::number(o.loans), u"h"_s + QString::number(o.history)};
    if (o.periodicals > 0 || o.audioVisual > 0)
        parts << u"p"_s + QString::number(o.periodicals) << u"a"_s + QString::number(o.audioVisual);
    if (o.periodicalHistory > 0)
        parts << u"ph"_s + QString::number(o.periodicalHistory);
    return parts.join(separator);
}

// A large library is written in parts, so that neither a transaction nor SQLite's write-ahead
// log holds all of it; what it has done so far is told on stderr. Until the last part the
// library is under another name, so that one stopped half-way is never taken for made.
GenerateSummary generateInParts(Database& db, GenerateOptions o) {
    o.rowsPerCommit = 100'000;
    QElapsedTimer clock;
    clock.start();
    return generateData(db, o, [&](const QString& table, qint64 done, qint64 total) {
        if (done % 500'000 == 0 || done == total)
            std::fprintf(stderr, "  %s %lld/%lld (%.0f s)\n", qPrintable(table), done, total,
                         clock.elapsed() / 1000.0);
    });
}

} // namespace

Home libraryHome(int books, int readers, int loans, int history) {
    GenerateOptions o;
    o.books = books;
    o.readers = readers;
    o.loans = loans;
    o.history = history;
    return libraryHome(o);
}

Home libraryHome(const GenerateOptions& o) {
    QString base = qEnvironmentVariable("CANGSHU_BENCH_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp/cangshu-bench");
    const Home home(base + u'/' + sizeTag(o, u'-'));
    if (QFileInfo::exists(home.databaseFile())) {
        addMissingIndexes(home);
        return home;
    }
    QDir().mkpath(home.path(QStringLiteral("set_ini")));
    QDir().mkpath(home.path(QStringLiteral("excel")));
    Config c = Config::defaults();
    c.remote.driver = QStringLiteral("none");
    c.save(home.iniFile());
    std::fprintf(stderr, "making a library of %lld books in %s ...\n", o.books,
                 qPrintable(home.root()));
    const QString temp = home.databaseFile() + QStringLiteral(".part");
    // A log left by a run stopped half-way would be read into the new file.
    for (const QString& end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(temp + end);
    {
        QString error;
        auto db = Database::openSqlite(temp, true, &error);
        {
            Transaction tx(*db);
            createSchema(*db);
            seedNewDatabase(*db);
            tx.commit();
        }
        generateInParts(*db, o);
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::rename(temp, home.databaseFile());
    return home;
}

std::unique_ptr<Database> postgresLibrary(const QString& server, const GenerateOptions& o) {
    // PostgreSQL keeps 63 bytes of a name: so long a name is looked up as it is kept.
    const QString name = (QStringLiteral("cangshu_bench_") + sizeTag(o, u'_')).left(63);
    QString error;
    auto admin = Database::openPostgres(PostgresParams::fromConnectionString(server), &error);
    if (!admin)
        throw DatabaseError(error, {});
    const auto exists = [&](const QString& database) {
        return admin
                   ->scalar(QStringLiteral("select count(*) from pg_database where datname=?"),
                            {database}, 0)
                   .toInt() > 0;
    };
    PostgresParams p = PostgresParams::fromConnectionString(server);
    if (!exists(name)) {
        // Made under another name and renamed once complete, as the SQLite file is.
        const QString part =
            QStringLiteral("cangshu_part_") +
            QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
        admin->execute(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(part));
        std::fprintf(stderr, "making a library of %lld books in PostgreSQL database %s ...\n",
                     o.books, qPrintable(name));
        try {
            p.database = part;
            auto db = Database::openPostgres(p, &error);
            if (!db)
                throw DatabaseError(error, {});
            createSchema(*db);
            seedNewDatabase(*db);
            generateInParts(*db, o);
            db->execute(QStringLiteral("VACUUM ANALYZE"));
        } catch (...) {
            admin->tryExecute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
            throw;
        }
        admin->execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(part, name));
    }
    p.database = name;
    auto db = Database::openPostgres(p, &error);
    if (!db)
        throw DatabaseError(error, {});
    addMissingIndexes(*db);
    // What a later schema added, as a start-up would: made and filled once; what it filled
    // anew, autovacuum would soon visit on a library in use.
    if (bringSchemaUpToDate(*db, {}).state == SchemaCheck::State::Upgraded)
        db->execute(QStringLiteral("VACUUM ANALYZE"));
    return db;
}

GenerateOptions catalogueLibrarySize() {
    GenerateOptions o;
    o.books = 1'000'000;
    o.readers = 20'000;
    o.loans = 50'000;
    o.history = 200'000;
    return o;
}

Database& library(const GenerateOptions& size) {
    static std::unique_ptr<Database> pg;
    static StartupState s;
    static Database* opened = [&size] {
        const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
        if (!server.isEmpty()) {
            pg = postgresLibrary(server, size);
            closeAtExit(pg);
            return pg.get();
        }
        s = startUp(libraryHome(size));
        if (!s.library)
            throw DatabaseError(s.errors.join(u' '), {});
        closeAtExit(s);
        return s.library.get();
    }();
    return *opened;
}

namespace {

QList<std::unique_ptr<Database>*>& kept() {
    static QList<std::unique_ptr<Database>*> databases;
    return databases;
}

void closeKept() {
    for (std::unique_ptr<Database>* db : std::as_const(kept()))
        db->reset();
}

} // namespace

void closeAtExit(std::unique_ptr<Database>& db) {
    if (kept().isEmpty())
        qAddPostRoutine(closeKept);
    kept() << &db;
}

void closeAtExit(StartupState& started) {
    closeAtExit(started.library);
    closeAtExit(started.remote);
    closeAtExit(started.master);
}

} // namespace cangshu::bench
