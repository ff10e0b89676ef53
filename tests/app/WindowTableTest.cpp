/*
 * Checks how the main window's command table, the window factories and the shell's window opener
 * fit together, on a new in-memory library with an operator who holds every right. openNewLibrary
 * builds the home and library, and WiredShell registers every factory and logs the operator in;
 * each test then opens windows through those factories. The first test runs every window command
 * through MainWindow. The second drives the book editor into the master catalogue search, and the
 * third shows the camera window the two editors share. Tests that install an opener install an
 * empty one at the end, so no later code reaches lambdas holding references to the test's locals.
 */
#include "WindowWiring.h"
#include "catalogue/ui/RecordEditor.h"
#include "core/Schema.h"
#include "lookup/MasterCatalogue.h"
#include "lookup/ui/MasterSearchWindow.h"
#include "readers/ui/CameraWindow.h"
#include "readers/ui/ReaderEditor.h"
#include "readers/ui/ReaderWindows.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/SkinEngine.h"
#include "support/TestDatabase.h"
#include "widgets/ModalAnswers.h"
#include "widgets/WindowOpener.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cangshu;

namespace {

// A new library in memory under a fresh home.
void openNewLibrary(StartupState& startup) {
    startup.home = Home(test::temporaryFolder());
    QDir(startup.home.root()).mkpath(QStringLiteral("database"));
    startup.library = Database::openMemory();
    // A fixed today keeps any date a window shows or stores the same on every run.
    startup.library->clock().setToday(QDate(2026, 5, 1));
    // Only the schema is created, with no seed or demo rows, so every window must also open on
    // empty tables.
    createSchema(*startup.library);
}

// Every window wired, with an operator of all rights logged in.
struct WiredShell {
    // The context keeps a pointer to the StartupState, so the StartupState must outlive the shell
    // built over it.
    explicit WiredShell(StartupState& startup) {
        addShellWindows(factories);
        wireWindows(factories);
        context.startup = &startup;
        context.session.loggedIn = true;
        context.session.operatorName = QStringLiteral("admin");
        context.session.rights = Rights::all();
    }
    WindowFactories factories;
    ShellContext context;
};

} // namespace

// Every window command of the main window's table, opened by its window key on a new library
// with all rights: a window that is built opens; one that is not built yet is disabled and
// opens nothing.
TEST(WindowTableTest, EveryBuiltWindowOpensAndEveryOtherIsDisabled) {
    StartupState startup;
    openNewLibrary(startup);

    WiredShell shell(startup);
    WindowFactories& factories = shell.factories;
    ShellContext& context = shell.context;
    SkinEngine skins(startup.home.skinFolder());
    MainWindow main(context, factories, skins);
    main.applySession();

    // The operator closes what opens modal, and any message box on the way.
    QTimer closer;
    // A window that opens modal would block runCommand in its own event loop; this timer fires
    // inside that loop every 10 ms and closes whatever modal widget is active, so the loop
    // returns.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);

    QStringList built, unbuilt;
    for (const Command& c : CommandTable::instance().commands()) {
        // Action commands open no window, so there is nothing to check for them.
        if (c.opening == Opening::Action)
            continue;
        SCOPED_TRACE(c.id.toStdString());
        // A command may have no menu action, so the enabled check below runs only when one exists.
        QAction* action = main.menuAction(c.id);
        // Whether a factory is registered under the window key decides which of the two
        // expectations applies.
        if (factories.find(c.windowKey)) {
            built << c.id;
            if (action) {
                EXPECT_TRUE(action->isEnabled());
            }
            // Each window is closed after the check, so the next command starts with nothing left
            // open; ASSERT_NE ends the whole test at the first command whose window did not open.
            EXPECT_TRUE(main.runCommand(c.id));
            QWidget* window = main.openedWindow(c.windowKey);
            ASSERT_NE(window, nullptr);
            window->close();
        } else {
            unbuilt << c.id;
            if (action) {
                EXPECT_FALSE(action->isEnabled());
            }
            // An unbuilt command must refuse to run and leave nothing registered under its key.
            EXPECT_FALSE(main.runCommand(c.id));
            EXPECT_EQ(main.openedWindow(c.windowKey), nullptr);
        }
    }
    // Every command of the table now has its window.
    EXPECT_TRUE(built.contains(QStringLiteral("书籍借阅"))) << built.join(u',').toStdString();
    for (const char16_t* desk :
         {u"期刊借阅", u"期刊续借", u"期刊归还", u"音像物品借阅", u"音像物品归还"})
        EXPECT_TRUE(built.contains(QString::fromUtf16(desk)))
            << QString::fromUtf16(desk).toStdString();
    // With every window command built, the unbuilt branch above is reached only when a factory
    // goes missing.
    EXPECT_TRUE(unbuilt.isEmpty()) << unbuilt.join(u',').toStdString();
}

