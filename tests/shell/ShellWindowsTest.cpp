#include "ShellTables.h"
#include "core/Version.h"
#include "shell/ui/ClearHistoryWindow.h"
#include "shell/ui/ExitDialog.h"
#include "shell/ui/LoginWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ManualWindow.h"
#include "shell/ui/NumberSettingsWindow.h"
#include "shell/ui/OperatorsWindow.h"
#include "shell/ui/ShellController.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace cangshu;

namespace {

// Answers the message boxes a window opens and records what they said.
class Boxes : public QObject {
public:
    // Polling starts on construction. A Boxes object must exist before the call that opens a box,
    // because the box's own loop is what runs these polls. When the object is destroyed, the
    // polling stops.
    Boxes() {
        connect(&m_timer, &QTimer::timeout, this, &Boxes::poll);
        m_timer.start(5);
    }
    QStringList texts, titles;
    // Answers are taken from the front, one per question. Once the list is empty, every further
    // question is answered Yes.
    QList<QMessageBox::StandardButton> answers; // for Yes/No questions; Yes when empty

private:
    // Acts only on a visible active modal QMessageBox, and records its text and title before
    // answering it. A box with a Yes button is treated as a question; any other box is closed with
    // Ok.
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        titles << box->windowTitle();
        if (box->button(QMessageBox::Yes))
            box->button(answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst())->click();
        else
            box->button(QMessageBox::Ok)->click();
    }
    QTimer m_timer;
};

// A run of the shell on an in-memory library with a home folder of its own.
class ShellRun : public ::testing::Test {
protected:
    // The home gets a database folder for the layout files. The date is pinned to 2026-05-01,
    // which names the backup checked in ExitAnswers. A second operator is added with a quote in
    // his password and the last flag false; the tests below show he has no basic-operation rights.
    void SetUp() override {
        startup.home = Home(test::temporaryFolder());
        QDir(startup.home.root()).mkpath(QStringLiteral("database"));
        startup.library = Database::openMemory();
        startup.library->clock().setToday(QDate(2026, 5, 1));
        test::createShellTables(*startup.library);
        test::addOperator(*startup.library, QStringLiteral("li"), QStringLiteral("li'pw"), false);
        // Stand-ins for the windows of F1 to F12, so that the keys have something to open.
        for (int k = 1; k <= 12; ++k) {
            const Command* c = CommandTable::instance().forFunctionKey(k);
            factories.add(c->windowKey, {[this](ShellContext&, QWidget* parent) -> QWidget* {
                                             ++created;
                                             auto* w = new QWidget(parent, Qt::Window);
                                             w->resize(320, 240); // fits on the corner
                                             return w;
                                         },
                                         {}});
        }
        // Builds the first controller only after every factory is registered.
        restart();
    }
    // The old controller is dropped before the new one is made. askExit returns the member answer
    // as it is at the moment of asking, so a test can change it between closes.
    void restart() {
        shell.reset();
        shell = std::make_unique<ShellController>(startup, factories);
        shell->quit = [this](int) { ++quits; };
        shell->main()->askExit = [this] { return answer; };
        shell->start();
    }
    void TearDown() override { shell.reset(); }

    // Fills the boxes and presses Return, as an operator would.
    void logIn(const QString& user, const QString& password) {
        LoginWindow* login = shell->login();
        login->userBox()->setCurrentText(user);
        login->passwordBox()->setText(password);
        QTest::keyClick(login, Qt::Key_Return);
    }
    // Key_F1 + k relies on the function-key values following one another. The main window is made
    // active again before each key, and any modal window a key opened is closed, so that the next
    // key reaches the main window.
    void pressFunctionKeys() {
        // The keys belong to the main window: each opened window takes the focus with it.
        for (int k = 0; k < 12; ++k) {
            QApplication::setActiveWindow(shell->main());
            QTest::keyClick(shell->main(), Qt::Key(Qt::Key_F1 + k));
            if (QWidget* modal = QApplication::activeModalWidget()) // the operator closes it
                modal->close();
        }
    }
    // Layout files live in the home's database folder that SetUp made.
    QString layoutFile(const QString& name) {
        return startup.home.path(QStringLiteral("database/") + name);
    }
    // Creates an empty file. A failing ASSERT here returns from this helper only, not from the
    // test.
    void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    StartupState startup;
    WindowFactories factories;
    std::unique_ptr<ShellController> shell;
    ExitAnswer answer = ExitAnswer::Exit;
    int created = 0;
    int quits = 0;
};

} // namespace

