/*
 * Imports the first sheet of a workbook into one of a fixed set of target tables. matchColumns
 * pairs the sheet's title row with the table's columns. importSheet builds one insert over the
 * matched columns and runs it once per data row inside a single transaction, converting each cell
 * by the schema's column type. It reports counts, the failing row and column, or a refusal.
 * importSpreadsheet only reads the file first, and importSummary turns a finished outcome into the
 * text shown to the operator.
 */
#include "SpreadsheetImport.h"

#include "ImportCell.h"
#include "core/Schema.h"

#include <QSqlError>
#include <QSqlField>
#include <algorithm>

namespace cangshu {

const QString kImportNoFileMessage = QStringLiteral("请先打开Excel文件！");
const QString kImportNoTableMessage = QStringLiteral("请选择要导入的数据表！");
const QString kImportErrorMessage = QStringLiteral(
    "数据导入错误！请检查EXCEL表列名是否与数据库有相同的列名，或者数据库中已经存在相同的号码，"
    "或者EXCEL文件某列格式不匹配！");
const QString kImportDoneMessage = QStringLiteral("导入数据成功！");
const QString kImportCancelledMessage = QStringLiteral("导入已取消，没有导入任何记录！");
const QString kImportNoColumnMatched =
    QStringLiteral("Excel表的列名与数据表的字段名没有一个相同，没有可导入的数据。");

// Example: 10 imported and 2 skipped gives the done message followed by a line with 10 and 2; with
// nothing skipped the message stands alone.
QString importSummary(const ImportOutcome& outcome) {
    if (outcome.skipped == 0)
        return outcome.message;
    return outcome.message + QStringLiteral("\n共导入%1行；跳过%2行：这些行只在与数据表字段名"
                                            "不相同的列中有值。")
                                 .arg(outcome.imported)
                                 .arg(outcome.skipped);
}

const QStringList& importTargets() {
    static const QStringList targets{QStringLiteral("书籍资料"), QStringLiteral("期刊资料"),
                                     QStringLiteral("读者资料"), QStringLiteral("书籍预编"),
                                     QStringLiteral("期刊目录")};
    return targets;
}

QList<ColumnMatch> matchColumns(const QStringList& tableColumns, const QStringList& sheetTitles) {
    QList<ColumnMatch> out;
    // The loop runs over table columns, not titles, so a title used twice feeds only one column.
    // The comparison uses trimmed names, but the stored name keeps the table's own spelling for
    // the SQL.
    for (const QString& column : tableColumns) {
        const QString name = column.trimmed();
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        for (int k = 0; k < sheetTitles.size(); ++k) {
            if (sheetTitles.at(k).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                out.append({column, k});
                break;
            }
        }
    }
    return out;
}

ImportOutcome importSheet(Database& db, const Sheet& sheet, const QString& table,
                          ProgressSink* progress) {
    ImportOutcome out;
    // The checks run in order: an empty sheet is reported before a bad table name.
    if (sheet.rows.isEmpty() || sheet.columnCount == 0) {
        out.refuse(kImportNoFileMessage, Reason::BadFile, QStringLiteral("file"));
        return out;
    }
    const QString target = table.trimmed();
    if (target.isEmpty() || !importTargets().contains(target)) {
        out.refuse(kImportNoTableMessage, Reason::EmptyField, QStringLiteral("table"));
        return out;
    }
    // A select that matches no row still yields the column names without reading any data.
    const QSqlRecord record =
        db.run(QStringLiteral("select * from [%1] where 1=0").arg(target)).record();
    QStringList tableColumns;
    for (int i = 0; i < record.count(); ++i)
        tableColumns << record.fieldName(i);
    // Row 0 is the title row; data starts at index 1.
    const QList<ColumnMatch> matches = matchColumns(tableColumns, sheet.rows.first());
    if (matches.isEmpty()) {
        // Every row would be an empty record.
        out.refuse(kImportErrorMessage, Reason::BadFile);
        out.detail = kImportNoColumnMatched;
        return out;
    }

    QStringList names, marks;
    // Each matched column as the schema defines it; a column the schema does not know takes
    // the cell's text.
    QList<ColumnDef> columns;
    const TableDef* schema = schemaTable(target);
    for (const ColumnMatch& m : matches) {
        names << QStringLiteral("[%1]").arg(m.tableColumn);
        marks << QStringLiteral("?");
        const ColumnDef* def = schema ? schema->column(m.tableColumn) : nullptr;
        // The ColumnDef entries line up with matches by index, as do the ? placeholders, so
        // bindValue(i) reaches the right column.
        columns << (def ? *def : ColumnDef{m.tableColumn, ColumnType::Memo});
    }
    const QString sql = QStringLiteral("insert into [%1] (%2) values (%3)")
                            .arg(target, names.join(u','), marks.join(u','));

    // The range counts the title row too, so setValue(index + 1) reaches the maximum on the last
    // data row: 11 rows give values 2 to 11.
    const int last = int(sheet.rows.size());
    if (progress) {
        progress->setLabel(QStringLiteral("系统正在导入到数据库......"));
        progress->setRange(last);
    }
    // row holds the file row number of the row being worked on and is read by the catch block; it
    // stays 1 if prepare fails.
    int row = 1;
    // The statement outlives the transaction, so that it is freed after the rollback.
    QSqlQuery insert(db.handle());
    try {
        Transaction tx(db);
        if (!insert.prepare(db.dialect().rewrite(sql)))
            throw DatabaseError(insert.lastError().text(), sql);
        for (int index = 1; index < last; ++index) {
            row = sheet.rowNumber(index);
            const QStringList& cells = sheet.rows.at(index);
            // A row counts as blank by its matched cells alone, trimmed. cells.value gives an
            // empty text for a column past the row's end, since rows stop at their last value.
            const bool blank =
                std::all_of(matches.begin(), matches.end(), [&](const ColumnMatch& m) {
                    return cells.value(m.sheetColumn).trimmed().isEmpty();
                });
            if (blank) {
                ++out.skipped;
                continue;
            }
            for (int i = 0; i < matches.size(); ++i) {
                const QString cell = cells.value(matches.at(i).sheetColumn);
                QVariant value;
                QString why;
                // The first cell that fails conversion aborts the whole import through the catch
                // below. Its text is cut to 40 characters plus an ellipsis for the message.
                if (!importCellValue(columns.at(i), cell, &value, &why)) {
                    out.failingColumn = columns.at(i).name;
                    const QString shown = cell.size() > 40 ? cell.left(40) + u'…' : cell;
                    throw DatabaseError(
                        QStringLiteral("%1列的值“%2”%3").arg(columns.at(i).name, shown, why), sql);
                }
                insert.bindValue(i, value);
            }
            if (!insert.exec()) {
                const QSqlError e = insert.lastError();
                // The driver's own text is used when it has one; otherwise Qt's summary is used.
                throw DatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(), sql);
            }
            ++out.imported;
            if (progress) {
                progress->setLabel(QStringLiteral("系统正在导入到数据库... %1").arg(row));
                progress->setValue(index + 1);
                // Cancel is checked only after a row was stored and only when a sink was given.
                if (progress->isCancelled()) {
                    // Leaving the transaction uncommitted takes back every row.
                    out.imported = 0;
                    out.refuse(kImportCancelledMessage, Reason::Cancelled);
                    return out;
                }
            }
        }
        insert.finish();
        // From here a failure belongs to no single row, so a failed commit reports failingRow 0.
        row = 0;
        tx.commit();
    } catch (const DatabaseError& e) {
        // Every failure inside the try reports nothing imported, since the transaction was never
        // committed.
        out.imported = 0;
        out.refuse(kImportErrorMessage, Reason::DatabaseFailed);
        out.failingRow = row;
        out.detail = e.message();
        return out;
    }
    out.message = kImportDoneMessage;
    return out;
}

ImportOutcome importSpreadsheet(Database& db, const QString& file, const QString& table,
                                ProgressSink* progress) {
    Sheet sheet;
    QString error;
    // A file that cannot be read is refused like a missing file, with the reader's reason in
    // detail.
    if (!readSpreadsheet(file, &sheet, &error)) {
        ImportOutcome out;
        out.refuse(kImportNoFileMessage, Reason::BadFile, QStringLiteral("file"));
        out.detail = error;
        return out;
    }
    return importSheet(db, sheet, table, progress);
}

} // namespace cangshu
