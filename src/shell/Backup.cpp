// The backup of the live database and its restore, on both engines.
#include "Maintenance.h"
#include "PgTools.h"

#include "core/DerivedTables.h"
#include "core/Schema.h"
#include "core/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cangshu {

namespace {

const QByteArray kSqliteMagic("SQLite format 3\0", 16);
const QByteArray kPgDumpMagic("PGDMP");

QByteArray fileStart(const QString& file, int n) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

bool syncPath(const QString& path, bool folder) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Puts the finished part file in place of the day's file in one step: a rename replaces the
// old file atomically, so at every moment one complete backup of the day is there. File and
// folder reach the disk before we say so.
bool putInPlace(const QString& part, const QString& target, QString* error) {
    if (!syncPath(part, false)) {
        *error = QStringLiteral("无法写入文件 %1").arg(part);
        return false;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) !=
        0) {
        *error = QStringLiteral("无法覆盖文件 %1").arg(target);
        return false;
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

Outcome failed(const QString& reason) {
    return Outcome::refused(QStringLiteral("还原失败：") + reason);
}

Outcome notOurs(const QString& reason = {}) {
    return Outcome::refused(QStringLiteral("不是本系统的备份文件！") +
                            (reason.isEmpty() ? QString() : u'\n' + reason));
}

// Table name (folded as the engine stores it, lower case) to its columns, likewise.
using SchemaShape = QHash<QString, QSet<QString>>;

// What the backup lacks of the current schema, beyond what the upgrade adds to an older
// database; empty when it is a database of ours.
QString missingFromSchema(const Dialect& dialect, const SchemaShape& shape) {
    QStringList missing;
    for (const TableDef& t : schemaTables()) {
        const auto it = shape.constFind(dialect.storedName(t.name).toLower());
        if (it == shape.constEnd()) {
            if (!t.createdByUpgrade)
                missing << t.name;
            continue;
        }
        for (const ColumnDef& c : t.columns) {
            if (!c.addedByUpgrade && !it->contains(dialect.storedName(c.name).toLower()))
                missing << t.name + u'.' + c.name;
        }
    }
    if (missing.isEmpty())
        return {};
    const qsizetype shown = qMin<qsizetype>(missing.size(), 5);
    return QStringLiteral("缺少 %1%2")
        .arg(missing.mid(0, shown).join(QStringLiteral("、")),
             missing.size() > shown ? QStringLiteral(" 等%1项").arg(missing.size()) : QString());
}

SchemaShape sqliteShape(const Database& db) {
    SchemaShape shape;
    for (const QString& table : db.tables()) {
        QSet<QString>& columns = shape[table.toLower()];
        for (const QString& c : db.columns(table))
            columns.insert(c.toLower());
    }
    return shape;
}

// The tables and columns of a custom-format dump, read from the CREATE TABLE statements
// pg_restore prints for it (one column per line).
bool dumpShape(const Database& db, const QString& file, SchemaShape* shape) {
    const ToolRun ddl =
        runPgTool(db, QStringLiteral("pg_restore"),
                  {QStringLiteral("--section=pre-data"), QStringLiteral("--file=-"), file});
    if (!ddl.ok)
        return false;
    static const QRegularExpression create(
        QStringLiteral("^CREATE TABLE (?:public\\.)?(\"(?:[^\"]|\"\")*\"|[^ (]+) \\($"));
    auto name = [](QString token) {
        if (token.startsWith(u'"'))
            token = token.mid(1, token.size() - 2)
                        .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return token.toLower();
    };
    QSet<QString>* columns = nullptr;
    for (const QString& line : QString::fromUtf8(ddl.output).split(u'\n')) {
        if (!columns) {
            const auto m = create.match(line);
            if (m.hasMatch())
                columns = &(*shape)[name(m.captured(1))];
            continue;
        }
        const QString t = line.trimmed();
        if (t.startsWith(u')')) {
            columns = nullptr;
            continue;
        }
        if (t.startsWith(QLatin1String("CONSTRAINT ")))
            continue;
        static const QRegularExpression first(QStringLiteral("^(\"(?:[^\"]|\"\")*\"|\\S+)"));
        const auto m = first.match(t);
        if (m.hasMatch())
            columns->insert(name(m.captured(1)));
    }
    return true;
}

BackupResult writeBackup(const Database& db, const QString& folder, const QString& baseName) {
    BackupResult r;
    auto fail = [&r](const QString& reason) {
        r.ok = false;
        r.message = QStringLiteral("备份失败：") + reason;
        return r;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(folder));
    r.path = QDir(folder).absoluteFilePath(baseName) +
             (db.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".sqlite"));
    // A part file is never the only copy of anything (the day's file is replaced only by a
    // rename), so a stale one of a killed run can go.
    const QString part = r.path + QStringLiteral(".part");
    QFile::remove(part);

    if (db.isPostgres()) {
        const ToolRun run =
            runPgTool(db, QStringLiteral("pg_dump"),
                      {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part,
                       QStringLiteral("--dbname=") + db.handle().databaseName()});
        if (!run.ok) {
            QFile::remove(part);
            return fail(run.error);
        }
    } else {
        QString error;
        if (!db.tryExecute(QStringLiteral("VACUUM INTO ?"), {part}, &error)) {
            QFile::remove(part);
            return fail(error);
        }
    }
    QString error;
    if (!putInPlace(part, r.path, &error)) {
        QFile::remove(part);
        return fail(error);
    }
    r.ok = true;
    r.message = QStringLiteral("备份成功！\n") + QDir::toNativeSeparators(r.path);
    return r;
}

// Refuses a file that is no backup of ours before anything changes; else fills its shape.
Outcome checkBackup(const Database& db, const QString& file, SchemaShape* shape) {
    if (db.isPostgres()) {
        if (fileStart(file, 5) != kPgDumpMagic || !dumpShape(db, file, shape))
            return notOurs();
    } else {
        if (fileStart(file, 16) != kSqliteMagic)
            return notOurs();
        QString error;
        auto probe = Database::openSqlite(file, false, &error);
        if (!probe)
            return notOurs(error);
        *shape = sqliteShape(*probe);
    }
    const QString missing = missingFromSchema(db.dialect(), *shape);
    return missing.isEmpty() ? Outcome::done() : notOurs(missing);
}

Outcome restoreSqlite(Database& db, const QString& file) {
    QString error;
    if (!db.tryExecute(QStringLiteral("ATTACH DATABASE ? AS [backup_source]"), {file}, &error))
        return failed(error);
    Outcome result = Outcome::done(QStringLiteral("还原成功！"));
    try {
        Transaction tx(db);
        // The derived tables are never copied: the upgrade makes them again from the data.
        dropDerivedTables(db);
        const auto live = db.rows(QStringLiteral("select [name] from main.sqlite_master where "
                                                 "[type]='table' and [name] not like 'sqlite_%'"));
        for (const QSqlRecord& r : live)
            db.execute(QStringLiteral("DROP TABLE main.") + quoted(r.value(0).toString()));
        // Tables first, then their rows, then the indexes (faster than indexing row by row).
        const auto objects = db.rows(QStringLiteral(
            "select [type],[name],[sql] from backup_source.sqlite_master where [sql] is not null "
            "and [name] not like 'sqlite_%' and [type] in ('table','index') "
            "order by case [type] when 'table' then 0 else 1 end"));
        for (const QSqlRecord& r : objects) {
            const QString type = r.value(0).toString(), name = r.value(1).toString();
            if (isDerivedTable(name))
                continue;
            db.execute(r.value(2).toString());
            if (type == QLatin1String("table"))
                db.execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM backup_source.%1")
                               .arg(quoted(name)));
        }
        // An older backup is brought up to the current schema before anything lands.
        const UpgradeReport upgrade = upgradeSchema(db, {});
        if (!upgrade.ok())
            throw DatabaseError(upgrade.failures().first().describe(), {});
        tx.commit();
    } catch (const DatabaseError& e) {
        result = failed(e.message());
    }
    db.tryExecute(QStringLiteral("DETACH DATABASE [backup_source]"));
    return result;
}