// With no input, the admin user and the prefilled password are chosen, and Return alone logs in.
TEST_F(ShellRun, AdminLogsInWithEnterAndThePrefilledPassword) {
    LoginWindow* login = shell->login();
    ASSERT_TRUE(login->isVisible());
    EXPECT_EQ(login->windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(login->userBox()->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(login->passwordBox()->text(), QStringLiteral("61730"));
    QTest::keyClick(login, Qt::Key_Return);

    MainWindow* main = shell->main();
    EXPECT_FALSE(login->isVisible());
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("藏书示范图书馆"));
    EXPECT_EQ(main->operatorLabel()->text(), QStringLiteral("操作员：  admin"));
    EXPECT_EQ(main->connectionLabel()->text(), QStringLiteral("连接服务器失败！"));
    EXPECT_EQ(shell->context().session.oneToOne, 1);
}

// The admin's password given for the other operator is refused. The login stays open with the
// password selected for retyping.
TEST_F(ShellRun, LoginRefusalsShowTheirMessagesAndKeepTheWindow) {
    Boxes boxes;
    LoginWindow* login = shell->login();
    logIn(QStringLiteral("li"), QStringLiteral("61730"));
    ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("密码输入错误！")});
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("警告")});
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->focusWidget(), login->passwordBox());
    EXPECT_EQ(login->passwordBox()->selectedText(), QStringLiteral("61730"));

    // With every operator deleted and the list reloaded, Return asks for a user name instead and
    // never shows the main window.
    startup.library->execute(QStringLiteral("delete from [管理员]"));
    login->reload();
    EXPECT_EQ(login->userBox()->count(), 0);
    QTest::keyClick(login, Qt::Key_Return);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("请选择用户名！"));
    EXPECT_EQ(boxes.titles.last(), QStringLiteral("提示"));
    EXPECT_FALSE(shell->main()->isVisible());
}

// The operator without rights gets no window from any of the twelve keys, and his groups are
// disabled. Only the three menus listed stay open to him.
TEST_F(ShellRun, WithoutBasicOperationsTheFunctionKeysOpenNothing) {
    logIn(QStringLiteral("li"), QStringLiteral("li'pw"));
    MainWindow* main = shell->main();
    ASSERT_TRUE(main->isVisible());
    pressFunctionKeys();
    EXPECT_EQ(created, 0);
    for (const QString& group :
         {QStringLiteral("系统设置"), QStringLiteral("系统管理"), QStringLiteral("基本操作"),
          QStringLiteral("系统查询"), QStringLiteral("排行统计"), QStringLiteral("条码打印"),
          QStringLiteral("书籍资料分类统计")})
        EXPECT_FALSE(main->menu(group)->isEnabled()) << group.toStdString();
    for (const QString& open :
         {QStringLiteral("今日信息"), QStringLiteral("系统维护"), QStringLiteral("选择皮肤")})
        EXPECT_TRUE(main->menu(open)->isEnabled());
    EXPECT_FALSE(main->menuAction(QStringLiteral("今日入库书籍"))->isEnabled()); // needs 系统查询
}

