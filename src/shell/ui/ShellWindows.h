#pragma once
#include "workstation/WindowFactories.h"

namespace cangshu {

// The shell's own windows: numbering settings, operators, password change, history clearing.
void addShellWindows(WindowFactories& factories);

} // namespace cangshu
