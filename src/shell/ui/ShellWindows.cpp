/*
 * Registers the shell's own dialogs with the window factories under string keys. Each create
 * lambda returns nullptr when the context has no database, so the command does nothing. When a
 * second entry is filled, it receives the created window together with the context and a Command.
 * NumberSettings adds a third lambda that opens a modal instance for an owner. SystemParameters
 * sends each saved kind list straight back into the live session.
 */
#include "ShellWindows.h"
#include "ClearHistoryWindow.h"
#include "DictionaryWindow.h"
#include "LibrarySettingWindow.h"
#include "NumberSettingsWindow.h"
#include "OperatorsWindow.h"
#include "PasswordWindow.h"
#include "SystemParametersWindow.h"
#include "TodayWindow.h"

namespace cangshu {

void addShellWindows(WindowFactories& factories) {
    // Without a database these windows have nothing to show: the command then does nothing.
    factories.add(QStringLiteral("NumberSettings"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new NumberSettingsWindow(*c.db(), parent) : nullptr;
                   },
                   {},
                   // The editors' width buttons.
                   [](ShellContext& c, const QVariant&, QWidget* owner) {
                       // The window lives on the stack and runs modally, so it is destroyed as
                       // soon as exec returns.
                       NumberSettingsWindow window(*c.db(), owner);
                       window.exec();
                   }});
    factories.add(QStringLiteral("Operators"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new OperatorsWindow(*c.db(), parent) : nullptr;
                   },
                   {}});
    factories.add(QStringLiteral("ClearHistory"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new ClearHistoryWindow(*c.db(), parent) : nullptr;
                   },
                   {}});
    factories.add(QStringLiteral("SystemParameters"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w = new SystemParametersWindow(*c.db(), c.home(), parent);
                       // The kind list counts at once; the other values at the next login.
                       OperatorSession* session = &c.session;
                       w->setKindListSaved(
                           [session](const QString& kinds) { session->kindColumns = kinds; });
                       return w;
                   },
                   {}});
    // One loop registers both library settings; each key's lambda captures its own LibrarySetting
    // value, so the same window class edits a different setting per key.
    for (const auto& [key, setting] :
         {std::pair{QStringLiteral("LibraryName"), LibrarySetting::LibraryName},
          std::pair{QStringLiteral("ReservationDays"), LibrarySetting::ReservationDays}})
        factories.add(key, {[setting](ShellContext& c, QWidget* parent) -> QWidget* {
                                return c.db() ? new LibrarySettingWindow(*c.db(), setting, parent)
                                              : nullptr;
                            },
                            {}});
    factories.add(QStringLiteral("Dictionaries"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new DictionaryWindow(*c.db(), parent) : nullptr;
                   },
                   {}});
    factories.add(QStringLiteral("Today"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new TodayWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   {}});
    // The password window always shows the operator logged in now.
    factories.add(QStringLiteral("ChangePassword"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new PasswordWindow(*c.db(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       // The cast depends on this key's create lambda having built a
                       // PasswordWindow. Setting the name here, rather than once at creation,
                       // keeps it current after an operator switch.
                       static_cast<PasswordWindow*>(window)->setOperator(c.session.operatorName);
                   }});
}

} // namespace cangshu
