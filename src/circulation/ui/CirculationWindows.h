#pragma once
#include "shell/WindowFactories.h"

namespace cangshu {

// The desks of every kind that is lent ("BookLend" (F1), "BookRenew" (F2), "BookReturn" (F3),
// "PeriodicalLend" ...) and the deposit windows of the main window's commands: "Deposit"
// (充扣押金) and "DepositList" (the journal, managed from 系统管理, looked up from 系统查询).
void addCirculationWindows(WindowFactories& factories);

} // namespace cangshu
