/*
 * Shows a picture in a modal, always-on-top dialog titled "放大" and stretches it to fill the
 * dialog. The dialog opens at the picture's size, capped at 1000 by 700.
 */
#include "EnlargedPicture.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace cangshu {

void showEnlargedPicture(const QPixmap& pixmap, QWidget* parent) {
    QDialog view(parent, Qt::WindowStaysOnTopHint);
    view.setWindowTitle(QStringLiteral("放大"));
    auto* label = new QLabel(&view);
    label->setPixmap(pixmap);
    label->setScaledContents(true);
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    view.resize(pixmap.size().boundedTo(QSize(1000, 700)));
    view.exec();
}

} // namespace cangshu
