#pragma once

namespace cangshu {

// The look the application gives itself on every platform: the Fusion style, a CJK font and
// Qt's own Chinese texts for standard buttons and dialogs.
// Call after the QApplication is made.
void applyApplicationLook();

} // namespace cangshu
