#pragma once
#include <QString>

namespace cangshu {

// What an operation that ran out of memory (a huge or hostile file) says instead of ending
// the program; the command line and the windows both catch std::bad_alloc at their boundary.
inline QString outOfMemoryMessage() {
    return QStringLiteral("内存不足，操作未能完成。");
}

} // namespace cangshu
