#include "NewHome.h"

#include "core/Config.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "core/ServerRole.h"
#include "core/ShippedData.h"
#include "marc/MarcMappings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace cangshu {

namespace {

const QStringList kFolders{QStringLiteral("set_ini"),  QStringLiteral("excel"),
                           QStringLiteral("database"), QStringLiteral("photo"),
                           QStringLiteral("skin"),     QStringLiteral("bookpic/x"),
                           QStringLiteral("backup"),   QStringLiteral("report")};

// What the system ships into every home.
const QStringList kShippedFolders{QStringLiteral("report"), QStringLiteral("skin"),
                                  QStringLiteral("photo"), QStringLiteral("help")};

// Copies a shipped folder into the home, leaving files that exist alone. The copies are the
// operator's to change, whatever the shipped files' modes.
void copyShipped(const Home& home, const QString& folder) {
    const QString from = shippedDataDir() + u'/' + folder;
    if (!QFileInfo(from).isDir())
        return;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = home.path(folder + u'/' + QDir(from).relativeFilePath(source));
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            throw NewHomeError{QStringLiteral("cannot copy %1 to %2").arg(source, target)};
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
}

void buildLibrary(Database& db, bool demo) {
    Transaction tx(db);
    createSchema(db);
    seedNewDatabase(db);
    seedMarcMappings(db);
    if (demo)
        addDemoLibrary(db, db.today());
    tx.commit();
}

} // namespace

QStringList setUpHome(const Home& home, const NewHomeOptions& options) {
    QStringList lines;
    auto created = [&](const QString& what) { lines << QStringLiteral("created: %1").arg(what); };
    auto kept = [&](const QString& what) {
        lines << QStringLiteral("exists: %1 (left alone)").arg(what);
    };

    for (const QString& f : kFolders) {
        if (QFileInfo(home.path(f)).isDir())
            continue;
        if (!QDir().mkpath(home.path(f)))
            throw NewHomeError{QStringLiteral("cannot create the folder %1").arg(home.path(f))};
    }
    for (const QString& f : kShippedFolders)
        copyShipped(home, f);

    const QString ini = home.iniFile();
    if (QFileInfo::exists(ini)) {
        kept(ini);
    } else {
        Config c = Config::defaults();
        if (const auto& pg = options.server) {
            c.net = 1;
            c.serverName = QStringLiteral("%1:%2").arg(pg->host).arg(pg->port);
            c.serverUser = pg->user;
            c.serverPassword = pg->password;
            c.databaseName = pg->database;
        }
        if (!c.save(ini))
            throw NewHomeError{QStringLiteral("cannot write %1").arg(ini)};
        created(ini);
    }

    QString error;
    if (const auto& pg = options.server) {
        auto db = Database::openPostgres(*pg, &error);
        if (!db)
            throw NewHomeError{QStringLiteral("数据库连接错误！") + u'\n' + error};
        if (options.today.isValid())
            db->clock().setToday(options.today);
        const QString what = QStringLiteral("database %1 on %2").arg(pg->database, pg->host);
        if (db->hasTable(QStringLiteral("管理员"))) {
            kept(what);
        } else {
            buildLibrary(*db, options.demo);
            created(what);
        }
        // The workstations log in as a role that can only use the library's tables.
        try {
            const QString role = QStringLiteral("role %1 (rights on the library's tables only)")
                                     .arg(kApplicationRole);
            if (grantApplicationRole(*db))
                created(role);
            else
                kept(role);
        } catch (const DatabaseError& e) {
            throw NewHomeError{
                QStringLiteral("cannot grant the application role: %1").arg(e.message())};
        }
        // The readers' web catalogue logs in as a role of its own, with only what it needs.
        try {
            const QString role =
                QStringLiteral("role %1 (the readers' web catalogue)").arg(kWebRole);
            if (grantWebRole(*db))
                created(role);
            else
                kept(role);
        } catch (const DatabaseError& e) {
            throw NewHomeError{QStringLiteral("cannot grant the web role: %1").arg(e.message())};
        }
    } else {
        const QString file = home.databaseFile();
        if (QFileInfo::exists(file)) {
            kept(file);
        } else {
            try {
                auto db = Database::openSqlite(file, true, &error);
                if (!db)
                    throw NewHomeError{error};
                if (options.today.isValid())
                    db->clock().setToday(options.today);
                buildLibrary(*db, options.demo);
            } catch (...) {
                QFile::remove(file); // no half-built database left behind
                QFile::remove(file + QStringLiteral("-wal"));
                QFile::remove(file + QStringLiteral("-shm"));
                throw;
            }
            created(file);
        }
    }
    return lines;
}

bool isUnusedHome(const Home& home) {
    return !QFileInfo::exists(home.iniFile()) && !QFileInfo::exists(home.databaseFile());
}

} // namespace cangshu
