#pragma once
#include "Spreadsheet.h"

#include <QMap>

namespace cangshu {

// The largest sheet: columns A to XFD, rows 1 to 1048576.
inline constexpr int kMaxSheetColumns = 16384;
inline constexpr int kMaxSheetRows = 1048576;

// Collects the cells of a sheet as the readers find them, in any order, within
// kMaxSheetCells and kMaxSheetTextChars; only rows that hold a value are kept.
class SheetBuilder {
public:
    // Row and column count from 1. False when the sheet would pass the limit of cells or of
    // text; refusal() then says which.
    bool set(int row, int column, const QString& text);
    QString refusal() const { return m_refusal; }
    Sheet take();

private:
    QMap<int, QStringList> m_rows;
    qint64 m_cells = 0;
    qint64 m_text = 0;
    QString m_refusal;
    int m_columns = 0;
};

// The reasons a workbook is refused.
QString sheetBrokenError(const QString& why);
QString sheetTooBigError(const QString& why);
QString sheetTooManyCellsError();

} // namespace cangshu
