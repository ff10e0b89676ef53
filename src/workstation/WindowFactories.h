#pragma once
#include "Command.h"
#include "ShellContext.h"

#include <QHash>
#include <QVariant>
#include <functional>

class QWidget;

namespace cangshu {

// How the main window makes the window of a command: `create` builds it once (it is kept
// and reused for the rest of the run); `prepare` runs before every showing with the command
// that opens it (several commands may share one window: title, hidden buttons ...).
// A QDialog opened modal runs its own loop; any other widget opened modal is shown
// application-modal. `openFor` opens the window when another window asks for it by key
// (openWindow in widgets/WindowOpener.h), modal over that window, with the argument it gave.
struct WindowFactory {
    std::function<QWidget*(ShellContext& context, QWidget* parent)> create;
    std::function<void(ShellContext& context, QWidget* window, const Command& command)> prepare =
        {};
    std::function<void(ShellContext& context, const QVariant& argument, QWidget* owner)> openFor =
        {};
};

class WindowFactories {
public:
    void add(const QString& windowKey, WindowFactory factory) {
        m_factories.insert(windowKey, factory);
    }
    const WindowFactory* find(const QString& windowKey) const {
        auto it = m_factories.constFind(windowKey);
        return it == m_factories.constEnd() ? nullptr : &*it;
    }
    // Whether another window can open the window of the key (it has an `openFor`).
    bool canOpenFor(const ShellContext& context, const QString& windowKey) const {
        const WindowFactory* factory = find(windowKey);
        return factory && factory->openFor && context.db();
    }

private:
    QHash<QString, WindowFactory> m_factories;
};

} // namespace cangshu
