/*
 * Finds the manual's index page and lists the window titles a page marks.
 */
#include "Manual.h"

#include "core/ShippedData.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace cangshu {

// The home's copy wins over the shipped one, and only an existing regular file is returned.
QString manualIndexFile(const Home& home) {
    for (const QString& file : {home.path(QStringLiteral("help/index.html")),
                                shippedDataDir() + QStringLiteral("/help/index.html")})
        if (QFileInfo(file).isFile())
            return file;
    return {};
}

QStringList manualWindowTitles(const QString& html) {
    // It is static so it is compiled once. [^<]* means a span holding nested tags does not match.
    static const QRegularExpression marked(
        QStringLiteral(R"(<span\s+class="window"\s*>([^<]*)</span>)"));
    QStringList titles;
    for (auto it = marked.globalMatch(html); it.hasNext();)
        titles << it.next().captured(1).trimmed();
    return titles;
}

} // namespace cangshu
