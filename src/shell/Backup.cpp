// The backup of the live database and its restore, on both engines.
#include "Maintenance.h"
#include "PgTools.h"

#include "core/DerivedTables.h"
#include "core/PostgresCopy.h"
#include "core/Schema.h"
#include "core/SchemaUpgrade.h"
#include "core/ServerRole.h"
#include "core/SqlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>
#include <cstdio>
#include <fcntl.h>
#include <optional>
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

Outcome failed(const QString& reason) {
    return Outcome::refused(QStringLiteral("还原失败：") + reason, {}, Reason::DatabaseFailed);
}

Outcome notOurs(const QString& reason = {}) {
    return Outcome::refused(QStringLiteral("不是本系统的备份文件！") +
                                (reason.isEmpty() ? QString() : u'\n' + reason),
                            {}, Reason::BadFile);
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
                       QStringLiteral("--dbname=") + db.connectionString()});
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

// A backup file's tables of ours must be plain tables: reading a view, a virtual table or a
// computed column would run what the file says. Its other tables, views and triggers are
// never read.
QString notPlainTables(const Database& probe) {
    QStringList refused;
    for (const TableDef& t : schemaTables()) {
        const auto row = probe.row(
            QStringLiteral("select [type], [sql] from sqlite_master where [name]=? collate nocase"),
            {t.name});
        if (!row)
            continue;
        const bool plain = row->value(0).toString() == QLatin1String("table") &&
                           !row->value(1).toString().trimmed().startsWith(
                               QLatin1String("create virtual"), Qt::CaseInsensitive);
        bool computed = false;
        if (plain) {
            QSqlQuery columns =
                probe.run(QStringLiteral("select [hidden] from pragma_table_xinfo(?)"), {t.name});
            while (columns.next())
                computed = computed || columns.value(0).toInt() >= 2;
        }
        if (!plain || computed)
            refused << t.name;
    }
    return refused.isEmpty()
               ? QString()
               : QStringLiteral("%1 不是普通的表").arg(refused.join(QStringLiteral("、")));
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
        probe->tryExecute(QStringLiteral("PRAGMA trusted_schema=OFF"));
        try {
            if (const QString refused = notPlainTables(*probe); !refused.isEmpty())
                return notOurs(refused);
        } catch (const DatabaseError& e) {
            return notOurs(e.message());
        }
        *shape = sqliteShape(*probe);
    }
    const QString missing = missingFromSchema(db.dialect(), *shape);
    return missing.isEmpty() ? Outcome::done() : notOurs(missing);
}

// One table of ours as it is live, and what the backup holds of it.
struct TableRestore {
    const TableDef* def;
    QString live;        // the table's name as the engine has it
    QStringList columns; // its live columns that the backup holds too, as named live
    QStringList missing; // its live columns the backup lacks
    bool inBackup = false;
};

// The library's tables, live (brought up to the current schema first) against the backup.
QList<TableRestore> restorePlan(Database& db, const SchemaShape& shape) {
    const UpgradeReport upgrade = upgradeSchema(db, {});
    if (!upgrade.ok())
        throw DatabaseError(upgrade.failures().first().describe(), {});
    QList<TableRestore> plan;
    for (const TableDef& t : schemaTables()) {
        if (!db.hasTable(t.name))
            continue;
        TableRestore r{&t, db.dialect().storedName(t.name), {}, {}, false};
        const auto held = shape.constFind(r.live.toLower());
        r.inBackup = held != shape.constEnd();
        for (const QString& c : db.columns(t.name)) {
            if (r.inBackup && held->contains(c.toLower()))
                r.columns << c;
            else
                r.missing << c;
        }
        plan << r;
    }
    return plan;
}

// Empties the library's tables: at once where the connection may, else row by row.
void emptyTables(Database& db, const QList<TableRestore>& plan) {
    // The tables derived from the catalogue go first (no trigger keeps them in step meanwhile)
    // and are made again from the restored rows, never taken from the backup; where the login
    // may not, their triggers keep them in step as the rows are emptied and copied in.
    if (mayChangeSchema(db))
        dropDerivedTables(db);
    QStringList names;
    for (const TableRestore& t : plan)
        names << quotedIdentifier(t.live);
    if (db.isPostgres()) {
        db.execute(QStringLiteral("SAVEPOINT restore_empty"));
        QString error;
        if (db.tryExecute(QStringLiteral("TRUNCATE ") + names.join(QStringLiteral(", ")), {},
                          &error)) {
            db.execute(QStringLiteral("RELEASE SAVEPOINT restore_empty"));
            return;
        }
        db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT restore_empty"));
    }
    for (const QString& n : names)
        db.execute(QStringLiteral("DELETE FROM ") + n);
}

