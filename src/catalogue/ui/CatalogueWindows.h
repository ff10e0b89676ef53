#pragma once
#include "shell/WindowFactories.h"

namespace cangshu {

// The cataloguing windows of the main window's commands: every kind's catalogue window
// ("Books" 书籍资料管理, "Periodicals", "Media" 管理 and 查询, "Precataloguing") and editor
// ("BookEditor" 新增书籍 F7, "PeriodicalEditor" F8), the class windows ("BookClasses" 图书类型设置,
// "MediaClasses") and "Publishers" (出版社内容设置).
void addCatalogueWindows(WindowFactories& factories);
// Withdrawal and distribution: the dialogs (F10, F11, 书籍发放) and their management and
// query windows.
void addWithdrawalWindows(WindowFactories& factories);

} // namespace cangshu
