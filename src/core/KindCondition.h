#pragma once
#include "Database.h"

#include <QStringList>

namespace cangshu {

// The columns that together tell one title (参数设置.种类条件, comma separated). Names that
// are not columns of 书籍资料, or an empty list, give the usual four columns instead, so an
// operator's typing never reaches the SQL text.
QStringList kindColumns(const Database& db, const QString& kindCondition);
// 种类条件 as stored, or the usual list when the column or row is missing.
QString storedKindCondition(const Database& db);

} // namespace cangshu
