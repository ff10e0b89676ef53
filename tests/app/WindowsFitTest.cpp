// Every window the main window can open, on the demo library: each must fit a 1024×768 screen
// (less the task bar and title) with nothing cut.
#include "CommandWindows.h"
#include "catalogue/ui/BookWindow.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "support/TestDatabase.h"
#include "widgets/ApplicationLook.h"
#include "widgets/PickList.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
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
    const QSize screen(1024, 700);
    const QStringList built =
        test::forEachCommandWindow(startup, [&](const Command& c, QWidget& w) {
            if (c.windowKey == QStringLiteral("ExcelImport")) { // 【系统管理】's "导入Excel数据"
                EXPECT_EQ(w.windowTitle(), QStringLiteral("数据导入"));
            }
            w.ensurePolished();
            if (w.layout())
                w.layout()->activate();
            const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
            EXPECT_LE(least.width(), screen.width()) << c.id.toStdString();
            EXPECT_LE(least.height(), screen.height()) << c.id.toStdString();
        });
    EXPECT_GT(built.size(), 20);
    EXPECT_TRUE(built.contains(QStringLiteral("ExcelImport")));
}

// The windows other windows open (the label preview of "打印条码", "条码设计", a chooser)
// follow the same rule as the main window's: each shows whole on its screen, however large it
// asks to be. The screen here is smaller still than 1024×768.
TEST(WindowsFit, WindowsOpenedFromOtherWindowsShowWhole) {
    applyApplicationLook();
    auto db = Database::openMemory();
    createSchema(*db);
    seedNewDatabase(*db);
    db->clock().setToday(QDate(2024, 5, 10));
    addDemoLibrary(*db, QDate(2024, 5, 10));
    const Home home(test::temporaryFolder());
    BookWindow books(*db, home);
    books.setSettings({true, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
    books.show();

    QStringList fitted;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("seen").toBool())
            return;
        w->setProperty("seen", true);
        const QRect room = w->screen()->availableGeometry();
        EXPECT_TRUE(room.contains(w->frameGeometry())) << w->windowTitle().toStdString();
        fitted << w->windowTitle();
        w->close();
    });
    poll.start(20);
    books.previewLabels(QStringLiteral("bookCode"));
    books.designLabels(QStringLiteral("bookCode"));
    PickList::pick(*db, *itemPickList(ItemKind::books()), books.searchBar());
    poll.stop();
    EXPECT_EQ(fitted.size(), 3) << fitted.join(u',').toStdString();
}
