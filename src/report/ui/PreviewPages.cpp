/*
 * Works around the print preview's centring by reaching into its internal QGraphicsView. pageView
 * finds that view, and pageItem takes the scene's items in ascending order as the pages.
 * showPreviewPageTop scrolls the chosen page's top edge to just below the view's top. OpenAtTop is
 * installed by keepPreviewOpeningAtPageTop and owned by the preview; it repeats the scroll for the
 * current page each time the preview is shown.
 */
#include "PreviewPages.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTimer>

namespace cangshu {

namespace {

// The gap kept above a page shown at its top, as the preview keeps between pages.
constexpr int kPageMargin = 10;

QGraphicsView* pageView(const QPrintPreviewWidget* preview) {
    return preview->findChild<QGraphicsView*>();
}

// The preview adds its pages to the scene in page order.
QGraphicsItem* pageItem(QGraphicsView* view, int page) {
    // Returns null for a page below 1, for a page past the last item, and when the view or scene
    // does not exist yet.
    if (!view || !view->scene() || page < 1)
        return nullptr;
    const QList<QGraphicsItem*> pages = view->scene()->items(Qt::AscendingOrder);
    return page <= pages.size() ? pages.at(page - 1) : nullptr;
}

class OpenAtTop : public QObject {
public:
    explicit OpenAtTop(QPrintPreviewWidget* preview) : QObject(preview), m_preview(preview) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_preview && event->type() == QEvent::Show)
            QTimer::singleShot(0, m_preview, [p = m_preview] {
                showPreviewPageTop(p, std::max(1, p->currentPage()));
            });
        return false;
    }

private:
    QPrintPreviewWidget* m_preview;
};

} // namespace

void showPreviewPageTop(QPrintPreviewWidget* preview, int page) {
    if (preview->pageCount() == 0)
        return;
    page = std::clamp(page, 1, preview->pageCount());
    preview->setCurrentPage(page);
    QGraphicsView* view = pageView(preview);
    QGraphicsItem* item = pageItem(view, page);
    if (!item)
        return;
    const QPoint top = view->mapFromScene(item->sceneBoundingRect().topLeft());
    QScrollBar* bar = view->verticalScrollBar();
    // Shifts the bar by the page top's offset in the viewport. With the bar at 1000 and the top at
    // 250 px, the bar goes to 1240 and the top lands 10 px down.
    bar->setValue(bar->value() + top.y() - kPageMargin);
    // Scrolling recomputes the current page from what is most in sight.
    preview->setCurrentPage(page);
}

int previewPageTopOffset(const QPrintPreviewWidget* preview) {
    QGraphicsView* view = pageView(preview);
    QGraphicsItem* item = pageItem(view, preview->currentPage());
    return item ? view->mapFromScene(item->sceneBoundingRect().topLeft()).y() : 0;
}

void keepPreviewOpeningAtPageTop(QPrintPreviewWidget* preview) {
    preview->installEventFilter(new OpenAtTop(preview));
}

} // namespace cangshu
