#pragma once
#include "shell/WindowFactories.h"

namespace cangshu {

// The cataloguing windows of the main window's commands: "Books" (书籍资料管理),
// "BookEditor" (新增书籍, F7), "BookClasses" (图书类型设置) and "Publishers" (出版社内容设置).
void addCatalogueWindows(WindowFactories& factories);
// Withdrawal and distribution: the dialogs (F10, F11, 书籍发放) and their management and
// query windows.
void addWithdrawalWindows(WindowFactories& factories);
// The audio-visual items: "Media" (管理 and 查询) and "MediaClasses" (分类).
void addAudioVisualWindows(WindowFactories& factories);
// "Periodicals" (期刊资料管理) and "PeriodicalEditor" (新增期刊, F8).
void addPeriodicalWindows(WindowFactories& factories);

} // namespace cangshu
