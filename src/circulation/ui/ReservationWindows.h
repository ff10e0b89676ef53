#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

// "Reservations" (查看读者预定, maximised), "BookOverdue" (always on top, also opened after a
// login when 显示超期 is "是") and "PeriodicalOverdue".
void addReservationWindows(WindowFactories& factories);

} // namespace cangshu
