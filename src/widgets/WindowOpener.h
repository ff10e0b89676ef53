#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace cangshu {

// The one way a window opens a window of another subsystem: by that window's key in the
// main window's command table, with an argument (a reader number, a book number, an amount to
// deduct ...). The window opens modal over `owner`. The shell installs the opener; a window
// shown without the shell opens nothing.
struct WindowOpener {
    std::function<bool(const QString& windowKey)> canOpen;
    std::function<void(const QString& windowKey, const QVariant& argument, QWidget* owner)> open;
};

void installWindowOpener(WindowOpener opener);
bool canOpenWindow(const QString& windowKey);
// False when no window of that key can be opened.
bool openWindow(const QString& windowKey, const QVariant& argument, QWidget* owner);

} // namespace cangshu
