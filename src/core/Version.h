#pragma once
#include <QString>

namespace cangshu {

// The release of the programs, from the project's version in the top CMakeLists.txt.
QString applicationVersion();

} // namespace cangshu
