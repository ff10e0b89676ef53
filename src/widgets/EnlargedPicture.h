#pragma once

class QPixmap;
class QWidget;

namespace cangshu {

// "放大": the picture at its own size (within the screen's reach) in a stay-on-top dialog,
// shown modally.
void showEnlargedPicture(const QPixmap& pixmap, QWidget* parent);

} // namespace cangshu
