#pragma once
#include <QString>

namespace cangshu {

// An identifier the engine gave or the system chose, as a quoted name for SQL text where no
// value can be bound (DDL, grants, COPY): "name", with its own quotes doubled.
inline QString quotedIdentifier(QString name) {
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace cangshu
