/*
 * Starts the desktop program. It answers --help and --version without a display; otherwise it
 * builds the GUI application, reads --home and --today, and lays out a brand-new home. It then
 * starts the system up and shows each startup error in a message box. The window table is filled
 * from the shell and then from every subsystem before ShellController takes it, and the card
 * reader is tied to the login before the shell starts and the event loop runs.
 */
#include "WindowWiring.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "home/NewHome.h"
#include "readers/ui/CardReaderAtLogin.h"
#include "shell/ui/LoginWindow.h"
#include "shell/ui/ShellController.h"
#include "shell/ui/ShellWindows.h"
#include "widgets/ApplicationLook.h"
#include "widgets/GuardedApplication.h"
#include "widgets/Messages.h"
#include "workstation/CardDevices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>

using namespace cangshu;

namespace {

const QCommandLineOption kHomeOption(QStringLiteral("home"), QStringLiteral("The home folder."),
                                     QStringLiteral("DIR"));
const QCommandLineOption kTodayOption(QStringLiteral("today"),
                                      QStringLiteral("The date taken as today."),
                                      QStringLiteral("YYYY-MM-DD"));

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("The desktop program of the Cangshu library system."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({kHomeOption, kTodayOption});
}

// --help and --version answer on a terminal, without a display to open windows on.
bool asksForText(int argc, char** argv) {
    // Only an argument exactly equal to one of these strings counts; any other argument sends the
    // program down the GUI path.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (qstrcmp(argv[i], option) == 0)
                return true;
    return false;
}

// The first start of a workstation lays out its home from what the system ships.
void setUpUnusedHome(const Home& home) {
    if (!isUnusedHome(home))
        return;
    // Failures are shown but not rethrown, so startUp still runs afterwards and reports what it
    // finds.
    try {
        setUpHome(home);
    } catch (const NewHomeError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), e.message, QMessageBox::Ok);
    } catch (const DatabaseError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), e.message(), QMessageBox::Ok);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (asksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("cangshu"));
        QCoreApplication::setApplicationVersion(applicationVersion());
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(app); // prints and ends the program
        return 0;
    }

    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    QApplication::setApplicationVersion(applicationVersion());
    // The desktop matches the windows to the menu entry and its icon, once installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.cangshu.Cangshu"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.cangshu.Cangshu")));
    applyApplicationLook();

    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);

    // An absent or malformed --today gives an invalid QDate, which is handed to startUp as it is.
    const QDate today = QDate::fromString(parser.value(kTodayOption), Qt::ISODate);
    const Home home = Home::resolve(parser.value(kHomeOption));
    // Runs before startUp so that the configuration and database it may create are there when the
    // system starts.
    setUpUnusedHome(home);
    StartupState startup = startUp(home, today);
    for (const QString& error : startup.errors)
        QMessageBox::critical(nullptr, QStringLiteral("错误"), error, QMessageBox::Ok);

    // The shell's own windows go in first, then those of the subsystems; ShellController is only
    // built once the table is complete.
    WindowFactories factories;
    addShellWindows(factories);
    wireWindows(factories);

    ShellController shell(startup, factories);
    openCardReaderWithLogin(shell.login(), startup.home, shell.context().devices.ic.get());
    shell.start();
    return app.exec();
}
