/*
 * Keeps top-level windows inside their screen's available area. keepWholeOnScreen shrinks a window
 * and then moves it. An application-wide event filter calls it for each plain window, dialog or
 * tool window as it is shown. installScreenFit checks for the filter by object name, so repeated
 * calls install only one.
 */
#include "ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace cangshu {

void keepWholeOnScreen(QWidget* w) {
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen* screen = w->screen();
    if (!screen)
        return;
    // A window never resized is given its adjustSize size first, so the checks use the size it
    // will show with.
    if (!w->testAttribute(Qt::WA_Resized))
        w->adjustSize(); // the size the first showing would give it
    const QRect room = screen->availableGeometry();
    // Before the first showing the frame is not known yet: a title bar and thin borders.
    const bool framed = !(w->windowFlags() & Qt::FramelessWindowHint);
    // Frame margins are measured from the real frame once it exists. Before that, a framed window
    // is assumed to have a 30-pixel title bar and 4-pixel borders, and a frameless one none.
    const QMargins frame = w->frameGeometry() != w->geometry()
                               ? QMargins(w->geometry().left() - w->frameGeometry().left(),
                                          w->geometry().top() - w->frameGeometry().top(),
                                          w->frameGeometry().right() - w->geometry().right(),
                                          w->frameGeometry().bottom() - w->geometry().bottom())
                           : framed ? QMargins(4, 30, 4, 4)
                                    : QMargins();
    const QSize inner(room.width() - frame.left() - frame.right(),
                      room.height() - frame.top() - frame.bottom());
    if (w->width() > inner.width() || w->height() > inner.height())
        w->resize(w->size().boundedTo(inner).expandedTo(w->minimumSize()));
    const QSize outer = w->size().grownBy(frame);
    QPoint at = w->pos();
    // The framed window's right edge may reach room.right()+1 at most. E.g. room 0..1919, outer
    // width 800 and x 1500 give min(1500, 1120) = 1120.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height())));
    if (at != w->pos())
        w->move(at);
}

namespace {

class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes before the window is mapped, so it appears where it fits.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        // Spontaneous show events, which come from the window system, are ignored, so only the
        // application's own show calls place the window. Pop-ups and tool tips fail the type test.
        if (w->isWindow() && !event->spontaneous() &&
            (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
            keepWholeOnScreen(w);
        return false;
    }
};

} // namespace

void installScreenFit() {
    const QString name = QStringLiteral("screenFit");
    // A direct child of the application with this name means the filter is already installed.
    if (qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new ScreenFit(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace cangshu
