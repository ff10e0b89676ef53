#pragma once
#include <QString>

namespace cangshu {

// The right a command tests before it runs (the enabled state of its menu group).
enum class Gate {
    None,
    SystemSettings,
    Management,
    BasicOperations,
    Queries,
    Statistics,
    Printing
};

// How a command opens: a window shown modal or modeless, or an action of the main window
// itself (backup, skins, exit ...).
enum class Opening { Modal, Modeless, Action };

struct Command {
    QString id;      // unique; the caption, or "<sub-menu>/<caption>" inside a sub-menu
    QString menu;    // the menu group's caption; empty for tool-bar-only commands
    QString subMenu; // one of the three classification sub-menus, else empty
    QString text;    // the caption
    Gate gate = Gate::None;
    Opening opening = Opening::Modal;
    int functionKey = 0;       // 1..12 for F1..F12
    QString windowKey;         // commands sharing one window name the same key
    QString windowTitle;       // the title the window carries when this command opens it
    bool moveToCorner = false; // placed on the top-left corner of the background picture
    // Opened from the queries menu: a list shown read-only, whatever right the command
    // follows (a window the management menu opens for editing).
    bool query = false;
};

} // namespace cangshu