Outcome restorePostgres(Database& db, const QString& file, const SchemaShape& shape) {
    // pg_restore --clean drops only what the dump holds: a table made since the backup is
    // dropped first, in the same transaction as the rest of the restore.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failed(QStringLiteral("无法建立临时文件夹"));
    QByteArray prologue;
    for (const QString& table : db.tables()) {
        if (!shape.contains(table.toLower()))
            prologue += "DROP TABLE IF EXISTS " + quoted(table).toUtf8() + " CASCADE;\n";
    }
    const QString prologueFile = scratch.filePath(QStringLiteral("prologue.sql"));
    const QString script = scratch.filePath(QStringLiteral("restore.sql"));
    QFile p(prologueFile);
    if (!p.open(QIODevice::WriteOnly) || p.write(prologue) != prologue.size() || !p.flush())
        return failed(p.errorString());
    p.close();
    const ToolRun convert = runPgTool(
        db, QStringLiteral("pg_restore"),
        {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
         QStringLiteral("--no-privileges"), QStringLiteral("--file=") + script, file});
    if (!convert.ok)
        return failed(convert.error);
    // One transaction: on the first error everything is rolled back.
    const ToolRun run =
        runPgTool(db, QStringLiteral("psql"),
                  {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                   QStringLiteral("--dbname=") + db.handle().databaseName(),
                   QStringLiteral("--file=") + prologueFile, QStringLiteral("--file=") + script});
    if (!run.ok)
        return failed(run.error);
    const UpgradeReport upgrade = upgradeSchema(db, {});
    if (!upgrade.ok())
        return failed(upgrade.failures().first().describe());
    // The derived tables are made again from the restored catalogue, not taken from the dump.
    try {
        rebuildDerivedTables(db);
    } catch (const DatabaseError& e) {
        return failed(e.message());
    }
    return Outcome::done(QStringLiteral("还原成功！"));
}

} // namespace

BackupResult backupDatabase(const Database& db, const QString& folder, const QDate& day) {
    return writeBackup(db, folder, day.toString(QStringLiteral("yyyy-MM-dd")));
}

Outcome restoreDatabase(Database& db, const QString& file, const QString& backupFolder) {
    if (!QFileInfo(file).isFile())
        return failed(QStringLiteral("找不到文件 %1").arg(file));
    SchemaShape shape;
    const Outcome check = checkBackup(db, file, &shape);
    if (!check.ok)
        return check;
    // The database about to be replaced is kept beside the backups first.
    if (!backupFolder.isEmpty()) {
        const QString base = db.today().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral("-before-restore-") +
                             QTime::currentTime().toString(QStringLiteral("HHmmss"));
        const BackupResult kept = writeBackup(db, backupFolder, base);
        if (!kept.ok)
            return failed(kept.message);
    }
    return db.isPostgres() ? restorePostgres(db, file, shape) : restoreSqlite(db, file);
}

} // namespace cangshu
