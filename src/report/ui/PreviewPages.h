#pragma once

class QPrintPreviewWidget;

namespace cangshu {

// Qt's print preview centres a page when it opens, and does not move at all when asked for
// the page already current: a report's header, or a short label range at a page's top,
// stays out of sight. These show a page from its top instead.

// Makes the page (1-based) current and scrolls its top edge to the top of the view.
void showPreviewPageTop(QPrintPreviewWidget* preview, int page);
// Where the current page's top edge is in the view, in pixels (a few when shown at its top).
int previewPageTopOffset(const QPrintPreviewWidget* preview);
// Shows the current page from its top after every showing of the preview, once laid out.
void keepPreviewOpeningAtPageTop(QPrintPreviewWidget* preview);

} // namespace cangshu