// SwitchOperator hides the main window and shows the login without quitting. The admin who logs in
// next gets the rights to all twelve keys.
TEST_F(ShellRun, SwitchingOperatorReappliesTheRights) {
    logIn(QStringLiteral("li"), QStringLiteral("li'pw"));
    MainWindow* main = shell->main();
    answer = ExitAnswer::SwitchOperator;
    main->close();
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(shell->login()->isVisible());
    EXPECT_EQ(quits, 0);

    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    ASSERT_TRUE(main->isVisible());
    EXPECT_TRUE(main->menu(QStringLiteral("基本操作"))->isEnabled());
    EXPECT_EQ(main->operatorLabel()->text(), QStringLiteral("操作员：  admin"));
    pressFunctionKeys();
    EXPECT_EQ(created, 12);

    // F1 again brings back the same window, on the picture's corner; no second window.
    QWidget* lending = main->openedWindow(CommandTable::instance().forFunctionKey(1)->windowKey);
    ASSERT_NE(lending, nullptr);
    lending->move(500, 400);
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F1);
    EXPECT_EQ(created, 12);
    EXPECT_EQ(lending->pos(), main->background()->mapToGlobal(QPoint(0, 0)));

    // And back to the operator without rights: the keys are closed again.
    main->close();
    logIn(QStringLiteral("li"), QStringLiteral("li'pw"));
    EXPECT_FALSE(main->menu(QStringLiteral("基本操作"))->isEnabled());
    EXPECT_FALSE(main->runCommand(QStringLiteral("书籍借阅")));
}

// Placed on the picture's corner, a wide desk is moved back so that it shows whole.
TEST_F(ShellRun, AWindowOnThePicturesCornerShowsWhole) {
    const Command* lending = CommandTable::instance().forFunctionKey(1);
    ASSERT_TRUE(lending->moveToCorner);
    factories.add(lending->windowKey,
                  {[](ShellContext&, QWidget* parent) -> QWidget* {
                       auto* w = new QWidget(parent, Qt::Window);
                       w->resize(parent->screen()->availableGeometry().width() - 60, 200);
                       return w;
                   },
                   {}});
    restart();
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    ASSERT_TRUE(main->runCommand(lending->id));
    QWidget* w = main->openedWindow(lending->windowKey);
    ASSERT_NE(w, nullptr);
    const QRect room = w->screen()->availableGeometry();
    EXPECT_GE(w->pos().x(), room.left());
    // QRect::right() is left + width - 1, hence the + 1 for the window's right edge.
    EXPECT_LE(w->pos().x() + w->width(), room.right() + 1);
}

// "软件使用手册" shows the manual inside the program, needing no other program: its first
// page with its pictures, the links between its pages and back again.
TEST_F(ShellRun, TheManualOpensInsideTheProgram) {
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    ASSERT_TRUE(main->runCommand(QStringLiteral("软件使用手册")));
    ManualWindow* manual = main->manual();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    EXPECT_EQ(manual->windowTitle(), QStringLiteral("软件使用手册"));
    EXPECT_EQ(manual->page(), QStringLiteral("index.html"));
    EXPECT_TRUE(manual->browser()->toPlainText().contains(QStringLiteral("藏书 软件使用手册")));
    // A non-null image means the manual's pictures load from inside the program.
    const QVariant picture = manual->browser()->loadResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("img/main-window.png")));
    EXPECT_FALSE(picture.isNull());
    manual->browser()->setSource(QUrl(QStringLiteral("desk.html")));
    EXPECT_EQ(manual->page(), QStringLiteral("desk.html"));
    manual->browser()->backward();
    EXPECT_EQ(manual->page(), QStringLiteral("index.html"));
    // Running the command a second time returns the same manual window.
    ASSERT_TRUE(main->runCommand(QStringLiteral("软件使用手册")));
    EXPECT_EQ(main->manual(), manual);
}

// Only ReaderGrouping has a factory here. A sub-menu is enabled only when at least one of its
// items can open, and both the menu and the action that shows it are checked.
TEST_F(ShellRun, ASubMenuWithNoOpenItemIsClosedItself) {
    // One statistics window built: only its sub-menu opens.
    factories.add(
        QStringLiteral("ReaderGrouping"),
        {[](ShellContext&, QWidget* parent) -> QWidget* { return new QWidget(parent, Qt::Window); },
         {}});
    restart();
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    ASSERT_TRUE(main->isVisible());
    EXPECT_TRUE(main->menu(QStringLiteral("读者资料分类统计"))->isEnabled());
    EXPECT_TRUE(main->menu(QStringLiteral("读者资料分类统计"))->menuAction()->isEnabled());
    for (const QString& closed :
         {QStringLiteral("书籍资料分类统计"), QStringLiteral("期刊资料分类统计")}) {
        EXPECT_FALSE(main->menu(closed)->isEnabled()) << closed.toStdString();
        EXPECT_FALSE(main->menu(closed)->menuAction()->isEnabled()) << closed.toStdString();
    }
}

