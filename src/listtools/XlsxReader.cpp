/*
 * Reads the first worksheet of an .xlsx workbook into a Sheet, and chooses between this reader and
 * the .xls one by the file's first bytes. readXlsx opens the zip and reads workbook.xml for the
 * 1904 flag and the first sheet's relationship id. It resolves that id through the workbook's
 * relationships to the sheet's part, then loads the shared strings and date styles. Finally it
 * streams the sheet XML cell by cell into a SheetBuilder. Every part is read under a size limit,
 * and any damage, missing shared string or out-of-range row or column ends the read with a reason.
 */
#include "CellText.h"
#include "SheetBuilder.h"
#include "Spreadsheet.h"
#include "XmlScanner.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <utility>
#include <zip.h>

namespace cangshu {

QString excelSerialDate(double serial, bool system1904) {
    // Flooring drops the time of day: 45000.75 is day 45000. In the 1900 system, serial 1 is
    // 1900-01-01 (1899-12-31 plus one day) and serial 61 is 1900-03-01 (1899-12-30 plus 61 days).
    const qint64 days = qint64(std::floor(serial));
    if (system1904)
        return QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    // Serial 60 is the 29th of February 1900 that never was; the days before it are off by one.
    const QDate base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Owns a read-only libzip handle for the life of the object; zip_discard closes it without writing
// anything back.
class ZipArchive {
public:
    enum Result { Ok, Missing, TooBig, Broken };

    explicit ZipArchive(const QString& file) {
        int err = 0;
        // A failed open leaves m_zip null, which isOpen reports; the error code is not kept.
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    }
    ~ZipArchive() {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    // Reads an entry of at most limit bytes once decompressed. The size the archive declares
    // is only believed as far as the limit: the data itself decides.
    Result read(const QString& name, QByteArray* out, qint64 limit) const {
        out->clear();
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // Entry names are looked up with letter case ignored, here and in zip_fopen below.
        if (zip_stat(m_zip, n.constData(), ZIP_FL_NOCASE, &st) != 0)
            return Missing;
        const bool declared = (st.valid & ZIP_STAT_SIZE) != 0;
        if (declared && st.size > zip_uint64_t(limit))
            return TooBig;
        zip_file_t* f = zip_fopen(m_zip, n.constData(), ZIP_FL_NOCASE);
        if (!f)
            return Broken;
        // The buffer grows one 1 MiB chunk at a time and is shrunk to what was actually read. A
        // part with no declared size is therefore still cut off once it passes the limit, at most
        // one chunk beyond it.
        constexpr qsizetype chunk = qsizetype(1) << 20;
        Result result = Ok;
        for (;;) {
            const qsizetype had = out->size();
            out->resize(had + chunk);
            const zip_int64_t got = zip_fread(f, out->data() + had, zip_uint64_t(chunk));
            if (got < 0) {
                result = Broken;
                break;
            }
            out->resize(had + qsizetype(got));
            if (got == 0)
                break;
            if (out->size() > limit) {
                result = TooBig;
                break;
            }
        }
        zip_fclose(f);
        // A declared size that differs from the bytes delivered marks the entry as damaged; any
        // result but Ok leaves out empty.
        if (result == Ok && declared && zip_uint64_t(out->size()) != st.size)
            result = Broken;
        if (result != Ok)
            out->clear();
        return result;
    }

private:
    zip_t* m_zip = nullptr;
};

// The parts that describe a workbook are small; only the sheet and its strings may be big.
constexpr qint64 kMaxSmallPartBytes = qint64(16) << 20;

// Collects the text of an <si> or <is> element: its <t> runs, without the phonetic runs.
class RichText {
public:
    // Feeds one token; false when the text holds an unknown entity.
    bool take(const XmlScanner& xml, XmlScanner::Token token) {
        // Phonetic runs hold <t> elements of their own; while the counter is above 0 their text is
        // kept out.
        if (token == XmlScanner::StartElement) {
            if (xml.name() == "rPh")
                ++m_phonetic;
            else if (xml.name() == "t" && m_phonetic == 0)
                m_inText = true;
        } else if (token == XmlScanner::EndElement) {
            if (xml.name() == "rPh")
                --m_phonetic;
            else if (xml.name() == "t")
                m_inText = false;
        } else if (token == XmlScanner::Text && m_inText) {
            return xml.appendText(&m_text);
        }
        return true;
    }
    // Resets the state for the next item and returns the collected text, leaving m_text empty.
    QString take() {
        m_phonetic = 0;
        m_inText = false;
        return std::exchange(m_text, QString());
    }

private:
    QString m_text;
    int m_phonetic = 0;
    bool m_inText = false;
};

// Decides from the format code alone. Text in quotes, the character after \, _ or *, and anything
// in brackets are skipped, and any y or d left over means a date. Example: "yyyy-mm-dd" is a date;
// "[Red]0.00" is not, although its bracket holds a d; "h:mm" is not, so time-only formats stay
// numbers.
bool isDateFormatCode(const QString& code) {
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            --bracket;
        else if (bracket == 0 && (c == u'y' || c == u'Y' || c == u'd' || c == u'D'))
            return true;
    }
    return false;
}

// The listed built-in ids count as dates only when the workbook defines no numFmt with the same
// id.
bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
           (id >= 50 && id <= 58);
}

// Which cell styles (index into cellXfs) show a date.
QList<bool> readDateStyles(const QByteArray& data) {
    // In the styles part, numFmts come before cellXfs, so every custom id is known by the time an
    // xf asks for it.
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const auto a = xml.attributes();
                customDate.insert(
                    a.value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // Only xf elements inside cellXfs are collected, so a list index equals a cell's s
                // attribute; those in cellStyleXfs are passed over.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles << (customDate.contains(id) ? customDate.value(id)
                                                   : isBuiltinDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" → column 55 (1-based), 0 when there are no letters.
int columnOfReference(const QString& ref) {
    int col = 0;
    for (const QChar c : ref) {
        if (c >= u'A' && c <= u'Z')
            col = col * 26 + (c.unicode() - 'A' + 1);
        else if (c >= u'a' && c <= u'z')
            col = col * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        // Checking inside the loop keeps a long run of letters from overflowing int; the returned
        // kMaxSheetColumns + 1 is refused after the cell is read.
        if (col > kMaxSheetColumns)
            return kMaxSheetColumns + 1; // past the widest sheet: refused by the caller
    }
    return col;
}

// The cell's text as the import wants it, from its type, style and stored value.
QString cellValueText(QByteArrayView type, int style, const QString& raw, const QString& inline_,
                      const QList<bool>& dateStyles, const QStringList& shared, bool system1904) {
    // The cell type decides how raw is read. s is an index into the shared strings, b becomes TRUE
    // or FALSE, d keeps its first 10 characters, and str and e pass through as stored.
    if (type == "s")
        return shared.value(raw.toInt());
    if (type == "inlineStr")
        return inline_;
    if (type == "b")
        return raw == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == "d")
        return raw.left(10);
    if (type == "str" || type == "e")
        return raw;
    // Anything else is read as a number. A raw text that does not parse is returned unchanged; a
    // number whose style index lands on a date style becomes a date text.
    bool ok = false;
    const double v = raw.toDouble(&ok);
    if (!ok)
        return raw;
    if (style >= 0 && style < dateStyles.size() && dateStyles.at(style))
        return excelSerialDate(v, system1904);
    return numberText(v);
}

// Relationship targets are taken relative to xl/ unless they start with /. So
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/a.xml" becomes "xl/a.xml", and
// any leading "../" drops the xl/ base.
QString resolveTarget(const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

// Reads a part of the workbook; found tells whether it is there. False with the reason when it
// is damaged or too big.
bool readPart(const ZipArchive& zip, const QString& name, qint64 limit, QByteArray* out,
              bool* found, QString* error) {
    // A missing part is not an error: the call succeeds with found false and out empty, and the
    // caller decides whether the part was needed.
    const ZipArchive::Result r = zip.read(name, out, limit);
    *found = r == ZipArchive::Ok;
    switch (r) {
    case ZipArchive::Ok:
    case ZipArchive::Missing:
        return true;
    case ZipArchive::TooBig:
        *error = sheetTooBigError(QStringLiteral("%1解压后超过%2MB").arg(name).arg(limit >> 20));
        return false;
    case ZipArchive::Broken:
        break;
    }
    *error = sheetBrokenError(QStringLiteral("无法解压%1").arg(name));
    return false;
}

// The shared strings, at most kMaxSheetCells of them.
bool readSharedStrings(const QByteArray& data, QStringList* shared, QString* error) {
    // Each <si> becomes one entry, so a shared string's index in the list is its position in the
    // part; tokens outside <si> are ignored.
    XmlScanner xml(data);
    RichText item;
    bool inItem = false;
    for (auto t = xml.next(); t != XmlScanner::EndOfDocument; t = xml.next()) {
        if (t == XmlScanner::Invalid) {
            *error = sheetBrokenError(xml.errorString());
            return false;
        }
        if (t == XmlScanner::StartElement && xml.name() == "si") {
            inItem = true;
        } else if (t == XmlScanner::EndElement && xml.name() == "si") {
            // The check comes before the append, so the list never holds more than kMaxSheetCells
            // entries.
            if (shared->size() >= kMaxSheetCells) {
                *error = sheetTooManyCellsError();
                return false;
            }
            *shared << item.take();
            inItem = false;
        } else if (inItem && !item.take(xml, t)) {
            *error = sheetBrokenError(QStringLiteral("unknown entity"));
            return false;
        }
    }
    return true;
}

} // namespace

// The sheet is emptied first and filled only at the very end, so every failing return leaves it
// empty.
bool readXlsx(const QString& file, Sheet* sheet, QString* error) {
    *sheet = Sheet();
    ZipArchive zip(file);
    if (!zip.isOpen()) {
        *error = QStringLiteral("不是有效的Excel文件：%1").arg(file);
        return false;
    }
    QByteArray workbook, rels;
    bool haveWorkbook = false, haveRels = false;
    // The two parts that locate the sheet use the small-part limit; a damaged or oversized one
    // ends the read with readPart's reason.
    if (!readPart(zip, QStringLiteral("xl/workbook.xml"), kMaxSmallPartBytes, &workbook,
                  &haveWorkbook, error) ||
        !readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), kMaxSmallPartBytes, &rels,
                  &haveRels, error))
        return false;
    if (!haveWorkbook || !haveRels) {
        *error = QStringLiteral("Excel文件缺少工作簿：%1").arg(file);
        return false;
    }
    bool system1904 = false;
    QString firstSheetId;
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // date1904 decides how date serials below become dates; either "1" or "true" switches
            // it on.
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                system1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
                // Only the first sheet element sets the id. The attribute is matched by its local
                // name, so a prefixed r:id is found.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        firstSheetId = a.value().toString();
            }
        }
    }
    QString sheetPath;
    {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            xml.readNext();
            // The sheet's part is the Target of the relationship whose Id equals that id.
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == firstSheetId)
                sheetPath =
                    resolveTarget(xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    QByteArray sheetXml;
    bool haveSheet = false;
    // Whether there is no sheet path or the sheet part is absent from the archive, the read ends
    // with the no-worksheet message.
    if (!sheetPath.isEmpty() &&
        !readPart(zip, sheetPath, kMaxSheetPartBytes, &sheetXml, &haveSheet, error))
        return false;
    if (!haveSheet) {
        *error = QStringLiteral("Excel文件中没有工作表：%1").arg(file);
        return false;
    }
    QStringList shared;
    QByteArray data;
    bool found = false;
    // The shared strings are loaded before the sheet is scanned, since a cell of type s needs them
    // at its end tag.
    if (!readPart(zip, QStringLiteral("xl/sharedStrings.xml"), kMaxSheetPartBytes, &data, &found,
                  error) ||
        !readSharedStrings(data, &shared, error))
        return false;
    QList<bool> dateStyles;
    // Styles are optional: without the part, dateStyles stays empty and no cell is treated as a
    // date.
    if (!readPart(zip, QStringLiteral("xl/styles.xml"), kMaxSmallPartBytes, &data, &found, error))
        return false;
    if (found)
        dateStyles = readDateStyles(data);
    // Frees the styles bytes before the sheet is scanned.
    data.clear();

    SheetBuilder cells;
    // Row and column count from 1, as the builder expects; 0 means none seen yet.
    int rowNumber = 0, colNumber = 0;
    // The cell being read: its type and style, the stored value <v> and an inline string <is>.
    QByteArray type;
    int style = 0;
    QString raw;
    RichText inlineText;
    bool inCell = false, inValue = false, inInline = false, hasValue = false;
    XmlScanner xml(sheetXml);
    for (auto t = xml.next(); t != XmlScanner::EndOfDocument; t = xml.next()) {
        if (t == XmlScanner::Invalid) {
            *error = sheetBrokenError(xml.errorString());
            return false;
        }
        // While inside <is>, every token up to its end tag goes to the inline text, so its <t>
        // elements are not taken for parts of the cell.
        if (inInline && !(t == XmlScanner::EndElement && xml.name() == "is")) {
            if (!inlineText.take(xml, t)) {
                *error = sheetBrokenError(QStringLiteral("unknown entity"));
                return false;
            }
            continue;
        }
        // Text counts only inside <v>; text between other elements is dropped.
        if (t == XmlScanner::Text) {
            if (inValue && !xml.appendText(&raw)) {
                *error = sheetBrokenError(QStringLiteral("unknown entity"));
                return false;
            }
            continue;
        }
        const QByteArrayView name = xml.name();
        if (t == XmlScanner::StartElement) {
            if (name == "row") {
                // A row without r takes the number after the previous row, and the column counter
                // restarts with each row.
                const int r = xml.intAttribute("r");
                rowNumber = r > 0 ? r : rowNumber + 1;
                colNumber = 0;
                if (rowNumber > kMaxSheetRows) {
                    *error = sheetBrokenError(QStringLiteral("第%1行超出工作表").arg(rowNumber));
                    return false;
                }
            } else if (name == "c") {
                const int c = columnOfReference(xml.attribute("r"));
                // Likewise, a cell without a reference sits one column right of the previous cell.
                colNumber = c > 0 ? c : colNumber + 1;
                type = xml.attribute("t").toLatin1();
                style = xml.intAttribute("s");
                raw.clear();
                inCell = true;
                hasValue = false;
            } else if (inCell && name == "v") {
                // hasValue marks cells that carry <v> or <is>; a cell with neither, such as one
                // that only has a style, is skipped at its end tag.
                inValue = hasValue = true;
            } else if (inCell && name == "is") {
                inInline = hasValue = true;
            }
            continue;
        }
        // An end tag.
        if (name == "v") {
            inValue = false;
        } else if (name == "is") {
            inInline = false;
        } else if (name == "c" && inCell) {
            inCell = false;
            if (!hasValue)
                continue;
            if (type == "s") {
                // A shared text that is not there: the file is damaged, not the cell empty.
                bool number = false;
                // The index is checked here because cellValueText would return an empty text for a
                // bad index and hide the damage.
                const qsizetype index = raw.trimmed().toLongLong(&number);
                if (!number || index < 0 || index >= shared.size()) {
                    *error = sheetBrokenError(
                        QStringLiteral("第%1行的单元格引用了不存在的共享字符串“%2”")
                            .arg(rowNumber)
                            .arg(raw.trimmed()));
                    return false;
                }
            }
            // inlineText.take() runs for every cell with a value, which also clears the inline
            // text so it cannot carry into the next cell.
            const QString text =
                cellValueText(type, style, raw, inlineText.take(), dateStyles, shared, system1904);
            // A column past the widest sheet, including the kMaxSheetColumns + 1 that
            // columnOfReference returns, is refused as damage.
            if (colNumber > kMaxSheetColumns) {
                *error =
                    sheetBrokenError(QStringLiteral("第%1行的单元格超出工作表").arg(rowNumber));
                return false;
            }
            // When the builder's limits are passed, the read ends with the builder's refusal text.
            if (!cells.set(rowNumber, colNumber, text)) {
                *error = cells.refusal();
                return false;
            }
        }
    }
    *sheet = cells.take();
    return true;
}

bool readSpreadsheet(const QString& file, Sheet* sheet, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：%1").arg(file);
        return false;
    }
    // Zip archives, and so .xlsx files, begin with "PK"; anything else, including a file shorter
    // than two bytes, goes to the .xls reader.
    const QByteArray magic = f.read(4);
    f.close();
    if (magic.startsWith("PK"))
        return readXlsx(file, sheet, error);
    return readXls(file, sheet, error);
}

} // namespace cangshu
