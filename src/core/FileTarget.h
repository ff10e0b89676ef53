#pragma once
#include <QString>

namespace cangshu {

// Where a written file really goes: a link is followed, so that the file it names is
// replaced and the link stays. Sets *error (and returns empty) when the name is taken by
// something that is not a regular file, such as a device or a folder: writing beside it and
// renaming would replace it.
QString regularFileTarget(const QString& file, QString* error);

} // namespace cangshu