// What the backup did not hold is filled as the upgrade fills it; the keys go on after the
// largest one restored.
void finishRestore(Database& db, const QList<TableRestore>& plan) {
    for (const TableRestore& t : plan) {
        if (!t.inBackup) {
            fillCreatedTable(db, t.def->name);
            continue;
        }
        for (const QString& c : t.missing)
            fillAddedColumn(db, t.def->name, c);
    }
    for (const TableRestore& t : plan) {
        const QString key = db.dialect().storedName(t.def->keyColumn());
        if (key.isEmpty() || !t.columns.contains(key, Qt::CaseInsensitive))
            continue;
        if (db.isPostgres()) {
            db.run(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce((select "
                                  "max(%1) from %2), 0) + 1, false)")
                       .arg(quotedIdentifier(key), quotedIdentifier(t.live)),
                   {quotedIdentifier(t.live), key});
        } else if (db.hasTable(QStringLiteral("sqlite_sequence"))) {
            db.execute(QStringLiteral("delete from main.sqlite_sequence where name=?"), {t.live});
            db.execute(QStringLiteral("insert into main.sqlite_sequence (name, seq) select ?, "
                                      "max(%1) from main.%2 having max(%1) is not null")
                           .arg(quotedIdentifier(key), quotedIdentifier(t.live)),
                       {t.live});
        }
    }
    if (mayChangeSchema(db))
        ensureDerivedTables(db);
}

Outcome restoreSqlite(Database& db, const QString& file, const SchemaShape& shape) {
    // What the attached file's schema says is never trusted to run functions.
    const QVariant trusted = db.scalar(QStringLiteral("PRAGMA trusted_schema"));
    db.tryExecute(QStringLiteral("PRAGMA trusted_schema=OFF"));
    QString error;
    if (!db.tryExecute(QStringLiteral("ATTACH DATABASE ? AS [backup_source]"), {file}, &error))
        return failed(error);
    Outcome result = Outcome::done(QStringLiteral("还原成功！"));
    try {
        Transaction tx(db);
        const QList<TableRestore> plan = restorePlan(db, shape);
        emptyTables(db, plan);
        for (const TableRestore& t : plan) {
            if (!t.inBackup || t.columns.isEmpty())
                continue;
            QStringList cols;
            for (const QString& c : t.columns)
                cols << quotedIdentifier(c);
            db.execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM backup_source.%1")
                           .arg(quotedIdentifier(t.live), cols.join(u',')));
        }
        finishRestore(db, plan);
        tx.commit();
    } catch (const DatabaseError& e) {
        result = failed(e.message());
    }
    db.tryExecute(QStringLiteral("DETACH DATABASE [backup_source]"));
    db.tryExecute(QStringLiteral("PRAGMA trusted_schema=%1").arg(trusted.toInt()));
    return result;
}

// The dump's data blocks as pg_restore prints them ("COPY <table> (<columns>) FROM stdin;",
// the rows, "\."), into the library's tables: only the columns both sides know, as values.
class DumpDataLoader {
public:
    DumpDataLoader(Database& db, const QList<TableRestore>& plan) : m_db(db) {
        for (const TableRestore& t : plan)
            if (t.inBackup)
                m_tables.insert(t.live.toLower(), &t);
    }

    // False with the reason when the output is not what pg_restore prints for a dump.
    bool line(const QByteArray& text) {
        try {
            if (m_inBlock)
                return dataLine(text);
            if (text.startsWith("COPY "))
                return header(QString::fromUtf8(text));
            return true; // settings, comments and the rest: never run
        } catch (const DatabaseError& e) {
            m_error = e.message();
            return false;
        }
    }
    QString error() const { return m_error.isEmpty() && m_inBlock ? damaged() : m_error; }

private:
    static QString damaged() { return QStringLiteral("备份文件中的数据已损坏"); }

