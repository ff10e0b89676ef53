/*
 * Writes query rows to Excel, Word (RTF), tab-separated text or HTML files. exportQuery turns a
 * table name or a SELECT into a QueryRowSource, counting its rows first when progress is shown,
 * and hands it to exportRows. exportRows picks a writer by format, has it fill a temporary file
 * beside the target, then renames that file over the target. The text, HTML and RTF writers share
 * writeTable, which writes a head, one piece per row and a tail, while the xlsx writer drives
 * libxlsxwriter itself. Each writer pulls rows through RowSource::next and reports through
 * ProgressStep, which also polls the sink for cancellation.
 */
#include "Export.h"

#include "CellText.h"
#include "core/FileTarget.h"
#include "core/OperatorSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace cangshu {

const QList<ExportFormatInfo>& exportFormats() {
    // Built once on first call and returned by reference, so the entries stay valid for the whole
    // program.
    static const QList<ExportFormatInfo> formats{
        {ExportFormat::Xlsx, QStringLiteral("导出数据到Excel"), QStringLiteral(".xlsx"),
         QStringLiteral("Excel文件(*.xlsx)")},
        {ExportFormat::Rtf, QStringLiteral("导出数据到Word"), QStringLiteral(".rtf"),
         QStringLiteral("Word文件(*.rtf)")},
        {ExportFormat::Text, QStringLiteral("导出数据到文本文件(.txt)"), QStringLiteral(".txt"),
         QStringLiteral("文本文件(*.txt)")},
        {ExportFormat::Html, QStringLiteral("导出数据到网页文件(.htm)"), QStringLiteral(".htm"),
         QStringLiteral("网页文件(*.htm)")},
    };
    return formats;
}

const ExportFormatInfo& exportFormatInfo(ExportFormat format) {
    for (const ExportFormatInfo& f : exportFormats())
        if (f.format == format)
            return f;
    // Reached only for a format absent from the list, in which case the first entry, the Excel
    // one, is returned.
    return exportFormats().first();
}

bool exportFormatFromName(const QString& name, ExportFormat* format) {
    // Matching ignores blanks and case, so " XLS " becomes "xls" and selects Xlsx; *format is left
    // untouched when false is returned.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("xlsx") || n == QLatin1String("xls") || n == QLatin1String("excel"))
        *format = ExportFormat::Xlsx;
    else if (n == QLatin1String("rtf") || n == QLatin1String("word"))
        *format = ExportFormat::Rtf;
    else if (n == QLatin1String("txt") || n == QLatin1String("text"))
        *format = ExportFormat::Text;
    else if (n == QLatin1String("htm") || n == QLatin1String("html"))
        *format = ExportFormat::Html;
    else
        return false;
    return true;
}

QueryRowSource::QueryRowSource(QSqlQuery query, QStringList fields, QStringList titles, int hint)
    : m_query(std::move(query)), m_hint(hint) {
    const QSqlRecord record = m_query.record();
    // With no fields, every record column is exported in query order, titled by its own name.
    if (fields.isEmpty()) {
        for (int i = 0; i < record.count(); ++i) {
            m_indexes << i;
            m_titles << record.fieldName(i);
        }
        return;
    }
    for (int i = 0; i < fields.size(); ++i) {
        // Fields are looked up by record name; a field the query lacks aborts construction with a
        // DatabaseError instead of exporting a shorter row.
        const int index = record.indexOf(fields.at(i));
        if (index < 0)
            throw DatabaseError(QStringLiteral("no column %1 in the list").arg(fields.at(i)), {});
        m_indexes << index;
        // Titles may be shorter than fields: fields ["a","b"] with titles ["A"] give the titles
        // "A" and "b".
        m_titles << (i < titles.size() ? titles.at(i) : fields.at(i));
    }
}

bool QueryRowSource::next() {
    if (m_query.next())
        return true;
    // next() also returns false when a row fails to read, so the error is kept to tell that case
    // apart from a true end; the driver's own text is preferred over Qt's summary.
    const QSqlError e = m_query.lastError();
    if (e.isValid())
        m_error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return false;
}

