/*
 * Lays out a workstation home on disk and, for a server home, on a PostgreSQL server. It makes the
 * folders, copies the shipped files, builds the library database with its roles, and writes the
 * configuration file last, so a throw at any earlier step leaves no configuration behind. Every
 * step skips what already exists and records a "created" or "exists" line. isUnusedHome is the
 * test the desktop program uses to decide whether to run this at all.
 */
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
#include <QHash>

namespace cangshu {

namespace {

// Made with mkpath, so the nested bookpic/x also creates bookpic; folders already present are
// skipped.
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
    // A folder the system does not ship is skipped without error.
    const QString from = shippedDataDir() + u'/' + folder;
    if (!QFileInfo(from).isDir())
        return;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Each file keeps its path below the shipped folder: a source at report/a/b.frx lands at
        // report/a/b.frx inside the home.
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
    // All four steps share one transaction and commit runs only after every one succeeded, so a
    // throw from any of them leaves nothing committed.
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

    QString error;
    // The roles made now log in with these; the configuration written below holds them.
    const QString applicationPassword = options.server ? randomPassword() : QString();
    // Like the application password, made only for a server home; a file home sets up no roles.
    const QString webPassword = options.server ? randomPassword() : QString();
    QStringList rolesMade;          // the keys of the roles created now
    QHash<QString, QString> roleOf; // the library's role by key
    if (const auto& pg = options.server) {
        auto db = Database::openPostgres(*pg, &error);
        if (!db)
            throw NewHomeError{QStringLiteral("数据库连接错误！") + u'\n' + error};
        if (options.today.isValid())
            db->clock().setToday(options.today);
        const QString what = QStringLiteral("database %1 on %2").arg(pg->database, pg->host);
        // The 管理员 table is taken as the sign that the library was already built; when it is there,
        // the schema and first rows are not made again.
        if (db->hasTable(QStringLiteral("管理员"))) {
            kept(what);
        } else {
            buildLibrary(*db, options.demo);
            created(what);
        }
        // The workstations log in as a role that can only use the library's tables, and SQL
        // typed by operators runs under one that can only read them.
        for (const ServerRoleSetUp& role : serverRoles(*db, applicationPassword, webPassword)) {
            // Every role's name is recorded, whether made now or not, so the notes below can name
            // roles that existed before.
            roleOf.insert(role.key, role.role);
            try {
                // true means the role was created in this run, false that it was already there.
                if (role.setUp(*db)) {
                    created(role.description);
                    rolesMade << role.key;
                } else {
                    kept(role.description);
                }
            } catch (const DatabaseError& e) {
                throw NewHomeError{
                    QStringLiteral("cannot set up the %1: %2").arg(role.description, e.message())};
            }
        }
    } else {
        const QString file = home.databaseFile();
        if (QFileInfo::exists(file)) {
            kept(file);
        } else {
            // Any failure, the database's own or the NewHomeError below, removes the new file and
            // its -wal and -shm companions before being passed on.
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

    // Written last: a server home names the workstations' role, never the owner's login that
    // set the database up, and the web catalogue's own role.
    const QString ini = home.iniFile();
    const bool applicationMade = rolesMade.contains(kApplicationRoleKey);
    const bool webMade = rolesMade.contains(kWebRoleKey);
    // An existing configuration is not touched, so the random passwords of roles made in this run
    // are held nowhere; the note asks the operator to set them.
    if (QFileInfo::exists(ini)) {
        kept(ini);
        if (applicationMade || webMade)
            lines << QStringLiteral("note: the roles created now have passwords that %1 does not "
                                    "hold; give them passwords on the server and write them "
                                    "there ([setnet] pw, [web] sa and pw)")
                         .arg(ini);
        return lines;
    }
    Config c = Config::defaults();
    if (const auto& pg = options.server) {
        // net=1 marks a server home. The workstation role, not the owner login that connected,
        // goes into the file, with its password only when that role was made in this run.
        c.net = 1;
        c.serverName = pg->serverName();
        c.serverUser = roleOf.value(kApplicationRoleKey);
        c.serverPassword = applicationMade ? applicationPassword : QString();
        c.databaseName = pg->database;
    }
    bool written = c.save(ini);
    // The && skips the [web] values when the save already failed, and one throw below covers both
    // failures.
    if (webMade)
        written = written && writeIniValues(ini, QStringLiteral("web"),
                                            {{QStringLiteral("sa"), roleOf.value(kWebRoleKey)},
                                             {QStringLiteral("pw"), webPassword}});
    if (!written)
        throw NewHomeError{QStringLiteral("cannot write %1").arg(ini)};
    created(ini);
    // A role that already existed gets an empty password in the file, and a note asks for it.
    if (options.server && !applicationMade)
        lines << QStringLiteral("note: role %1 was there before; write its password into %2 "
                                "([setnet] pw)")
                     .arg(roleOf.value(kApplicationRoleKey), ini);
    if (options.server && !webMade)
        lines << QStringLiteral("note: role %1 was there before; for the web catalogue to log "
                                "in as it, write its name and password into %2 ([web] sa, pw)")
                     .arg(roleOf.value(kWebRoleKey), ini);
    return lines;
}

bool isUnusedHome(const Home& home) {
    // A home with only one of the two files counts as used and is not laid out again.
    return !QFileInfo::exists(home.iniFile()) && !QFileInfo::exists(home.databaseFile());
}

} // namespace cangshu
