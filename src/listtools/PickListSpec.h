#pragma once
#include "core/ListColumn.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cangshu {

// What a pick list offers: the table, its grid, the fields its search bar may search and
// the column whose value a choice returns.
struct PickListSpec {
    QString title;
    QString table;
    QList<ListColumn> columns;
    QStringList searchFields;
    QString orderBy;   // "[读者编号]"
    int firstRows = 0; // the opening list shows only this many rows (0 = all)
    QString resultField;
};

} // namespace cangshu
