#pragma once
#include <QString>

namespace cangshu {

// The folder holding what the system ships (report templates, skins, pictures, the manual):
// $CANGSHU_DATA_DIR, else the installed share/cangshu beside the program's bin/ folder
// (/usr/share/cangshu for /usr/bin/cangshu); a program of the build tree reads the source tree.
QString shippedDataDir();

} // namespace cangshu
