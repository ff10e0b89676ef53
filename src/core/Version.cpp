/*
 * Returns the release string that the build passes in as CANGSHU_VERSION.
 */
#include "Version.h"

namespace cangshu {

QString applicationVersion() {
    return QStringLiteral(CANGSHU_VERSION);
}

} // namespace cangshu