namespace {

const QString kCancelled = QStringLiteral("cancelled");

class ProgressStep {
public:
    ProgressStep(ProgressSink* sink, int total) : m_sink(sink) {
        // A total of zero or less, such as the -1 of an unknown count, is passed on as range 0.
        if (m_sink)
            m_sink->setRange(total > 0 ? total : 0);
    }
    // Reports every 200 rows: often enough to keep moving, rarely enough to cost nothing.
    bool step(int row) {
        if (!m_sink)
            return true;
        // The value is sent at rows 200, 400 and so on, but cancellation is checked after every
        // row.
        if (row % 200 == 0)
            m_sink->setValue(row);
        return !m_sink->isCancelled();
    }

private:
    ProgressSink* m_sink;
};

QString escapeHtml(const QString& s) {
    return s.toHtmlEscaped();
}

QByteArray rtfText(const QString& s) {
    QByteArray out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The text, HTML and RTF files: a head made from the titles, a piece per row and a tail.
// Each writer gets the temporary path and writes the whole file.
template <typename Head, typename Row>
ExportOutcome writeTable(const QString& path, RowSource& rows, ProgressSink* progress, Head head,
                         Row row, const QByteArray& tail) {
    ExportOutcome out;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        out.refuse(f.errorString(), Reason::WriteFailed);
        return out;
    }
    // Constructing the step sets the progress range before any row is read.
    ProgressStep steps(progress, rows.rowCountHint());
    const QStringList titles = rows.titles();
    f.write(head(titles));
    QStringList cells;
    while (rows.next()) {
        cells.clear();
        // Exactly one cell is read per title, so value() only gets column indexes the source
        // announced.
        for (int c = 0; c < titles.size(); ++c)
            cells << cellText(rows.value(c));
        f.write(row(cells));
        // On cancel the partly written file stays at the temporary path, and exportRows removes
        // it.
        if (!steps.step(++out.rows)) {
            out.refuse(kCancelled, Reason::Cancelled);
            return out;
        }
    }
    // Checked after the loop because next() stops both at the end and on a read error; after such
    // an error the tail is never written.
    if (!rows.error().isEmpty()) {
        out.refuse(rows.error(), Reason::DatabaseFailed);
        return out;
    }
    f.write(tail);
    if (!f.flush() || f.error() != QFileDevice::NoError)
        out.refuse(f.errorString(), Reason::WriteFailed);
    return out;
}

// Cells split by TAB, lines by CR LF, no line end after the last line.
ExportOutcome writeText(const QString& path, RowSource& rows, ProgressSink* progress) {
    // The line break goes before each row instead of after it, so titles A,B and one row 1,2 give
    // "A\tB\r\n1\t2" with nothing after the last cell.
    return writeTable(
        path, rows, progress, [](const QStringList& titles) { return titles.join(u'\t').toUtf8(); },
        [](const QStringList& cells) { return "\r\n" + cells.join(u'\t').toUtf8(); }, {});
}

ExportOutcome writeHtml(const QString& path, RowSource& rows, ProgressSink* progress) {
    // Titles and cells go through toHtmlEscaped, so a '<' or '&' in the data stays text inside the
    // table.
    const auto head = [](const QStringList& titles) {
        QString text = QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n"
            "<title>导出数据</title>\n</head>\n<body>\n"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead>\n<tr>");
        for (const QString& t : titles)
            text += QStringLiteral("<th>") + escapeHtml(t) + QStringLiteral("</th>");
        return (text + QStringLiteral("</tr>\n</thead>\n<tbody>\n")).toUtf8();
    };
    const auto row = [](const QStringList& cells) {
        QString line = QStringLiteral("<tr>");
        for (const QString& cell : cells)
            line += QStringLiteral("<td>") + escapeHtml(cell) + QStringLiteral("</td>");
        return (line + QStringLiteral("</tr>\n")).toUtf8();
    };
    return writeTable(path, rows, progress, head, row, "</tbody>\n</table>\n</body>\n</html>\n");
}

ExportOutcome writeRtf(const QString& path, RowSource& rows, ProgressSink* progress) {
    QByteArray rowHead;
    // rtfRow reads rowHead by reference. It is empty until head runs, which writeTable does before
    // any row, so every row, titles included, gets the same borders and cell edges.
    const auto rtfRow = [&rowHead](const QStringList& cells, bool bold) {
        QByteArray line = rowHead;
        for (const QString& cell : cells) {
            line += "\\pard\\intbl ";
            if (bold)
                line += "\\b ";
            line += rtfText(cell);
            if (bold)
                line += "\\b0";
            line += "\\cell\n";
        }
        return line + "\\row\n";
    };
    const auto head = [&](const QStringList& titles) {
        // Equal columns across a landscape-wide table, in twips.
        const int cellWidth = titles.isEmpty() ? 1440 : qMax(900, 13000 / int(titles.size()));
        rowHead = "\\trowd\\trgaph108\\trleft-108";
        for (int c = 0; c < titles.size(); ++c) {
            rowHead += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                       "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
            rowHead += QByteArray::number(cellWidth * (c + 1));
        }
        rowHead += '\n';
        return QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
                          "{\\fonttbl{\\f0\\fnil\\fcharset134 WenQuanYi Micro Hei;}}\n"
                          "\\paperw16838\\paperh11906\\margl720\\margr720\\landscape\\f0\\fs20\n") +
               rtfRow(titles, true);
    };
    return writeTable(
        path, rows, progress, head, [&](const QStringList& cells) { return rtfRow(cells, false); },
        "\\pard\\par\n}\n");
}