// QPointer turns null when a window is deleted, so each window must end up either deleted or
// hidden.
TEST_F(ShellRun, SwitchingOperatorClosesEveryOpenWindow) {
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    pressFunctionKeys();
    ASSERT_EQ(created, 12);
    QList<QPointer<QWidget>> opened;
    for (int k = 1; k <= 12; ++k)
        opened << main->openedWindow(CommandTable::instance().forFunctionKey(k)->windowKey);
    answer = ExitAnswer::SwitchOperator;
    main->close();
    // Windows closed with deleteLater are only removed once posted DeferredDelete events are
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& w : opened)
        EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(main->openedWindow(CommandTable::instance().forFunctionKey(1)->windowKey), nullptr);

    // The next operator opens windows of his own.
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F1);
    // One more window is created, so the window of the previous session was not reused.
    EXPECT_EQ(created, 13);
}

// The change-password factory counts its openings. The other operator does not trigger it; the
// admin logging in with the prefilled password does, exactly once. Events are processed before
// counting, so a window opened from a queued call is counted too.
TEST_F(ShellRun, TheDefaultPasswordIsToBeChangedAtOnce) {
    int asked = 0;
    factories.add(QStringLiteral("ChangePassword"),
                  {[&asked](ShellContext&, QWidget* parent) -> QWidget* {
                       ++asked;
                       return new QWidget(parent, Qt::Window);
                   },
                   {}});
    restart();
    logIn(QStringLiteral("li"), QStringLiteral("li'pw"));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    answer = ExitAnswer::SwitchOperator;
    shell->main()->close();
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
}

// Cancel keeps the main window and does not quit. A backup run from the menu reports success in
// one box.
TEST_F(ShellRun, ExitAnswers) {
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    touch(layoutFile(QStringLiteral("bookls.txt")));

    answer = ExitAnswer::Cancel;
    EXPECT_TRUE(main->runCommand(QStringLiteral("退出本系统")));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(quits, 0);

    {
        Boxes boxes;
        EXPECT_TRUE(main->runCommand(QStringLiteral("备份数据库")));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("备份成功！")))
            << boxes.texts[0].toStdString();
    }

    // BackupAndExit quits exactly once. It leaves a backup named for the pinned date, and it moves
    // the working layout bookls.txt back to book.txt.
    answer = ExitAnswer::BackupAndExit;
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QFile::exists(startup.home.path(QStringLiteral("backup/2026-05-01.sqlite"))));
    // A normal end moves the working layout back.
    EXPECT_TRUE(QFile::exists(layoutFile(QStringLiteral("book.txt"))));
    EXPECT_FALSE(QFile::exists(layoutFile(QStringLiteral("bookls.txt"))));
}

// A file where the backup folder should be makes the backup fail. The failure is reported, and the
// shell neither hides nor quits.
TEST_F(ShellRun, FailedBackupOnExitIsReportedAndTheWindowStays) {
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    touch(startup.home.path(QStringLiteral("backup"))); // a file where the folder should be
    Boxes boxes;
    answer = ExitAnswer::BackupAndExit;
    shell->main()->close();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("备份失败：")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(shell->main()->isVisible());
    EXPECT_EQ(quits, 0);
}

// Escape at the login quits at once. The working layout file stays, and no reader.txt is made.
TEST_F(ShellRun, CancelAtTheLoginEndsAtOnceWithoutMovingLayouts) {
    touch(layoutFile(QStringLiteral("readerls.txt")));
    QTest::keyClick(shell->login(), Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QFile::exists(layoutFile(QStringLiteral("readerls.txt"))));
    EXPECT_FALSE(QFile::exists(layoutFile(QStringLiteral("reader.txt"))));
}

