#include "ShippedData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cangshu {

namespace {

// Whether the running program is one of the build tree's, which reads the sources' data.
bool inBuildTree(const QString& programFolder) {
    const QString tree = QFileInfo(QStringLiteral(CANGSHU_BINARY_DIR)).canonicalFilePath();
    return !tree.isEmpty() &&
           (programFolder == tree || programFolder.startsWith(tree + QLatin1Char('/')));
}

} // namespace

QString shippedDataDir() {
    const QString env = qEnvironmentVariable("CANGSHU_DATA_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString programs = QCoreApplication::applicationDirPath();
        const QString installed =
            QDir::cleanPath(programs + QStringLiteral("/" CANGSHU_DATA_FROM_BIN));
        // An installed program never reads the build's sources, even when its data is missing.
        if (QFileInfo(installed).isDir() || !inBuildTree(programs))
            return installed;
    }
    return QStringLiteral(CANGSHU_SOURCE_DIR);
}

} // namespace cangshu
