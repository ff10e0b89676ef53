// Draws the shell's windows offscreen into PNG files, so that anyone can see them:
//   shell_screenshots OUTDIR
#include "support/Screenshots.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "shell/ui/ClearHistoryWindow.h"
#include "shell/ui/DictionaryWindow.h"
#include "shell/ui/ExitDialog.h"
#include "shell/ui/LibrarySettingWindow.h"
#include "shell/ui/LoginWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/NumberSettingsWindow.h"
#include "shell/ui/OperatorsWindow.h"
#include "shell/ui/PasswordWindow.h"
#include "shell/ui/ShellController.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/SystemParametersWindow.h"
#include "shell/ui/TodayWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace cangshu;

int main(int argc, char** argv) {
    // The platform is set before QApplication is built, because the platform is picked when the
    // application starts; offscreen lets the pictures be drawn with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook();
    const QString out = test::screenshotFolder(argc, argv);

    // The temporary home lives until main returns and is removed with it, so the run leaves no
    // configuration behind.
    QTemporaryDir home;
    StartupState startup;
    startup.home = Home(home.path());
    startup.config.tc = 0; // the full shell, with skins and the status line
    startup.config.skin = QStringLiteral("DiamondBlue.ssk");
    // The in-memory library takes the schema, then the seed, then the name. The update changes
    // only rows that already exist, so it has to follow the seeding.
    startup.library = Database::openMemory();
    createSchema(*startup.library);
    seedNewDatabase(*startup.library);
    startup.library->execute(QStringLiteral("update [系统信息] set [图书馆名称]='藏书示范图书馆'"));

    WindowFactories factories;
    addShellWindows(factories);
    ShellController shell(startup, factories);
    // A no-op quit keeps the controller from ending the process while pictures are still to be
    // taken.
    shell.quit = [](int) {};
    shell.start();
    // The login window is pictured before logIn, which hides it.
    test::saveScreenshot(shell.login(), out, QStringLiteral("login"));
    shell.login()->logIn();
    shell.context().session.defaultPassword = false; // no password window over the pictures
    MainWindow* main = shell.main();
    // A normal, fixed-size window gives pictures of the same size on every run.
    main->showNormal();
    main->resize(1366, 768);
    test::saveScreenshot(main, out, QStringLiteral("main-window"));
    // Each skin gets one picture, named by its file's stem before the first dot. For example,
    // "a.b.ssk" gives "main-window-a".
    for (const Skin& s : skins()) {
        shell.skins().apply(s.file);
        test::saveScreenshot(main, out,
                             QStringLiteral("main-window-") + s.file.section(u'.', 0, 0));
    }
    // The skin is turned off for the plain picture, then applied again so that the windows below
    // are drawn skinned.
    shell.skins().deactivate();
    test::saveScreenshot(main, out, QStringLiteral("main-window-plain"));
    shell.skins().apply(QStringLiteral("DiamondBlue.ssk"));

    Database& db = *startup.library;
    // These windows are built straight on the seeded library, outside the shell, and each is
    // pictured on its own.
    OperatorsWindow operators(db);
    test::saveScreenshot(&operators, out, QStringLiteral("operators"));
    PasswordWindow password(db);
    password.setOperator(QStringLiteral("admin"));
    test::saveScreenshot(&password, out, QStringLiteral("password-change"));
    NumberSettingsWindow numbers(db);
    test::saveScreenshot(&numbers, out, QStringLiteral("number-settings"));
    ClearHistoryWindow clear(db);
    test::saveScreenshot(&clear, out, QStringLiteral("clear-history"));
    SystemParametersWindow parameters(db, startup.home);
    test::saveScreenshot(&parameters, out, QStringLiteral("system-parameters"));
    LibrarySettingWindow libraryName(db, LibrarySetting::LibraryName);
    test::saveScreenshot(&libraryName, out, QStringLiteral("library-name"));
    LibrarySettingWindow reservationDays(db, LibrarySetting::ReservationDays);
    test::saveScreenshot(&reservationDays, out, QStringLiteral("reservation-days"));
    DictionaryWindow dictionaries(db);
    dictionaries.openDictionary(QStringLiteral("单位部门"));
    test::saveScreenshot(&dictionaries, out, QStringLiteral("dictionaries"));

    // The day's figures on the demo library, on a day with loans, returns and fines.
    const QDate day(2024, 5, 10);
    // The today window reads its own demo library pinned to that date, not the seeded one.
    auto demo = test::openDemoLibrary(day);
    TodayWindow today(*demo, startup.home);
    test::saveScreenshot(&today, out, QStringLiteral("today"));
    ExitDialog exit;
    test::saveScreenshot(&exit, out, QStringLiteral("exit-dialog"));
    // No event loop is run: each picture has already been written by saveScreenshot.
    return 0;
}