// The overdue switch is set before restart so that the new controller reads it. The list opens
// after login once events are processed, with its title set.
TEST_F(ShellRun, OverdueListOpensAtEveryLoginWhenAsked) {
    int overdueLists = 0;
    factories.add(QStringLiteral("BookOverdue"), {[&](ShellContext&, QWidget* parent) -> QWidget* {
                                                      ++overdueLists;
                                                      return new QWidget(parent, Qt::Window);
                                                  },
                                                  {}});
    startup.library->execute(QStringLiteral("update [参数设置] set [显示超期]='是'"));
    restart();
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    QApplication::processEvents();
    ASSERT_EQ(overdueLists, 1);
    QWidget* list = shell->main()->openedWindow(QStringLiteral("BookOverdue"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("书籍未还超期查询"));
}

// Under tc=1 the configured skin is ignored: no stylesheet is set, and the skin menu, help menu
// and status line stay hidden.
TEST_F(ShellRun, SkinsAndThePlainShell) {
    // tc=1 (the default): no skin, no 帮助, 选择皮肤 or status line.
    startup.config.skin = QStringLiteral("mdd_winter.ssk");
    restart();
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    MainWindow* main = shell->main();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(main->menu(QStringLiteral("帮助"))->menuAction()->isVisible());
    EXPECT_FALSE(main->menu(QStringLiteral("选择皮肤"))->menuAction()->isVisible());
    EXPECT_FALSE(main->operatorLabel()->isVisible());

    // Under tc=0 the stylesheet is already set when the login shows, and the configured skin's
    // menu item is checked.
    startup.config.tc = 0;
    restart();
    main = shell->main();
    EXPECT_FALSE(qApp->styleSheet().isEmpty()); // the configured skin, already at the login
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    ASSERT_TRUE(main->isVisible());
    EXPECT_TRUE(main->menu(QStringLiteral("选择皮肤"))->menuAction()->isVisible());
    EXPECT_TRUE(main->menuAction(QStringLiteral("冬"))->isChecked());

    // Choosing a skin applies it and writes its file to skin/s in the ini. Turning skins off
    // clears the stylesheet and writes "无".
    const QString ini = startup.home.iniFile();
    ASSERT_TRUE(main->runCommand(QStringLiteral("橘红色")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#d9572b")));
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("skin/s")).toString(),
              QStringLiteral("SportsOrange.ssk"));
    ASSERT_TRUE(main->runCommand(QStringLiteral("不用皮肤")));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("skin/s")).toString(),
              QStringLiteral("无"));
}

// The about box's text includes the running version.
TEST_F(ShellRun, TheAboutBoxGivesTheVersion) {
    logIn(QStringLiteral("admin"), QStringLiteral("61730"));
    Boxes boxes;
    EXPECT_TRUE(shell->main()->runCommand(QStringLiteral("关于藏书图书管理")));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("版本 ") + applicationVersion()))
        << boxes.texts[0].toStdString();
}

// Escape gives Cancel. Each show presets Exit, which a title-bar close keeps. Each button sets its
// answer and hides the dialog.
TEST(ExitDialogTest, ButtonsEscAndTitleBar) {
    ExitDialog d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("退出选项"));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.answer(), ExitAnswer::Cancel);
    d.show(); // showing presets "直接退出"; the title bar keeps it
    d.close();
    EXPECT_EQ(d.answer(), ExitAnswer::Exit);
    for (ExitAnswer a : {ExitAnswer::BackupAndExit, ExitAnswer::SwitchOperator}) {
        d.show();
        d.button(a)->click();
        EXPECT_EQ(d.answer(), a);
        EXPECT_FALSE(d.isVisible());
    }
}

class NumberWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::openMemory();
        test::createShellTables(*db);
        window = std::make_unique<NumberSettingsWindow>(*db);
        window->show();
    }
    // Sets the four boxes of one number kind from UTF-8 texts.
    void fill(NumberKind kind, const char* width, const char* prefix, const char* suffix,
              const char* counter) {
        window->box(kind, NumberField::Width)->setText(QString::fromUtf8(width));
        window->box(kind, NumberField::Prefix)->setText(QString::fromUtf8(prefix));
        window->box(kind, NumberField::Suffix)->setText(QString::fromUtf8(suffix));
        window->box(kind, NumberField::Counter)->setText(QString::fromUtf8(counter));
    }
    std::unique_ptr<Database> db;
    std::unique_ptr<NumberSettingsWindow> window;
};

