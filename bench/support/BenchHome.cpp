#include "BenchHome.h"

#include "core/Config.h"
#include "core/Generate.h"
#include "core/Schema.h"
#include "core/Seed.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace cangshu::bench {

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

// A library made before an index joined the schema gets it, so that runs measure the
// current schema; an index that is there costs nothing.
void addMissingIndexes(const Home& home) {
    QString error;
    auto db = Database::openSqlite(home.databaseFile(), false, &error);
    if (db)
        bench::addMissingIndexes(*db);
}

} // namespace

Home libraryHome(int books, int readers, int loans, int history) {
    QString base = qEnvironmentVariable("CANGSHU_BENCH_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp/cangshu-bench");
    const Home home(QStringLiteral("%1/b%2-r%3-l%4-h%5")
                        .arg(base)
                        .arg(books)
                        .arg(readers)
                        .arg(loans)
                        .arg(history));
    if (QFileInfo::exists(home.databaseFile())) {
        addMissingIndexes(home);
        return home;
    }
    QDir().mkpath(home.path(QStringLiteral("set_ini")));
    QDir().mkpath(home.path(QStringLiteral("excel")));
    Config c = Config::defaults();
    c.remote.driver = QStringLiteral("none");
    c.save(home.iniFile());
    std::fprintf(stderr, "making a library of %d books in %s ...\n", books,
                 qPrintable(home.root()));
    const QString temp = home.databaseFile() + QStringLiteral(".part");
    QFile::remove(temp);
    {
        QString error;
        auto db = Database::openSqlite(temp, true, &error);
        {
            Transaction tx(*db);
            createSchema(*db);
            seedNewDatabase(*db);
            tx.commit();
        }
        GenerateOptions o;
        o.books = books;
        o.readers = readers;
        o.loans = loans;
        o.history = history;
        generateData(*db, o, {});
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::rename(temp, home.databaseFile());
    return home;
}

std::unique_ptr<Database> postgresLibrary(const QString& server, const GenerateOptions& o) {
    QString name = QStringLiteral("cangshu_bench_b%1_r%2_l%3_h%4")
                       .arg(o.books)
                       .arg(o.readers)
                       .arg(o.loans)
                       .arg(o.history);
    // Libraries of periodicals or audio-visual items are databases of their own.
    if (o.periodicals > 0 || o.audioVisual > 0)
        name += QStringLiteral("_p%1_a%2").arg(o.periodicals).arg(o.audioVisual);
    QString error;
    auto admin = Database::openPostgres(PostgresParams::fromConnectionString(server), &error);
    if (!admin)
        throw DatabaseError(error, {});
    const bool exists = admin
                            ->scalar(QStringLiteral("select count(*) from pg_database where "
                                                    "datname=?"),
                                     {name}, 0)
                            .toInt() > 0;
    if (!exists)
        admin->execute(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    PostgresParams p = PostgresParams::fromConnectionString(server);
    p.database = name;
    auto db = Database::openPostgres(p, &error);
    if (!db)
        throw DatabaseError(error, {});
    if (!db->hasTable(QStringLiteral("书籍资料"))) {
        std::fprintf(stderr, "making a library of %lld books in PostgreSQL database %s ...\n",
                     o.books, qPrintable(name));
        try {
            createSchema(*db);
            seedNewDatabase(*db);
            generateData(*db, o);
            db->execute(QStringLiteral("ANALYZE"));
        } catch (...) {
            db.reset();
            admin->tryExecute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            throw;
        }
    }
    return db;
}

} // namespace cangshu::bench
