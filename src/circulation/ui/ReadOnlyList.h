#pragma once
#include "widgets/ListWindow.h"

namespace cangshu {

// A list that is only looked at: no search row, commands above the grid, whole rows
// selected, no cell edited, Excel as the one export.
inline ListWindowSpec readOnlyList(const QString& title, const QString& table,
                                   const QList<GridColumn>& columns, const QString& reportTitle) {
    ListWindowSpec s;
    s.title = title;
    s.table = table;
    s.columns = columns;
    s.reportTitle = reportTitle;
    s.allExportFormats = false;
    s.searchShape = SearchShape::None;
    s.commandsOnTop = true;
    s.selectRows = true;
    s.editCells = false;
    return s;
}

} // namespace cangshu