// Each case fills all three kinds and expects one message, with the focus on the failing box. A
// width of " " counts as missing. A book width of 2 with prefix A and suffix Z is refused, while 3
// passes. For readers, a width of 1 with prefix R is refused.
TEST_F(NumberWindowTest, ValidationStopsAtTheFirstFailingBox) {
    struct Case {
        const char* book[4];
        const char* periodical[4];
        const char* reader[4];
        const char* message;
        NumberKind kind;
        NumberField field;
    } cases[] = {
        {{" ", "", "", ""},
         {"", "", "", ""},
         {"", "", "", ""},
         "输入书籍编号宽度！",
         NumberKind::Book,
         NumberField::Width},
        {{"2", "A", "Z", ""},
         {"", "", "", ""},
         {"", "", "", ""},
         "输入书籍编号数值！",
         NumberKind::Book,
         NumberField::Counter},
        {{"2", "A", "Z", "1"},
         {"", "", "", ""},
         {"", "", "", ""},
         "书籍编号宽度太小！",
         NumberKind::Book,
         NumberField::Width},
        {{"3", "A", "Z", "1"},
         {"", "", "", "5"},
         {"", "", "", ""},
         "输入期刊编号宽度！",
         NumberKind::Periodical,
         NumberField::Width},
        {{"3", "A", "Z", "1"},
         {"6", "QK", "", "5"},
         {"6", "", "", ""},
         "输入读者编号数值！",
         NumberKind::Reader,
         NumberField::Counter},
        {{"3", "A", "Z", "1"},
         {"6", "QK", "", "5"},
         {"1", "R", "", "7"},
         "读者编号宽度太小！",
         NumberKind::Reader,
         NumberField::Width},
    };
    for (const Case& c : cases) {
        // A new Boxes per case keeps only that case's message in texts.
        Boxes boxes;
        fill(NumberKind::Book, c.book[0], c.book[1], c.book[2], c.book[3]);
        fill(NumberKind::Periodical, c.periodical[0], c.periodical[1], c.periodical[2],
             c.periodical[3]);
        fill(NumberKind::Reader, c.reader[0], c.reader[1], c.reader[2], c.reader[3]);
        window->save();
        ASSERT_EQ(boxes.texts.size(), 1) << c.message;
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
        EXPECT_EQ(window->focusWidget(), window->box(c.kind, c.field)) << c.message;
    }
    // The stored width still has its earlier value, so no refused save wrote anything.
    EXPECT_EQ(loadNumberSettings(*db).width[0], QStringLiteral("6")); // nothing was stored
}

// The width box keeps only digits ("1a-8" gives "18"). The prefix keeps only letters ("B1k -"
// gives "Bk"), and inserted text goes through the same filter.
TEST_F(NumberWindowTest, KeyFiltersAndSaving) {
    QLineEdit* width = window->box(NumberKind::Book, NumberField::Width);
    QLineEdit* prefix = window->box(NumberKind::Book, NumberField::Prefix);
    width->clear();
    prefix->clear();
    QTest::keyClicks(width, QStringLiteral("1a-8"));
    QTest::keyClicks(prefix, QStringLiteral("B1k -"));
    prefix->insert(QStringLiteral("中")); // pasted text passes the same filter
    EXPECT_EQ(width->text(), QStringLiteral("18"));
    EXPECT_EQ(prefix->text(), QStringLiteral("Bk"));

    Boxes boxes;
    fill(NumberKind::Periodical, "8", "QK", "", "3");
    fill(NumberKind::Reader, "7", "", "", "12");
    window->save();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(window->isVisible());
    // Width 18 with prefix Bk leaves 16 digits: "Bk" and then 1 padded to 16 places. The reader
    // counter 12 at width 7 gives "0000012".
    EXPECT_EQ(Numbering(*db).nextNumber(NumberKind::Book), QStringLiteral("Bk0000000000000001"));
    EXPECT_EQ(Numbering(*db).nextNumber(NumberKind::Reader), QStringLiteral("0000012"));
}

