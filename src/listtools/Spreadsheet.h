#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cangshu {

// The first worksheet of a workbook as text: row 0 is the title row. Rows without any value
// are left out (a sheet is read sparse, so that a far cell cannot make it huge); rowNumbers
// holds each row's number in the file. A row ends at its last cell that holds a value;
// columnCount is the widest row.
struct Sheet {
    QList<QStringList> rows;
    QList<int> rowNumbers; // 1 = the file's first row; empty = rows are numbered 1, 2, 3…
    int columnCount = 0;

    int rowNumber(qsizetype index) const {
        return index < rowNumbers.size() ? rowNumbers.at(index) : int(index) + 1;
    }
};

// What a workbook may hold before it is refused as too big: the decompressed size of one part
// of an .xlsx, and the cells kept (the blanks before a row's last value count too).
inline constexpr qint64 kMaxSheetPartBytes = qint64(256) << 20;
inline constexpr qint64 kMaxSheetCells = 10'000'000;
// The text of all cells together, a shared text counted for every cell that uses it.
inline constexpr qint64 kMaxSheetTextChars = qint64(128) << 20;

// Reads .xlsx (zip + XML) or .xls (BIFF) by the file's content. A date cell becomes
// "yyyy-mm-dd", a whole number its plain digits, other numbers up to 15 significant digits.
// False with a reason when the file cannot be read: "Excel文件已损坏：…" for a damaged file,
// "Excel文件太大：…" past the limits above.
bool readSpreadsheet(const QString& file, Sheet* sheet, QString* error);

bool readXlsx(const QString& file, Sheet* sheet, QString* error);
bool readXls(const QString& file, Sheet* sheet, QString* error);

// Excel serial day number (1900 or 1904 system) as a date text "yyyy-mm-dd".
QString excelSerialDate(double serial, bool system1904);

} // namespace cangshu
