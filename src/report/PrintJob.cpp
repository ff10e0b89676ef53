/*
 * Joins the library's tables and report templates to PDF output. tableQuery and tableRows read a
 * whole table in a fixed order, and rowsOf turns query results into one map per row.
 * dataForTemplate attaches the reader photo hook for the reader templates. printToPdf loads a
 * template by name and renders it through ReportRenderer into a PDF committed through QSaveFile.
 * Print failures come back as a refused PrintOutcome with a reason, while database failures throw
 * DatabaseError.
 */
#include "PrintJob.h"

#include "ReportRenderer.h"
#include "TemplateFiles.h"
#include "core/Database.h"
#include "core/FileTarget.h"
#include "core/ItemKind.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace cangshu::report {

// Matches on the complete base name, ignoring case: "Reader.rpt" and "READERCODE.x" get the hook,
// "reader2.rpt" does not.
ReportData dataForTemplate(const QString& templateName, QList<QVariantMap> rows) {
    ReportData data;
    data.rows = std::move(rows);
    const QString base = QFileInfo(templateName).completeBaseName();
    if (base.compare(QLatin1String("reader"), Qt::CaseInsensitive) == 0 ||
        base.compare(QLatin1String("readerCode"), Qt::CaseInsensitive) == 0)
        data.rowPicture = readerPhotoHook();
    return data;
}

PrintOutcome printToPdf(const ReportTemplate& tpl, const ReportData& data, const QString& pdfPath) {
    PrintOutcome outcome;
    const ReportRenderer renderer(tpl, data);
    // Checked before the target is touched, so an empty report creates no file.
    if (renderer.pageCount() == 0) {
        outcome.refuse(QStringLiteral("没有要打印的数据。"), Reason::NothingToDo);
        return outcome;
    }
    QString error;
    // An empty result means the path cannot be used as a regular file; its error message is passed
    // on.
    const QString path = regularFileTarget(pdfPath, &error);
    if (path.isEmpty()) {
        outcome.refuse(error, Reason::WriteFailed);
        return outcome;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.refuse(QStringLiteral("无法写入文件 %1：%2").arg(pdfPath, file.errorString()),
                       Reason::WriteFailed);
        return outcome;
    }
    {
        // The writer lives only in this block, so it is destroyed before the file is committed.
        QPdfWriter writer(&file);
        // Sets the device units; Units derives its per-millimetre scale from this resolution.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Cangshu"));
        writer.setTitle(tpl.title.isEmpty() ? tpl.name : tpl.title);
        if (!renderer.render(writer, &error)) {
            // A rendering failure carries the renderer's message but no specific reason.
            outcome.refuse(error, Reason::None);
            return outcome; // QSaveFile discards the partial file
        }
    }
    if (!file.commit()) {
        outcome.refuse(QStringLiteral("无法写入文件 %1：%2").arg(pdfPath, file.errorString()),
                       Reason::WriteFailed);
        return outcome;
    }
    outcome.pages = renderer.pageCount();
    outcome.problems = renderer.problems();
    return outcome;
}

PrintOutcome printToPdf(const QString& templateFolder, const QString& templateName,
                        const QList<QVariantMap>& rows, const QString& pdfPath,
                        const QDate& printDate) {
    const LoadedTemplate loaded = loadTemplate(templateFolder, templateName);
    if (!loaded) {
        PrintOutcome outcome;
        outcome.refuse(loaded.error, Reason::BadFile);
        return outcome;
    }
    ReportData data = dataForTemplate(templateName, rows);
    data.printDate = printDate;
    return printToPdf(*loaded.tpl, data, pdfPath);
}

// Consumes the query to its end; column names come from each row's record.
QList<QVariantMap> rowsOf(QSqlQuery& query) {
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    // An error after next() stops means the rows ended early, so the whole read fails instead of
    // returning part of the table.
    const QSqlError e = query.lastError();
    if (e.isValid())
        throw DatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(),
                            query.lastQuery());
    return rows;
}

QList<QVariantMap> tableRows(const Database& db, const QString& table) {
    QSqlQuery query = tableQuery(db, table);
    return rowsOf(query);
}

// The requested name is matched against the database's tables ignoring case; if several differ
// only in case, the last one listed wins.
QSqlQuery tableQuery(const Database& db, const QString& table) {
    QString name;
    for (const QString& t : db.tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        throw DatabaseError(QStringLiteral("数据库中没有表“%1”。").arg(table), {});
    // An item kind's table in number order; the readers and the custom barcodes by theirs.
    static const QHash<QString, QString> orderColumns{
        {QStringLiteral("读者资料"), QStringLiteral("读者编号")},
        {QStringLiteral("barcode"), QStringLiteral("条形码")}};
    // The database's own spelling of the name is used, quoted in brackets.
    QString sql = QStringLiteral("select * from [%1]").arg(name);
    const ItemKind* kind = ItemKind::ofTable(name);
    // Item kind tables sort by their number column. Otherwise any casing of "barcode" maps to the
    // "barcode" key, the reader table uses its own name as key, and a table found in neither place
    // gets no order clause.
    const QString order = kind ? kind->numberColumn
                               : orderColumns.value(name.toLower() == QLatin1String("barcode")
                                                        ? QStringLiteral("barcode")
                                                        : name);
    if (!order.isEmpty())
        sql += QStringLiteral(" order by [%1]").arg(order);
    return db.run(sql);
}

} // namespace cangshu::report
