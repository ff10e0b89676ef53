#pragma once
// For the tools that draw windows offscreen into PNG files under docs/.
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "widgets/ApplicationLook.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace cangshu::test {

// The folder named by the tool's first argument (made when missing), else the current one.
inline QString screenshotFolder(int argc, char** argv) {
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    return out;
}

// Shows the window, lets it lay itself out and writes folder/name.png.
inline bool saveScreenshot(QWidget* w, const QString& folder, const QString& name) {
    w->show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(path))
        return true;
    qWarning("cannot write %s", qPrintable(path));
    return false;
}

// The demo library around `today` in memory, its book list paged by twenty.
inline std::unique_ptr<Database> openDemoLibrary(const QDate& today) {
    auto db = Database::openMemory();
    createSchema(*db);
    seedNewDatabase(*db);
    db->clock().setToday(today);
    addDemoLibrary(*db, today);
    db->execute(QStringLiteral("update [参数设置] set [分页记录]=20"));
    return db;
}

} // namespace cangshu::test
