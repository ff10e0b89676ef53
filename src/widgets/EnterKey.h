#pragma once

namespace cangshu {

// Enter or Return on a focused push or tool button clicks it, as Space does. Qt does this
// only for a dialog's default buttons, and the windows here keep their buttons from being
// default so that Enter in a scanned field never fires one. Installed once on the application.
void installEnterClicksFocusedButton();

} // namespace cangshu
