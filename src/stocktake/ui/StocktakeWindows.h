#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

// "馆藏清点" of the main window's 系统管理 menu.
void addStocktakeWindows(WindowFactories& factories);

} // namespace cangshu
