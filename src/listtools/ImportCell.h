#pragma once
#include "core/Schema.h"

#include <QString>
#include <QVariant>

namespace cangshu {

// A spreadsheet cell as the value to store in a column of the given type. False, with the
// reason, when the text is no such value: SQLite would store 'abc' in a money column, while
// PostgreSQL refuses it; both engines get the same check.
bool importCellValue(const ColumnDef& column, const QString& cell, QVariant* value, QString* why);

} // namespace cangshu
