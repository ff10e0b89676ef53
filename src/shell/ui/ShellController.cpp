/*
 * Runs one session of the shell. It builds the shared context, installs a window opener that works
 * by key, creates the login and main windows and wires their signals. A login applies the session
 * to the main window and, when the password is the default one, queues the password command. The
 * login window's cancel or close ends the run through finish, which acts only once; only a close
 * restores the layout files.
 */
#include "ShellController.h"

#include "LoginWindow.h"
#include "MainWindow.h"
#include "listtools/Layouts.h"
#include "widgets/WindowOpener.h"

#include <QCoreApplication>
#include <QTimer>

namespace cangshu {

ShellController::ShellController(StartupState& startup, const WindowFactories& factories)
    : m_skins(startup.home.skinFolder()) {
    m_context.startup = &startup;
    m_context.devices = cardDevicesFromConfig(startup.home);
    // Windows open each other through the shell, by key.
    const WindowFactories* all = &factories;
    installWindowOpener(
        {[this, all](const QString& key) { return all->canOpenFor(m_context, key); },
         [this, all](const QString& key, const QVariant& argument, QWidget* owner) {
             // The lambdas keep the address of factories, so that object must outlive the
             // installed opener, which the destructor removes.
             all->find(key)->openFor(m_context, argument, owner);
         }});
    quit = [](int code) { QCoreApplication::exit(code); };
    // The plain shell never wears a skin.
    if (!m_context.plainShell())
        m_skins.apply(startup.config.skin);
    m_login = std::make_unique<LoginWindow>(m_context);
    m_main = std::make_unique<MainWindow>(m_context, factories, m_skins);
    connect(m_login.get(), &LoginWindow::loggedIn, this, &ShellController::onLoggedIn);
    connect(m_login.get(), &LoginWindow::cancelled, this, [this] { finish(false); });
    connect(m_login.get(), &LoginWindow::closed, this, [this] { finish(true); });
    connect(m_main.get(), &MainWindow::switchOperatorRequested, this, [this] { m_login->show(); });
    // Exit goes through closing the login window, so it ends in finish(true) just like closing the
    // login directly.
    connect(m_main.get(), &MainWindow::exitRequested, this, [this] { m_login->close(); });
}

ShellController::~ShellController() {
    // Installing an empty opener drops the lambdas that capture this before the controller is
    // gone.
    installWindowOpener({});
}

void ShellController::start() {
    m_login->show();
}

void ShellController::onLoggedIn() {
    m_main->applySession();
    if (!m_main->isVisible())
        m_main->showMaximized();
    m_main->activateWindow();
    // The published default password is replaced before the operator works with it.
    QTimer::singleShot(0, m_main.get(), [this] {
        if (m_context.session.defaultPassword)
            m_main->runCommand(QStringLiteral("管理员密码修改"));
    });
}

void ShellController::finish(bool normalEnd) {
    // Both cancel and close may arrive; the flag lets only the first end the run and call quit.
    if (m_finished)
        return;
    m_finished = true;
    if (normalEnd)
        restoreLayoutFiles(m_context.home());
    quit(0);
}

} // namespace cangshu
