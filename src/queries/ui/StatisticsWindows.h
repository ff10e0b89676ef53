#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

// Connects the rankings, the classification statistics (their sub-menu items choose the
// grouping), "书籍分类统计" and the book window's "书籍统计" (key "BookSummary", opened with
// {"predicate": text, "params": list}: the book list's current condition).
void addStatisticsWindows(WindowFactories& factories);

} // namespace cangshu
