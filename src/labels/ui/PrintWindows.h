#pragma once
#include "shell/WindowFactories.h"

namespace cangshu::report {

// The windows of the printing menu: each item kind's ("BookLabels", "PeriodicalLabels"),
// "ReaderCards" and "CustomBarcodes".
void addPrintWindows(WindowFactories& factories);

} // namespace cangshu::report
