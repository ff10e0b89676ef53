#pragma once
#include "core/Database.h"
#include "core/ListQuery.h"
#include "core/Outcome.h"

namespace cangshu {

// Refused with "请输入查询内容！" when there is nothing to search for; done with the condition.
struct SearchOutcome : Outcome {
    ListCondition condition;
};

// The quick search of a list window: the trimmed text in one column, as a substring when
// fuzzy (letter case ignored) or as the whole value otherwise. The column must be one of
// the table's own.
SearchOutcome quickSearchCondition(const Database& db, const QString& table, const QString& column,
                                   const QString& text, bool fuzzy);

} // namespace cangshu
