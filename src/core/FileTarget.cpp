/*
 * Resolves where a write really lands: a link is followed to its target, and an existing non-file
 * target yields an error and empty result.
 */
#include "FileTarget.h"

#include <QFileInfo>

namespace cangshu {

QString regularFileTarget(const QString& file, QString* error) {
    QFileInfo target(file);
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    if (target.exists() && !target.isFile()) {
        *error = QStringLiteral("%1 不是普通文件，不能写入").arg(file);
        return {};
    }
    return target.absoluteFilePath();
}

} // namespace cangshu
