/*
 * Keeps one process-wide WindowOpener, which the shell replaces through installWindowOpener.
 * canOpenWindow is false until both callbacks are set and canOpen accepts the key. openWindow
 * checks this first, so it does nothing before installation.
 */
#include "WindowOpener.h"

namespace cangshu {

namespace {
WindowOpener& installedOpener() {
    static WindowOpener opener;
    return opener;
}
} // namespace

void installWindowOpener(WindowOpener opener) {
    installedOpener() = std::move(opener);
}

bool canOpenWindow(const QString& windowKey) {
    const WindowOpener& opener = installedOpener();
    return opener.canOpen && opener.open && opener.canOpen(windowKey);
}

bool openWindow(const QString& windowKey, const QVariant& argument, QWidget* owner) {
    if (!canOpenWindow(windowKey))
        return false;
    installedOpener().open(windowKey, argument, owner);
    return true;
}

} // namespace cangshu