// The book editor's "超强版" opens the master catalogue through the shell by key; the row
// chosen there fills the edited book. Without the shell's opener the button stays disabled.
TEST(WindowTableTest, TheBookEditorsMasterButtonFillsTheBookFromTheMasterCatalogue) {
    StartupState startup;
    openNewLibrary(startup);
    startup.config.cqb = 1;
    // The master catalogue lives in a second in-memory database holding one row, which the fuzzy
    // search for "红楼" later finds.
    startup.master = Database::openMemory();
    createMasterCatalogue(*startup.master);
    startup.master->execute(
        QStringLiteral("insert into [masterdb] ([BarCode],[Title],[TitleFirst],[Author],"
                       "[ClassCode],[Keywords],[Publisher]) values (?,?,?,?,?,?,?)"),
        {QStringLiteral("9787020002207"), QStringLiteral("红楼梦"), QStringLiteral("HLM"),
         QStringLiteral("曹雪芹"), QStringLiteral("I242.4"), QStringLiteral("古典小说"),
         QStringLiteral("人民文学出版社")});

    WiredShell shell(startup);
    WindowFactories& factories = shell.factories;
    ShellContext& context = shell.context;
    const WindowFactory* factory = factories.find(QStringLiteral("BookEditor"));
    ASSERT_NE(factory, nullptr);
    // The editor is made with no owner and held by the unique_ptr, then prepared as the "新增书籍"
    // command prepares it.
    std::unique_ptr<QWidget> window(factory->create(context, nullptr));
    auto* editor = static_cast<RecordEditor*>(window.get());
    factory->prepare(context, editor, *CommandTable::instance().find(QStringLiteral("新增书籍")));

    auto* master = editor->findChild<QPushButton*>(QStringLiteral("超强版"));
    ASSERT_NE(master, nullptr);
    editor->show();
    EXPECT_TRUE(master->isVisible());
    // With no opener installed yet, the button is shown but cannot be used.
    EXPECT_FALSE(master->isEnabled());
    editor->hide();

    // The first function answers whether a key can be opened in this context, and the second opens
    // it with its argument and owner; both reach the test's factories and context by reference.
    installWindowOpener({[&](const QString& key) { return factories.canOpenFor(context, key); },
                         [&](const QString& key, const QVariant& argument, QWidget* owner) {
                             factories.find(key)->openFor(context, argument, owner);
                         }});
    // The editor is shown again after the opener is installed, and only then is the button
    // expected to be enabled.
    editor->show();
    ASSERT_TRUE(master->isEnabled());
    test::ModalAnswers answers;
    QString title;
    answers
        .then([&title](QWidget* w) {
            auto* search = qobject_cast<MasterSearchWindow*>(w);
            if (!search) {
                w->close();
                return;
            }
            title = search->windowTitle();
            search->criterionBox(2)->click();
            search->criterionText(2)->setText(QStringLiteral("红楼"));
            search->fuzzyBox()->setChecked(true);
            search->search();
            search->choose();
        })
        .button(QMessageBox::Ok);
    // The click returns only after the modals it raises have been answered from inside their event
    // loops.
    master->click();
    installWindowOpener({});
    EXPECT_EQ(title, QStringLiteral("超强版查询图书数据库"));
    EXPECT_EQ(answers.unexpected, 0);
    // A field that is missing or is not a line edit reads as empty, so the checks below fail
    // instead of crashing.
    auto text = [editor](const char16_t* column) {
        auto* box = qobject_cast<QLineEdit*>(editor->field(QString::fromUtf16(column)));
        return box ? box->text() : QString();
    };
    EXPECT_EQ(text(u"书籍名称"), QStringLiteral("红楼梦"));
    EXPECT_EQ(text(u"作者信息"), QStringLiteral("曹雪芹"));
    EXPECT_EQ(text(u"标准ISBN"), QStringLiteral("9787020002207"));
    editor->close();
}

