#include "WindowWiring.h"
#include "core/Schema.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/SkinEngine.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace cangshu;

// Every window command of the main window's table, opened by its window key on a new library
// with all rights: a window that is built opens; one that is not built yet is disabled and
// opens nothing.
TEST(WindowTableTest, EveryBuiltWindowOpensAndEveryOtherIsDisabled) {
    StartupState startup;
    startup.home = Home(test::temporaryFolder());
    QDir(startup.home.root()).mkpath(QStringLiteral("database"));
    startup.library = Database::openMemory();
    startup.library->clock().setToday(QDate(2026, 5, 1));
    createSchema(*startup.library);

    WindowFactories factories;
    addShellWindows(factories);
    wireWindows(factories);
    ShellContext context;
    context.startup = &startup;
    context.session.loggedIn = true;
    context.session.operatorName = QStringLiteral("admin");
    context.session.rights = Rights::all();
    SkinEngine skins(startup.home.skinFolder());
    MainWindow main(context, factories, skins);
    main.applySession();

    // The operator closes what opens modal, and any message box on the way.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);

    QStringList built, unbuilt;
    for (const Command& c : CommandTable::instance().commands()) {
        if (c.opening == Opening::Action)
            continue;
        SCOPED_TRACE(c.id.toStdString());
        QAction* action = main.menuAction(c.id);
        if (factories.find(c.windowKey)) {
            built << c.id;
            if (action)
                EXPECT_TRUE(action->isEnabled());
            EXPECT_TRUE(main.runCommand(c.id));
            QWidget* window = main.openedWindow(c.windowKey);
            ASSERT_NE(window, nullptr);
            window->close();
        } else {
            unbuilt << c.id;
            if (action)
                EXPECT_FALSE(action->isEnabled());
            EXPECT_FALSE(main.runCommand(c.id));
            EXPECT_EQ(main.openedWindow(c.windowKey), nullptr);
        }
    }
    // The desks are built; the table still holds commands of windows to come.
    EXPECT_TRUE(built.contains(QStringLiteral("书籍借阅"))) << built.join(u',').toStdString();
    EXPECT_FALSE(unbuilt.isEmpty());
}
