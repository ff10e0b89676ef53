/*
 * Builds fixtures for the list tool tests: the schema and reader rows through Database, and
 * hand-made spreadsheet files. writeXlsx assembles XML parts into a map that writeZip stores
 * through libzip, and setZipEntrySize patches the declared sizes of an archive that is already
 * written. writeXls frames BIFF records with the local helpers into one workbook stream, then
 * wraps that stream in a compound file: header, FAT, directory, stream sectors. Failures throw
 * std::runtime_error.
 */
#include "ListTables.h"

#include "core/Schema.h"

#include <QDate>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <zip.h>

namespace cangshu::test {

void createListTables(Database& db) {
    createSchema(db);
}

void addReader(const Database& db, const QString& number, const QString& name, double deposit,
               bool marked) {
    // Binds the four values in order; columns not named here get their defaults.
    db.execute(
        QStringLiteral(
            "insert into [读者资料] ([读者编号],[读者姓名],[押金金额],[选中]) values (?,?,?,?)"),
        {number, name, deposit, marked});
}

void writeZip(const QString& path, const QMap<QString, QByteArray>& entries) {
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw std::runtime_error("cannot create zip");
    QList<QByteArray> keep; // libzip reads the buffers at close
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        keep << it.value();
        // With freep set to 0, libzip does not take ownership of the bytes, so keep must hold them
        // until zip_close.
        zip_source_t* s =
            zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored as UTF-8, and an entry whose name is already present is replaced rather
        // than refused; entries are added in the QMap's key order.
        zip_file_add(z, it.key().toUtf8().constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    }
    // Nothing reaches the disk before zip_close, so a write error only shows up here.
    if (zip_close(z) != 0)
        throw std::runtime_error("cannot write zip");
}

// Edits the raw bytes of an archive that already exists, so the entry's data stays as written and
// only its declared size changes.
void setZipEntrySize(const QString& path, const QByteArray& entry, quint32 size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open zip");
    QByteArray bytes = f.readAll();
    char le[4];
    qToLittleEndian(size, le);
    int patched = 0;
    // Local headers keep the name at offset 30 and the size at 22; the central directory's
    // entries at 46 and 24.
    for (const auto& [signature, nameAt, sizeAt] :
         {std::tuple{QByteArray("PK\x03\x04", 4), 30, 22}, {QByteArray("PK\x01\x02", 4), 46, 24}}) {
        // Visits every occurrence of the signature, each search starting past the four bytes just
        // matched.
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 4)) {
            // Only entry.size() bytes at the name offset are compared, so a header whose name
            // starts with the entry matches as well.
            if (bytes.mid(at + nameAt, entry.size()) != entry)
                continue;
            // Overwrites the four size bytes in place; replacing 4 bytes with 4 leaves every later
            // offset valid.
            bytes.replace(at + sizeAt, 4, QByteArray(le, 4));
            ++patched;
        }
    }
    // Exactly one local header and one central directory entry must match. Zero matches or extra
    // matches throw before anything is written, so the file is left unchanged.
    if (patched != 2)
        throw std::runtime_error("zip entry not found");
    // The buffer has the length that was read, so writing it from the start replaces the whole
    // file without truncating.
    f.seek(0);
    f.write(bytes);
}

// Builds each part as raw bytes in a map and passes the map to writeZip. The content types, the
// workbook, its relations and both sheets are always written; the shared strings and the styles
// only when their inputs are non-empty.
void writeXlsx(const QString& path, const QByteArray& sheetData, const QStringList& shared,
               const QByteArray& cellXfs, const QByteArray& numFmts, bool date1904) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rns =
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QMap<QString, QByteArray> e;
    e[QStringLiteral("[Content_Types].xml")] = "<?xml version=\"1.0\"?><Types/>";
    // The workbook's first sheet lives in sheet2.xml, to show the reader follows the relations.
    e[QStringLiteral("xl/workbook.xml")] =
        "<?xml version=\"1.0\"?><workbook " + ns + " " + rns + ">" +
        (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
        "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId7\"/>"
        "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>";
    // Sheet A comes first and uses rId7, whose target is an absolute path, while rId1 points to
    // sheet1 with a relative one. Following the wrong relation, or resolving the path wrongly,
    // yields sheet1's 'wrong sheet' text.
    e[QStringLiteral("xl/_rels/workbook.xml.rels")] =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
    e[QStringLiteral("xl/worksheets/sheet1.xml")] =
        "<?xml version=\"1.0\"?><worksheet " + ns +
        "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>wrong "
        "sheet</t></is></c></row></sheetData></worksheet>";
    // The dimension claims A1:Z999 whatever the rows hold, yet the tests expect the width of the
    // cells themselves, which is four in the first one.
    e[QStringLiteral("xl/worksheets/sheet2.xml")] = "<?xml version=\"1.0\"?><worksheet " + ns +
                                                    "><dimension ref=\"A1:Z999\"/><sheetData>" +
                                                    sheetData + "</sheetData></worksheet>";
    if (!shared.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\"?><sst " + ns + ">";
        for (const QString& s : shared)
            sst += "<si><t xml:space=\"preserve\">" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        e[QStringLiteral("xl/sharedStrings.xml")] = sst + "</sst>";
    }
    // numFmts is written only together with cellXfs and placed before them; numFmts passed on its
    // own is dropped.
    if (!cellXfs.isEmpty())
        e[QStringLiteral("xl/styles.xml")] = "<?xml version=\"1.0\"?><styleSheet " + ns + ">" +
                                             numFmts + "<cellXfs>" + cellXfs +
                                             "</cellXfs></styleSheet>";
    writeZip(path, e);
}