// The book editor's "视频拍照" and the reader editor's "视频照相" show the workstation's one
// camera window with only their own save button, beside the editor and not modal; the editor
// runs modal, so the camera becomes its window. The camera hides when the editor closes.
TEST(WindowTableTest, TheEditorsCameraButtonsShowTheSharedCameraWindow) {
    StartupState startup;
    openNewLibrary(startup);
    WiredShell shell(startup);
    WindowFactories& factories = shell.factories;
    ShellContext& context = shell.context;
    installWindowOpener({[&](const QString& key) { return factories.canOpenFor(context, key); },
                         [&](const QString& key, const QVariant& argument, QWidget* owner) {
                             factories.find(key)->openFor(context, argument, owner);
                         }});
    struct Case {
        const char* key;
        const char* command;
        const char* numberColumn;
        const char* button;
        CameraUse use;
    };
    for (const Case& c :
         {Case{"ReaderEditor", "新增读者", "读者编号", "视频照相", CameraUse::Reader},
          Case{"BookEditor", "新增书籍", "书籍编号", "视频拍照", CameraUse::Book}}) {
        SCOPED_TRACE(c.key);
        const WindowFactory* factory = factories.find(QString::fromUtf8(c.key));
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<QWidget> window(factory->create(context, nullptr));
        factory->prepare(context, window.get(),
                         *CommandTable::instance().find(QString::fromUtf8(c.command)));
        window->show();
        // The two editors expose their fields differently, so the number field is found through
        // whichever type the window turns out to be.
        QLineEdit* number = nullptr;
        if (auto* books = qobject_cast<RecordEditor*>(window.get()))
            number = qobject_cast<QLineEdit*>(books->field(QString::fromUtf8(c.numberColumn)));
        else if (auto* readers = qobject_cast<ReaderEditor*>(window.get()))
            number = readers->lineEdit(QString::fromUtf8(c.numberColumn));
        ASSERT_NE(number, nullptr);
        // Selecting first makes "C7" replace any number the editor filled in itself; the button is
        // expected to be enabled only once a number is there.
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("C7"));
        auto* button = window->findChild<QPushButton*>(QString::fromUtf8(c.button));
        ASSERT_TRUE(button && button->isEnabled());
        button->click();

        // The camera the button showed is fetched again here; its parent must be the editor, which
        // runs modal.
        CameraWindow* camera = sharedCameraWindow(context.home(), nullptr);
        ASSERT_TRUE(camera->isVisible());
        EXPECT_FALSE(camera->isModal());
        EXPECT_EQ(camera->parentWidget(), window.get());
        // Only the save button for this case's use may be visible; the periodical one never is in
        // either case.
        for (const CameraUse use : {CameraUse::Reader, CameraUse::Book, CameraUse::Periodical})
            EXPECT_EQ(camera->saveButton(use)->isVisibleTo(camera), use == c.use);
        window->close();
        // Closing the editor must also hide the camera.
        EXPECT_FALSE(camera->isVisible());
    }
    installWindowOpener({});
}