// Outside editing, the name box and Save are disabled. Deleting the only operator asks nothing and
// keeps him.
TEST(OperatorsWindowTest, StatesSavingAndTheLastOperator) {
    auto db = Database::openMemory();
    test::createShellTables(*db);
    OperatorsWindow w(*db);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("管理员设置"));
    EXPECT_FALSE(w.nameBox()->isEnabled());
    EXPECT_FALSE(w.button(OperatorsWindow::Button::Save)->isEnabled());

    Boxes boxes;
    w.button(OperatorsWindow::Button::Delete)->click(); // the only operator: no question
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(w.list()->count(), 1);

    // Add enters editing and moves the focus to the name. Save refuses a missing name, then a
    // missing password, before storing the new operator with only right 1 set.
    w.button(OperatorsWindow::Button::Add)->click();
    EXPECT_TRUE(w.editing());
    EXPECT_FALSE(w.button(OperatorsWindow::Button::Add)->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.nameBox());
    w.button(OperatorsWindow::Button::Save)->click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("请输入用户名！"));
    w.nameBox()->setText(QStringLiteral("zhao"));
    w.rightBox(1)->setChecked(true); // 基本操作
    w.button(OperatorsWindow::Button::Save)->click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("请输入密码！"));
    EXPECT_EQ(w.focusWidget(), w.passwordBox());
    w.passwordBox()->setText(QStringLiteral("z"));
    w.button(OperatorsWindow::Button::Save)->click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("保存成功！"));
    EXPECT_FALSE(w.editing());
    ASSERT_EQ(w.list()->count(), 2);
    const auto rows = listOperators(*db);
    EXPECT_TRUE(rows[1].rights.basicOperations);
    EXPECT_FALSE(rows[1].rights.systemSettings);

    // The first delete is answered No and keeps the operator. The second gets the default Yes and
    // removes him.
    boxes.answers = {QMessageBox::No};
    w.button(OperatorsWindow::Button::Delete)->click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("是否确定删除当前管理员？"));
    EXPECT_EQ(w.list()->count(), 2);
    w.button(OperatorsWindow::Button::Delete)->click(); // Yes
    EXPECT_EQ(w.list()->count(), 1);
}

TEST(ClearHistoryWindowTest, AsksPerTableAndAlwaysEndsWithDone) {
    auto db = Database::openMemory();
    test::createShellTables(*db);
    const QDate today(2026, 5, 1);
    db->clock().setToday(today);
    // Each history table gets one return three days ago and one today.
    for (const char* table : {"书籍归还清单", "期刊归还清单"})
        for (int offset : {-3, 0})
            db->execute(QStringLiteral("insert into [%1] ([读者索引],[归还日期]) values ('R', ?)")
                            .arg(QString::fromUtf8(table)),
                        {today.addDays(offset)});
    auto count = [&](const char* table) {
        return db->scalar(QStringLiteral("select count(*) from [%1]").arg(QString::fromUtf8(table)))
            .toInt();
    };

    ClearHistoryWindow w(*db);
    w.show();
    EXPECT_EQ(w.fromBox()->date(), today);
    EXPECT_FALSE(w.booksBox()->isChecked());
    w.booksBox()->setChecked(true);
    w.periodicalsBox()->setChecked(true);
    w.fromBox()->setDate(today.addDays(-7));
    Boxes boxes;
    // The books are refused and the periodicals confirmed. A range starting seven days back takes
    // both periodical rows and leaves both book rows.
    boxes.answers = {QMessageBox::No, QMessageBox::Yes};
    w.start();
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("是否确定清理书籍归还记录？"),
                                        QStringLiteral("是否确定清理期刊归还记录？"),
                                        QStringLiteral("操作完成！")}));
    EXPECT_EQ(count("书籍归还清单"), 2);
    EXPECT_EQ(count("期刊归还清单"), 0);
    EXPECT_FALSE(w.isVisible());

    // After the first run nothing is ticked, so no question is asked, yet "操作完成！" still shows, as
    // the fourth message.
    w.show(); // nothing ticked now: no question, still done
    w.start();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("操作完成！"));
    EXPECT_EQ(boxes.texts.size(), 4);
}