    static QString unquoted(QString token) {
        if (token.startsWith(u'"'))
            token = token.mid(1, token.size() - 2)
                        .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return token.toLower();
    }

    bool header(const QString& text) {
        static const QRegularExpression copy(QStringLiteral(
            R"(^COPY (?:(?:"(?:[^"]|"")*"|[^ ."(]+)\.)?("(?:[^"]|"")*"|[^ ."(]+) \((.*)\) FROM stdin;$)"));
        const auto m = copy.match(text);
        if (!m.hasMatch()) {
            m_error = damaged();
            return false;
        }
        static const QRegularExpression name(QStringLiteral(R"("(?:[^"]|"")*"|[^ ,"]+)"));
        QStringList dumped;
        for (auto it = name.globalMatch(m.captured(2)); it.hasNext();)
            dumped << unquoted(it.next().captured(0));
        m_inBlock = true;
        m_keep.clear();
        m_fields = dumped.size();
        const auto table = m_tables.constFind(unquoted(m.captured(1)));
        if (table == m_tables.constEnd() || m_done.contains(table.key()))
            return true; // not ours (or a second block of it): its rows are passed over
        m_done.insert(table.key());
        QStringList columns;
        for (qsizetype i = 0; i < dumped.size(); ++i) {
            for (const QString& c : (*table)->columns) {
                if (c.toLower() == dumped[i]) {
                    m_keep << int(i);
                    columns << c;
                    break;
                }
            }
        }
        if (!columns.isEmpty())
            m_copy.emplace(m_db, (*table)->live, columns);
        m_all = m_keep.size() == dumped.size();
        return true;
    }

    bool dataLine(const QByteArray& text) {
        if (text == "\\.") {
            m_inBlock = false;
            if (m_copy) {
                m_copy->finish();
                m_copy.reset();
            }
            return true;
        }
        if (!m_copy)
            return true;
        // Tabs inside values are written as \t: a raw tab always ends a field.
        if (text.count('\t') + 1 != m_fields) {
            m_error = damaged();
            return false;
        }
        if (m_all) {
            m_copy->row(text);
            return true;
        }
        const QList<QByteArray> fields = text.split('\t');
        QByteArray kept;
        for (int i : std::as_const(m_keep)) {
            if (!kept.isEmpty() || i != m_keep.first())
                kept += '\t';
            kept += fields.at(i);
        }
        m_copy->row(kept);
        return true;
    }

    Database& m_db;
    QHash<QString, const TableRestore*> m_tables;
    QSet<QString> m_done;
    bool m_inBlock = false, m_all = false;
    qsizetype m_fields = 0;
    QList<int> m_keep;
    std::optional<PostgresCopyIn> m_copy;
    QString m_error;
};

Outcome restorePostgres(Database& db, const QString& file, const SchemaShape& shape) {
    try {
        Transaction tx(db);
        const QList<TableRestore> plan = restorePlan(db, shape);
        emptyTables(db, plan);
        DumpDataLoader loader(db, plan);
        // Only the data comes out of the dump; nothing of what pg_restore prints runs.
        const ToolRun run = streamPgTool(
            db, QStringLiteral("pg_restore"),
            {QStringLiteral("--data-only"), QStringLiteral("--file=-"), file},
            [&](const QByteArray& line) { return loader.line(line); }, qsizetype(1) << 30);
        if (!run.ok || !loader.error().isEmpty())
            return failed(loader.error().isEmpty() ? run.error : loader.error());
        finishRestore(db, plan);
        tx.commit();
    } catch (const DatabaseError& e) {
        return failed(e.message());
    }
    return Outcome::done(QStringLiteral("还原成功！"));
}

// A name for the copy of the database a restore replaces that no earlier copy has: three
// restores within one second keep three copies.
QString beforeRestoreName(const Database& db, const QString& folder) {
    const QString base = db.today().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral("-before-restore-") +
                         QTime::currentTime().toString(QStringLiteral("HHmmss"));
    QString name = base;
    for (int n = 2; !QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files).isEmpty();
         ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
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
        const BackupResult kept =
            writeBackup(db, backupFolder, beforeRestoreName(db, backupFolder));
        if (!kept.ok)
            return failed(kept.message);
    }
    return db.isPostgres() ? restorePostgres(db, file, shape) : restoreSqlite(db, file, shape);
}

} // namespace cangshu
