#pragma once

class QWidget;

namespace cangshu {

// The one rule for every window, whoever opens it (the main window, another window, a
// chooser, an editor, a preview): it shows whole on its screen, moved back left and up as far
// as needed and made smaller (never below its minimum) when larger than the screen. Maximised
// and full-screen windows, pop-ups and tool tips are left alone.
void keepWholeOnScreen(QWidget* window);

// Applies the rule to every window as it is shown. Installed once on the application.
void installScreenFit();

} // namespace cangshu