ExportOutcome writeXlsx(const QString& path, RowSource& rows, ProgressSink* progress) {
    ExportOutcome out;
    // The scratch folder holds libxlsxwriter's temporary files and is removed when the function
    // returns, after workbook_close; tmp must outlive the workbook because options only points at
    // its bytes.
    QTemporaryDir scratch;
    const QByteArray tmp = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    // In constant-memory mode, rows must be written strictly in order: the titles at row 0, then
    // data rows 1, 2 and onward.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) {
        out.refuse(QStringLiteral("cannot create %1").arg(path), Reason::WriteFailed);
        return out;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    ProgressStep steps(progress, rows.rowCountHint());
    const QStringList titles = rows.titles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
    lxw_row_t r = 0;
    while (rows.next()) {
        ++r;
        for (int c = 0; c < titles.size(); ++c) {
            const QVariant v = rows.value(c);
            // Null cells map to UnknownType and stay blank. The numeric types become Excel numbers
            // as doubles. Everything else is written as its cellText, and an empty text is also
            // left blank.
            switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
            case QMetaType::UnknownType:
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                worksheet_write_number(sheet, r, lxw_col_t(c), v.toDouble(), nullptr);
                break;
            default: {
                const QString text = cellText(v);
                if (!text.isEmpty())
                    worksheet_write_string(sheet, r, lxw_col_t(c), text.toUtf8().constData(),
                                           nullptr);
            }
            }
        }
        ++out.rows;
        if (!steps.step(out.rows)) {
            // The workbook is still closed on cancel to release it; exportRows then discards the
            // file it wrote.
            workbook_close(book);
            out.refuse(kCancelled, Reason::Cancelled);
            return out;
        }
    }
    // Closing comes before the row-error check so the workbook is released on every path; a read
    // error is reported ahead of a write error.
    const lxw_error e = workbook_close(book);
    if (!rows.error().isEmpty())
        out.refuse(rows.error(), Reason::DatabaseFailed);
    else if (e != LXW_NO_ERROR)
        out.refuse(QString::fromUtf8(lxw_strerror(e)), Reason::WriteFailed);
    return out;
}

} // namespace

