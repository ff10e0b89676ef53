/*
 * Collects cells into a sparse map keyed by row number and checks the cell and text limits as each
 * cell arrives. take() then hands the rows over in row order, with their file row numbers, and
 * resets the builder.
 */
#include "SheetBuilder.h"

namespace cangshu {

bool SheetBuilder::set(int row, int column, const QString& text) {
    // Out-of-range coordinates and empty texts are ignored but still count as success, so blank
    // cells never create a row.
    if (row <= 0 || column <= 0 || text.isEmpty())
        return true;
    // A text used by many cells (a shared string) counts for each: it is what the sheet
    // expands to when its rows are imported.
    m_text += text.size();
    if (m_text > kMaxSheetTextChars) {
        m_refusal =
            sheetTooBigError(QStringLiteral("单元格中的文字超过%1个字符").arg(kMaxSheetTextChars));
        return false;
    }
    QStringList& cells = m_rows[row];
    // Cells are counted by row width, blanks included: a row holding 2 cells that receives column
    // 5 adds 3 to the count and grows to 5.
    if (cells.size() < column) {
        m_cells += column - cells.size();
        if (m_cells > kMaxSheetCells) {
            m_refusal = sheetTooManyCellsError();
            return false;
        }
        cells.resize(column);
    }
    cells[column - 1] = text;
    m_columns = qMax(m_columns, column);
    return true;
}

Sheet SheetBuilder::take() {
    Sheet sheet;
    sheet.rows.reserve(m_rows.size());
    sheet.rowNumbers.reserve(m_rows.size());
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        sheet.rowNumbers << it.key();
        sheet.rows << std::move(it.value());
    }
    sheet.columnCount = m_columns;
    *this = SheetBuilder();
    return sheet;
}

QString sheetBrokenError(const QString& why) {
    return QStringLiteral("Excel文件已损坏：%1").arg(why);
}

QString sheetTooBigError(const QString& why) {
    return QStringLiteral("Excel文件太大：%1").arg(why);
}

QString sheetTooManyCellsError() {
    return sheetTooBigError(QStringLiteral("超过%1个单元格").arg(kMaxSheetCells));
}

} // namespace cangshu