namespace {

// The integers in the BIFF records and in the compound file structures are all written
// little-endian through these two helpers.
void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// Frames a body as its type, a 16-bit length, then the body itself; the length is correct only for
// bodies shorter than 65536 bytes.
QByteArray record(quint16 type, const QByteArray& body) {
    QByteArray r;
    put16(r, type);
    put16(r, quint16(body.size()));
    return r + body;
}
// The globals and the sheet open with the same fixed record, and only kind differs: 0x0005 for the
// globals, 0x0010 for the sheet, as passed below.
QByteArray bof(quint16 kind) {
    QByteArray b;
    put16(b, 0x0600);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return record(0x0809, b);
}

} // namespace

// Builds the workbook stream as the globals followed by one sheet. It then wraps the stream in a
// compound file with the FAT sectors first, then one directory sector, then the stream sectors.
void writeXls(const QString& path, const QList<QVariantList>& rows, quint32 declaredRows,
              quint16 declaredColumns) {
    // Workbook globals: code page, date mode, two cell formats (general, date), the sheet, strings.
    QStringList strings;
    // Each distinct text gets an index in first-seen order, and cells refer to their text by that
    // index; numbers and dates add nothing to the list.
    for (const QVariantList& row : rows)
        for (const QVariant& v : row)
            if (v.typeId() == QMetaType::QString && !strings.contains(v.toString()))
                strings << v.toString();
    QByteArray globals = bof(0x0005);
    QByteArray b;
    put16(b, 0x04B0);
    globals += record(0x0042, b);
    b.clear();
    put16(b, 0);
    globals += record(0x0022, b);
    // Two format records that differ only in the number, 0 and then 14; a cell's format index into
    // them is therefore 0 or 1.
    for (quint16 format : {quint16(0), quint16(14)}) {
        b.clear();
        put16(b, 0);
        put16(b, format);
        b.append(16, '\0');
        globals += record(0x00E0, b);
    }
    QByteArray sst;
    // The count is written twice, and both values are equal because every collected string is
    // distinct.
    put32(sst, quint32(strings.size()));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        // Each string is written as its length in UTF-16 units, a one-byte flag, then the units;
        // the length must fit in 16 bits.
        put16(sst, quint16(s.size()));
        sst.append(char(0x01));
        for (QChar c : s)
            put16(sst, c.unicode());
    }
    QByteArray sheetName;
    sheetName.append(char(2)).append(char(0)).append("S1");
    // Size of the sheet record including its 4-byte header: 4 bytes of offset, 2 zero bytes, then
    // the length-prefixed name.
    const qsizetype boundSheetSize = 4 + 4 + 2 + sheetName.size();
    // The sheet starts after the globals built so far, this sheet record, the string record (4 +
    // sst.size() bytes) and the empty closing record (4 bytes), so the offset lands on the sheet's
    // opening record.
    const quint32 sheetOffset = quint32(globals.size() + boundSheetSize + 4 + sst.size() + 4);
    b.clear();
    put32(b, sheetOffset);
    b.append(char(0)).append(char(0));
    globals += record(0x0085, b + sheetName);
    globals += record(0x00FC, sst);
    // Closes the globals; these are the last 4 bytes that sheetOffset counted.
    globals += record(0x000A, {});

    QByteArray sheet = bof(0x0010);
    // The widest row is used whenever no declared column count is given.
    int columns = 0;
    for (const QVariantList& row : rows)
        columns = qMax(columns, int(row.size()));
    b.clear();
    put32(b, 0);
    // A declared count of zero means the real count; a nonzero value lets a test claim dimensions
    // the rows do not have.
    put32(b, declaredRows ? declaredRows : quint32(rows.size()));
    put16(b, 0);
    put16(b, declaredColumns ? declaredColumns : quint16(columns));
    put16(b, 0);
    sheet += record(0x0200, b);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant& v = rows.at(r).at(c);
            // Null and invalid cells produce no record at all, so the .xls test's last row ends
            // after two cells.
            if (!v.isValid() || v.isNull())
                continue;
            b.clear();
            put16(b, quint16(r));
            put16(b, quint16(c));
            if (v.typeId() == QMetaType::QString) {
                put16(b, 0);
                // Every text was collected above, so indexOf always finds it.
                put32(b, quint32(strings.indexOf(v.toString())));
                sheet += record(0x00FD, b);
                continue;
            }
            double number = v.toDouble();
            put16(b, 0);
            if (v.typeId() == QMetaType::QDate) {
                // Days counted from 1899-12-30: 2024-05-01 gives 45413, the same serial that the
                // .xlsx tests read as that date.
                number = double(QDate(1899, 12, 30).daysTo(v.toDate()));
                b[4] = 1; // the date format
            }
            char d[8];
            // The double's 8 bytes are copied as they lie in memory.
            std::memcpy(d, &number, 8);
            b.append(d, 8);
            sheet += record(0x0203, b);
        }
    }
    sheet += record(0x000A, {});
    QByteArray stream = globals + sheet;
    // The directory records this unpadded size; the padding added below is not part of the stream.
    const quint32 streamSize = quint32(stream.size());
    // Stay above the mini-stream cutoff so that the stream lives in ordinary sectors.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    // Rounds up to whole 512-byte sectors; the padding above already guarantees at least 8 of
    // them.
    const int streamSectors = int((stream.size() + 511) / 512);
    stream.append(streamSectors * 512 - stream.size(), '\0');
    // As many FAT sectors as the file needs (each maps 128 sectors, itself included), all
    // listed in the header: up to 109 of them, some 7 MB of stream.
    int fatSectors = 1;
    // Finds the smallest count whose 128 entries per sector cover the FAT sectors, the directory
    // and the stream. At the minimum of 8 stream sectors, 128 ≥ 1+1+8 holds at once; 200 stream
    // sectors need 2, because 128 < 202 but 256 ≥ 203.
    while (fatSectors * 128 < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header has room for at most 109 FAT sectors, and no DIFAT is written to list any more.
    if (fatSectors > 109)
        throw std::runtime_error("xls too large for the test writer");

    // The header fills exactly 512 bytes: 76 bytes of fields and 109 four-byte FAT slots, so
    // sector 0 starts right after it.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);                   // directory sectors (version 3)
    put32(header, quint32(fatSectors)); // FAT sectors
    put32(header, quint32(fatSectors)); // first directory sector, after them
    put32(header, 0);          // transaction
    put32(header, 4096);       // mini stream cutoff
    put32(header, 0xFFFFFFFE); // no mini FAT
    put32(header, 0);
    put32(header, 0xFFFFFFFE); // no DIFAT sectors
    put32(header, 0);
    for (int i = 0; i < 109; ++i) // the FAT sectors come first
        put32(header, i < fatSectors ? quint32(i) : 0xFFFFFFFF);

    // Sector layout: sectors 0 to fatSectors-1 hold the FAT, sector fatSectors holds the
    // directory, and the stream follows.
    const quint32 firstStreamSector = quint32(fatSectors + 1);
    QByteArray fat;
    // One entry per sector, in layout order: the FAT sectors get 0xFFFFFFFD, the directory gets
    // 0xFFFFFFFE, and each stream sector gets the number of the next one, with the last also
    // getting 0xFFFFFFFE.
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    put32(fat, 0xFFFFFFFE); // the directory
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? firstStreamSector + quint32(i) + 1 : 0xFFFFFFFE);
    // The unused rest of the last FAT sector is filled with 0xFFFFFFFF.
    while (fat.size() < fatSectors * 512)
        put32(fat, 0xFFFFFFFF);

    // Each entry is 128 bytes, 64 of name area and 64 of fields, so the four entries below exactly
    // fill the single directory sector; a name must fit in the 64 bytes.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        e.append(64 - e.size(), '\0');
        // The length is in bytes and counts a terminating zero unit: 'Workbook' gives (8+1)*2 =
        // 18, and an empty name gives 0.
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(16 + 4 + 16, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    // Root has child 1, the Workbook entry, and no stream of its own. Workbook starts at the first
    // stream sector and declares the unpadded size. The two empty entries pad out the sector.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                           entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, firstStreamSector, streamSize) +
                           entry({}, 0, 0xFFFFFFFF, 0, 0) + entry({}, 0, 0xFFFFFFFF, 0, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write xls");
    // Each part is a whole number of 512-byte sectors, so writing them in this order puts every
    // sector at the number the FAT gives it.
    f.write(header + fat + directory + stream);
}

} // namespace cangshu::test
