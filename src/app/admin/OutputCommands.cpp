// Commands that write files or take them in: export, import-excel, print, barcodes,
// backup, restore.
#include "Commands.h"

#include "core/OperatorSql.h"
#include "labels/CustomBarcodes.h"
#include "listtools/Export.h"
#include "listtools/SpreadsheetImport.h"
#include "report/PrintJob.h"
#include "shell/Maintenance.h"

#include <QFileInfo>

namespace cangshu::admin {

namespace {

// --table TABLE or --sql SELECT, exactly one of them: a table of the library, or one
// read-only SELECT.
QString tableOrSelect(const Database& db, ArgReader& reader, const char* usage) {
    const QString table = reader.option(QStringLiteral("--table"));
    const QString sql = reader.option(QStringLiteral("--sql"));
    // Equal emptiness means both options were given or neither was, and both cases are usage
    // errors.
    if (table.isEmpty() == sql.isEmpty())
        throw CommandError{Usage, QString::fromUtf8(usage)};
    if (!table.isEmpty()) {
        // A table name must exist in the library; it is returned as is for the exporter or report
        // to read.
        if (!db.hasTable(table))
            throw CommandError{Usage, QStringLiteral("no such table: %1").arg(table)};
        return table;
    }
    // The statement itself is proven where it runs (runOperatorSql).
    if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        throw CommandError{Usage, QStringLiteral("--sql takes one read-only SELECT statement")};
    return sql;
}

} // namespace

// The source is resolved first, so a bad --table or --sql is reported before a missing --out. A
// refused statement maps to a usage error, and a database error or an unsuccessful export maps to
// a failure.
int cmdExport(AdminContext& ctx, const QStringList& args) {
    static const char* usage =
        "usage: export (--table TABLE | --sql SELECT) --format xlsx|rtf|txt|htm --out FILE";
    ArgReader reader(args);
    Database& db = ctx.library();
    const QString source = tableOrSelect(db, reader, usage);
    const QString formatName = reader.option(QStringLiteral("--format"));
    const QString out = reader.option(QStringLiteral("--out"));
    if (out.isEmpty() || !reader.positional().isEmpty())
        throw CommandError{Usage, QString::fromUtf8(usage)};
    ExportFormat format;
    if (!exportFormatFromName(formatName, &format))
        throw CommandError{Usage, QStringLiteral("--format must be xlsx, rtf, txt or htm")};
    ExportOutcome r;
    try {
        r = exportQuery(db, source, format, out);
    } catch (const OperatorSqlRefused& e) {
        throw CommandError{Usage, e.message()}; // a refused statement
    } catch (const DatabaseError& e) {
        throw CommandError{Failure, e.message()};
    }
    if (!r.ok)
        throw CommandError{Failure, r.message};
    ctx.print({{"file", out}, {"rows", r.rows}},
              QStringLiteral("%1 rows written to %2").arg(r.rows).arg(out));
    return Done;
}

int cmdImportExcel(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    const QString table = reader.option(QStringLiteral("--table"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1 || table.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: import-excel FILE --table TABLE")};
    // The table must be one of importTargets(), and the error lists them separated by spaces.
    if (!importTargets().contains(table))
        throw CommandError{
            Usage, QStringLiteral("--table must be one of: %1").arg(importTargets().join(u' '))};
    const ImportOutcome r = importSpreadsheet(ctx.library(), rest[0], table);
    if (!r.ok) {
        QString text = r.message;
        // A failing row adds its number and detail, for example "row 7: ...". Without a row, any
        // detail is appended on its own line.
        if (r.failingRow > 0)
            text += QStringLiteral("\nrow %1: %2").arg(r.failingRow).arg(r.detail);
        else if (!r.detail.isEmpty())
            text += u'\n' + r.detail;
        // A file that cannot be read or holds a value of the wrong type is bad input; a row the
        // database refused is a failure.
        const bool badInput = r.failingRow == 0 || !r.failingColumn.isEmpty();
        // For example, row 7 with a failingColumn is bad input (Usage), while row 7 without a
        // column is a database refusal (Failure).
        throw CommandError{badInput ? Usage : Failure, text};
    }
    ctx.print(
        {{"table", table}, {"imported", r.imported}, {"skipped", r.skipped}},
        QStringLiteral("%1\n%2 rows, %3 skipped").arg(r.message).arg(r.imported).arg(r.skipped));
    return Done;
}

// The template, the PDF path and exactly one of --table or --sql are required. Rows are read in a
// separate step so that a read error is reported as a failure. The PDF is dated with the library's
// today(). A NothingToDo reason maps to a refusal, WriteFailed to a failure, and any other reason
// to a usage error.
int cmdPrint(AdminContext& ctx, const QStringList& args) {
    static const char* usage =
        "usage: print --template NAME (--table TABLE | --sql SELECT) --pdf FILE";
    ArgReader reader(args);
    const QString name = reader.option(QStringLiteral("--template"));
    const QString table = reader.option(QStringLiteral("--table"));
    const QString sql = reader.option(QStringLiteral("--sql"));
    const QString pdf = reader.option(QStringLiteral("--pdf"));
    if (name.isEmpty() || pdf.isEmpty() || table.isEmpty() == sql.isEmpty() ||
        !reader.positional().isEmpty())
        throw CommandError{Usage, QString::fromUtf8(usage)};
    Database& db = ctx.library();
    QSqlQuery query;
    try {
        query = table.isEmpty() ? runOperatorSql(db, sql, {}) : report::tableQuery(db, table);
    } catch (const OperatorSqlRefused& e) {
        throw CommandError{Usage, e.message()}; // a refused statement
    } catch (const DatabaseError& e) {
        throw CommandError{Failure, e.message()}; // accepted, but a row could not be read
    }
    QList<QVariantMap> rows;
    try {
        rows = report::rowsOf(query);
    } catch (const DatabaseError& e) {
        throw CommandError{Failure, e.message()}; // a row that could not be read
    }
    const report::PrintOutcome r =
        report::printToPdf(ctx.home.reportFolder(), name, rows, pdf, db.today());
    if (!r.ok)
        throw CommandError{r.reason == Reason::NothingToDo   ? Refused
                           : r.reason == Reason::WriteFailed ? Failure
                                                             : Usage,
                           r.message};
    // Problems with a written PDF go to standard error only; the command still succeeds.
    for (const QString& p : r.problems)
        std::fprintf(stderr, "%s\n", qPrintable(p));
    ctx.print({{"file", pdf}, {"pages", r.pages}, {"rows", static_cast<int>(rows.size())}},
              QStringLiteral("%1 pages written to %2").arg(r.pages).arg(pdf));
    return Done;
}

// All options are read before the sub-command word, so "clear" accepts and ignores them. For
// generate, checkSeries rejects a bad series as a usage error before the database is touched.
int cmdBarcodes(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    report::BarcodeSeries s;
    s.width = reader.option(QStringLiteral("--width"));
    s.start = reader.option(QStringLiteral("--start"));
    s.count = reader.option(QStringLiteral("--count"));
    s.prefix = reader.option(QStringLiteral("--prefix"));
    s.suffix = reader.option(QStringLiteral("--suffix"));
    s.top = reader.option(QStringLiteral("--top"));
    s.bottom = reader.option(QStringLiteral("--bottom"));
    const QStringList rest = reader.positional();
    if (rest == QStringList{QStringLiteral("clear")}) {
        const QString message = report::clearBarcodes(ctx.library());
        ctx.print({{"cleared", true}}, message);
        return Done;
    }
    if (rest != QStringList{QStringLiteral("generate")})
        throw CommandError{
            Usage,
            QStringLiteral("usage: barcodes generate --width W --start S --count N "
                           "[--prefix P] [--suffix X] [--top T] [--bottom B] | barcodes clear")};
    const report::BarcodeOutcome check = report::checkSeries(s);
    if (!check.ok)
        throw CommandError{Usage, check.message};
    // The command line appends to what is there, as the window does once its question is answered.
    const report::BarcodeOutcome r = report::generateBarcodes(ctx.library(), s, true);
    if (!r.ok)
        throw CommandError{Refused, r.message};
    ctx.print({{"generated", r.generated}}, QStringLiteral("%1 barcodes").arg(r.generated));
    return Done;
}

// Writes the backup into the home's backup folder, dated by the library's today(), and prints the
// resulting path.
int cmdBackup(AdminContext& ctx, const QStringList& args) {
    if (!args.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: backup")};
    Database& db = ctx.library();
    const BackupResult r = backupDatabase(db, ctx.home.backupFolder(), db.today());
    if (!r.ok)
        throw CommandError{Failure, r.message};
    ctx.print({{"file", r.path}}, r.path);
    return Done;
}

int cmdRestore(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: restore FILE")};
    // Only an existing regular file is accepted; a directory or missing path is a usage error.
    if (!QFileInfo(args[0]).isFile())
        throw CommandError{Usage, QStringLiteral("no such file: %1").arg(args[0])};
    // The backup folder is passed along with the file. A BadFile reason is a usage error, and any
    // other unsuccessful restore is a failure.
    const Outcome r = restoreDatabase(ctx.library(), args[0], ctx.home.backupFolder());
    if (!r.ok)
        throw CommandError{r.reason == Reason::BadFile ? Usage : Failure, r.message};
    ctx.print({{"restored", args[0]}}, r.message);
    return Done;
}

} // namespace cangshu::admin
