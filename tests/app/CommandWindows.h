#pragma once
// Every window the main window's commands open, as a logged-in operator with every right
// meets them: for the checks on all windows and the manual's pictures.
#include "WindowWiring.h"
#include "core/Startup.h"
#include "shell/Commands.h"
#include "shell/ShellContext.h"
#include "shell/WindowFactories.h"
#include "shell/ui/ShellWindows.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace cangshu::test {

// Builds each window key's window once, prepared as its first command opens it,
// and hands it to `visit` with that command. Returns the window keys built, in menu order.
inline QStringList
forEachCommandWindow(StartupState& startup,
                     const std::function<void(const Command&, QWidget&)>& visit) {
    ShellContext context;
    context.startup = &startup;
    context.session.loggedIn = true;
    context.session.operatorName = QStringLiteral("admin");
    context.session.rights = Rights::all();
    WindowFactories factories;
    addShellWindows(factories);
    wireWindows(factories);

    QStringList seen, built;
    for (const Command& c : CommandTable::instance().commands()) {
        const WindowFactory* factory = factories.find(c.windowKey);
        if (c.opening == Opening::Action || !factory || seen.contains(c.windowKey))
            continue;
        seen << c.windowKey;
        std::unique_ptr<QWidget> w(factory->create(context, nullptr));
        if (!w)
            continue;
        built << c.windowKey;
        if (factory->prepare)
            factory->prepare(context, w.get(), c);
        visit(c, *w);
    }
    return built;
}

} // namespace cangshu::test