ExportOutcome exportRows(ExportFormat format, const QString& file, RowSource& rows,
                         ProgressSink* progress) {
    ExportOutcome out;
    QString error;
    // An empty path, with a message, means the name cannot be written as a regular file, so the
    // export stops before any file is made.
    const QString path = regularFileTarget(file, &error);
    if (path.isEmpty()) {
        out.refuse(error, Reason::WriteFailed);
        return out;
    }
    const QFileInfo target(path);
    // The temporary sits in the target's folder so the rename stays within one file system, and
    // the process id keeps concurrent processes apart: "list.xlsx" in process 4242 becomes
    // ".list.xlsx.4242.part".
    const QString temporary =
        target.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                          .arg(target.fileName())
                                          .arg(QCoreApplication::applicationPid()));
    QFile::remove(temporary);
    switch (format) {
    case ExportFormat::Xlsx:
        out = writeXlsx(temporary, rows, progress);
        break;
    case ExportFormat::Rtf:
        out = writeRtf(temporary, rows, progress);
        break;
    case ExportFormat::Text:
        out = writeText(temporary, rows, progress);
        break;
    case ExportFormat::Html:
        out = writeHtml(temporary, rows, progress);
        break;
    }
    // Writers check cancellation only after a row, so a cancel after the last row, or with no rows
    // at all, is caught here before the file is put in place.
    if (out.ok && progress && progress->isCancelled())
        out.refuse(kCancelled, Reason::Cancelled);
    if (!out.ok) {
        QFile::remove(temporary);
        return out;
    }
    // One rename replaces the old file: there is never a moment without a whole one.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        out.refuse(QStringLiteral("cannot write %1").arg(file), Reason::WriteFailed);
    }
    // The bar ends at the number of rows actually written, whatever the counted hint was.
    if (progress)
        progress->setValue(out.rows);
    return out;
}

ExportOutcome exportQuery(const Database& db, const QString& tableOrSelect, ExportFormat format,
                          const QString& file, ProgressSink* progress) {
    const QString text = tableOrSelect.trimmed();
    QString sql;
    // Text that starts with "select" and contains a blank counts as a query; anything else is a
    // table name, so "selectors" is looked up as a table.
    if (text.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && text.contains(u' ')) {
        sql = text;
    } else {
        QString table = text;
        // "[books]" becomes "books", which the generated SELECT brackets again.
        if (table.startsWith(u'[') && table.endsWith(u']'))
            table = table.mid(1, table.size() - 2);
        // The name is compared in the dialect's stored form and ignoring case, so an unknown table
        // is reported as NotFound before any SQL runs.
        if (!db.tables().contains(db.dialect().storedName(table), Qt::CaseInsensitive)) {
            ExportOutcome out;
            out.refuse(QStringLiteral("no table %1").arg(table), Reason::NotFound);
            return out;
        }
        sql = QStringLiteral("select * from [%1]").arg(table);
    }
    int count = -1;
    QSqlQuery query;
    try {
        // Counting runs the statement once more as a subquery, and only when a sink will show it;
        // a count with no result row leaves the hint at -1.
        if (progress) {
            QSqlQuery counted = runOperatorSql(
                db, QStringLiteral("select count(*) from (%1) as counted").arg(sql), {});
            if (counted.next())
                count = counted.value(0).toInt();
        }
        query = runOperatorSql(db, sql, {});
    } catch (const OperatorSqlRefused&) {
        throw; // the caller's input: reported as such
    } catch (const DatabaseError& e) {
        // Accepted but failed while its rows were read: nothing is written.
        ExportOutcome out;
        out.refuse(e.message(), Reason::DatabaseFailed);
        return out;
    }
    // The query moves into the row source, and with no fields or titles every column is exported
    // under its own name.
    QueryRowSource rows(std::move(query), {}, {}, count);
    return exportRows(format, file, rows, progress);
}

} // namespace cangshu
