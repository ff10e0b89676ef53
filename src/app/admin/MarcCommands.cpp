// cangshu-admin import-marc: the MARC import with the mappings as stored.
#include "Commands.h"

#include "marc/MarcFile.h"
#include "marc/MarcImport.h"

#include <QJsonArray>

namespace cangshu::admin {

// Flags and --into are read before the positional words, and exactly one file is required; --into
// must be book, precat or periodical. The steps then run in order: open the file, require records,
// load the stored mappings for the target, preview, require at least one previewed row, then
// import. Every input problem up to the import is reported as a usage error.
int cmdImportMarc(AdminContext& ctx, const QStringList& args) {
    static const char* usage =
        "usage: import-marc FILE --into book|precat|periodical [--auto-number] [--auto-callno]";
    ArgReader reader(args);
    const QString into = reader.option(QStringLiteral("--into"));
    MarcImportOptions options;
    options.autoNumber = reader.flag(QStringLiteral("--auto-number"));
    options.autoCallNumber = reader.flag(QStringLiteral("--auto-callno"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1)
        throw CommandError{Usage, QString::fromUtf8(usage)};
    if (into == QLatin1String("book"))
        options.target = MarcImportTarget::Books;
    else if (into == QLatin1String("precat"))
        options.target = MarcImportTarget::PreCatalogue;
    else if (into == QLatin1String("periodical"))
        options.target = MarcImportTarget::Periodicals;
    else
        throw CommandError{Usage, QString::fromUtf8(usage)};

    // A file without one readable record is bad input: the window's message and the reason.
    const QString noRecords = QStringLiteral("请先预览Marc数据！");
    QString error;
    MarcRecordFile records;
    if (!records.open(rest[0], &error))
        throw CommandError{Usage, noRecords + u'\n' + rest[0] + QStringLiteral(": ") + error};
    if (records.isEmpty())
        throw CommandError{Usage,
                           noRecords + u'\n' + rest[0] + QStringLiteral(": 文件中没有Marc记录")};
    Database& db = ctx.library();
    const MarcMappingLoad mapping = loadMarcMappings(db, options.target);
    if (!mapping.error.isEmpty())
        throw CommandError{Usage, mapping.error};
    const MarcPreview preview = previewMarcRecords(records, mapping.mappings);
    // With no previewed row, the first skipped record's reason is shown. If nothing was recorded
    // as skipped, value(0) yields a default entry, so the reason part is empty.
    if (preview.rows.isEmpty())
        throw CommandError{Usage, noRecords + QStringLiteral("\nrecord 1: ") +
                                      preview.skipped.value(0).reason};
    const MarcImportOutcome r = importMarcPreview(db, records, preview, mapping.mappings, options);
    if (!r.ok)
        throw CommandError{Refused, r.message};

    QJsonArray failed;
    QStringList lines{
        r.message,
        QStringLiteral("imported %1 records (%2 rows)").arg(r.recordsImported).arg(r.rowsWritten)};
    // Record indices are zero-based internally and printed one-based, so record 0 appears as
    // "record 1".
    for (const MarcSkippedRecord& s : preview.skipped) {
        failed.append(QJsonObject{{"record", s.record + 1}, {"reason", s.reason}});
        lines << QStringLiteral("failed: record %1: %2").arg(s.record + 1).arg(s.reason);
    }
    // skippedCount can exceed the named skips; for example, 12 skipped with 10 listed adds "2 more
    // records could not be read" to the text only, not to the JSON.
    if (const qsizetype unnamed = preview.skippedCount - preview.skipped.size(); unnamed > 0)
        lines << QStringLiteral("failed: %1 more records could not be read").arg(unnamed);
    // Import failures go into the same failed array after the preview skips, each also carrying
    // the record's number.
    for (const MarcImportFailure& f : r.failures) {
        failed.append(
            QJsonObject{{"record", f.record + 1}, {"number", f.number}, {"reason", f.reason}});
        lines
            << QStringLiteral("failed: record %1 %2: %3").arg(f.record + 1).arg(f.number, f.reason);
    }
    ctx.print({{"imported", r.recordsImported}, {"rows", r.rowsWritten}, {"failed", failed}},
              lines.join(u'\n'));
    return Done;
}

} // namespace cangshu::admin
