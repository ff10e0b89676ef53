/*
 * Reads the first worksheet of an old-format Excel file into a Sheet of text cells, using the
 * FreeXL library. The file is opened, worksheet 0 selected and its declared size checked. Each
 * cell is then turned into text and handed to a SheetBuilder at a one-based row and column. Every
 * return after a successful open closes the handle first. On failure the sheet stays empty and a
 * message goes into error.
 */
#include "CellText.h"
#include "SheetBuilder.h"
#include "Spreadsheet.h"

#include <QFile>
#include <freexl.h>

namespace cangshu {

bool readXls(const QString& file, Sheet* sheet, QString* error) {
    *sheet = Sheet();
    const void* handle = nullptr;
    // A failed open may still have set a handle, so it is closed before returning.
    if (freexl_open(QFile::encodeName(file).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = QStringLiteral("不是有效的Excel文件：%1").arg(file);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK) {
        freexl_close(handle);
        *error = QStringLiteral("Excel文件中没有工作表：%1").arg(file);
        return false;
    }
    // The library has made room for the whole declared grid; the file format has no more than
    // 65536 rows of 256 columns.
    if (rowCount > 65536 || colCount > 256) {
        freexl_close(handle);
        *error =
            sheetBrokenError(QStringLiteral("工作表声明了%1行%2列").arg(rowCount).arg(colCount));
        return false;
    }
    SheetBuilder cells;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            // A cell the library cannot read is skipped and stays empty; it does not fail the
            // whole file.
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Time cells keep the library's text unchanged.
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // Dates and date-times keep only their first ten characters, so a longer date-time
                // text is cut to its leading part.
                text = QString::fromUtf8(v.value.text_value).left(10);
                break;
            // Any other cell type, such as an empty cell, is still passed on, as empty text.
            default:
                break;
            }
            // FreeXL counts from zero and the builder from one, so r=0, c=0 becomes row 1, column
            // 1. When set refuses a cell, the read stops with the too-many-cells error.
            if (!cells.set(int(r) + 1, int(c) + 1, text)) {
                freexl_close(handle);
                *error = sheetTooManyCellsError();
                return false;
            }
        }
    }
    freexl_close(handle);
    *sheet = cells.take();
    return true;
}

} // namespace cangshu
