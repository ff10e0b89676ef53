// Every window the main window can open, on the demo library: each must fit a 1024×768 screen
// (less the task bar and title) with nothing cut.
#include "WindowWiring.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "core/Startup.h"
#include "shell/ShellContext.h"
#include "shell/WindowFactories.h"
#include "shell/ui/ShellWindows.h"
#include "support/TestDatabase.h"
#include "widgets/ApplicationLook.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace cangshu;

TEST(WindowsFit, EveryBuiltWindowFitsA1024By700Screen) {
    applyApplicationLook(); // the style and font the operator sees
    StartupState startup;
    startup.home = Home(test::temporaryFolder());
    startup.library = Database::openMemory();
    createSchema(*startup.library);
    seedNewDatabase(*startup.library);
    const QDate today(2024, 5, 10);
    startup.library->clock().setToday(today);
    addDemoLibrary(*startup.library, today);
    ShellContext context;
    context.startup = &startup;
    context.session.loggedIn = true;
    context.session.operatorName = QStringLiteral("admin");
    context.session.rights = Rights::all();

    WindowFactories factories;
    addShellWindows(factories);
    wireWindows(factories);

    const QSize screen(1024, 700);
    QStringList seen;
    int built = 0;
    for (const Command& c : CommandTable::instance().commands()) {
        const WindowFactory* factory = factories.find(c.windowKey);
        if (c.opening == Opening::Action || !factory || seen.contains(c.windowKey))
            continue;
        seen << c.windowKey;
        std::unique_ptr<QWidget> w(factory->create(context, nullptr));
        if (!w)
            continue;
        ++built;
        if (c.windowKey == QStringLiteral("ExcelImport")) { // 【系统管理】's "导入Excel数据"
            EXPECT_EQ(w->windowTitle(), QStringLiteral("数据导入"));
        }
        if (factory->prepare)
            factory->prepare(context, w.get(), c);
        w->ensurePolished();
        if (w->layout())
            w->layout()->activate();
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(least.width(), screen.width()) << c.id.toStdString();
        EXPECT_LE(least.height(), screen.height()) << c.id.toStdString();
    }
    EXPECT_GT(built, 20);
    EXPECT_TRUE(seen.contains(QStringLiteral("ExcelImport")));
}
