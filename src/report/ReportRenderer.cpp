/*
 * Lays out report templates and paints them onto any QPainter device. Label templates repeat the
 * label items once per row in a grid, a fixed number per page. List templates are split into
 * ListPages in the constructor, each holding the header, a run of detail rows and possibly the
 * footer. placedItems turns a page into items with their row and millimetre origin, and paintItem
 * draws each one after converting millimetres to device units. paintPage, render (paged devices),
 * pageImage (raster preview) and pageTexts (text only) all build on these. Problems such as
 * barcodes that cannot be encoded are collected by addProblem, up to a fixed cap.
 */
#include "ReportRenderer.h"

#include "Barcode.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace cangshu::report {

namespace {

// Once this many distinct problem lines are collected, later ones are dropped.
constexpr int kMaxProblems = 50;
constexpr double kSmallestShrunkFont = 4.5; // points

// Millimetres of the template to device units of the painter.
struct Units {
    double x = 1, y = 1;
    explicit Units(const QPainter& p) {
        // QImage knows its resolution more precisely than the whole dots per inch.
        if (p.device()->devType() == QInternal::Image) {
            const auto* image = static_cast<const QImage*>(p.device());
            x = image->dotsPerMeterX() / 1000.0;
            y = image->dotsPerMeterY() / 1000.0;
        } else {
            x = p.device()->logicalDpiX() / 25.4;
            y = p.device()->logicalDpiY() / 25.4;
        }
    }
    // The item rectangle is relative to the origin; both are added in millimetres before scaling.
    QRectF rect(const QRectF& mm, const QPointF& originMm) const {
        return QRectF((originMm.x() + mm.x()) * x, (originMm.y() + mm.y()) * y, mm.width() * x,
                      mm.height() * y);
    }
    // Uses the horizontal scale only, so pen widths follow the x resolution.
    double length(double mm) const { return mm * x; }
};

QFont itemFont(const ReportItem& item, double size) {
    QFont font(item.fontFamily.isEmpty() ? defaultFontFamily() : item.fontFamily);
    font.setPointSizeF(size);
    font.setBold(item.bold);
    return font;
}

int textFlags(const ReportItem& item) {
    return int(item.align) | (item.wordWrap ? Qt::TextWordWrap : 0);
}

QPen itemPen(const ReportItem& item, const Units& units) {
    QPen pen(item.color);
    // A pen is at least one device unit wide, so a zero line width still draws a hairline.
    pen.setWidthF(std::max(units.length(item.lineWidth), 1.0));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QString pageVariable(const QString& name) {
    return QLatin1Char('#') + name;
}

} // namespace

// Empty text, or text whose measured box fits the rectangle within half a unit, keeps the item's
// own size. With shrinkToFit, half-point sizes from 4.5 pt up to just below the item size are
// searched by bisection. E.g. at 12 pt: low 9, high 23, the first probe is 16 (8 pt), and about
// four probes settle it. If nothing fits, 4.5 pt is used and *fits is false; without shrinkToFit
// the original size is kept and *fits is false.
QFont fittingFont(const ReportItem& item, const QRectF& rect, const QString& text,
                  const QPaintDevice* device, bool* fits) {
    QFont font = itemFont(item, item.fontSize);
    const auto fitsAt = [&](const QFont& f) {
        const QRectF needed = QFontMetricsF(f, device).boundingRect(rect, textFlags(item), text);
        return needed.width() <= rect.width() + 0.5 && needed.height() <= rect.height() + 0.5;
    };
    if (text.isEmpty() || fitsAt(font)) {
        if (fits)
            *fits = true;
        return font;
    }
    if (item.shrinkToFit) {
        // The largest size in half points that fits, found by halving the range: a few
        // measurements per text, whatever size it starts from.
        int low = int(std::ceil(kSmallestShrunkFont * 2)),
            high = int(std::floor(item.fontSize * 2)) - 1;
        int best = -1;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            font.setPointSizeF(middle / 2.0);
            if (fitsAt(font)) {
                best = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (best >= 0) {
            font.setPointSizeF(best / 2.0);
            if (fits)
                *fits = true;
            return font;
        }
        font.setPointSizeF(kSmallestShrunkFont);
    }
    if (fits)
        *fits = false;
    return font;
}

// Labels return early because their page count is computed on demand in pageCount.
ReportRenderer::ReportRenderer(ReportTemplate tpl, ReportData data)
    : m_tpl(std::move(tpl)), m_data(std::move(data)) {
    if (!m_data.printDate.isValid())
        m_data.printDate = QDate::currentDate();
    if (m_tpl.isLabels())
        return;
    // Lay the list out: header on every page, details as many as fit, the footer after the
    // last detail or on a page of its own when no room is left.
    const QRectF content = m_tpl.page.contentRect();
    const ListBands& bands = m_tpl.list;
    const double room = content.height() - bands.header.height;
    // E.g. 270 mm of content, a 20 mm header and 8 mm details give room 250 and floor(250.001 / 8)
    // = 31 rows per page. The 0.001 absorbs rounding when the room is an exact multiple, and at
    // least one row per page is kept even if a detail is taller than the room.
    const int perPage = std::max(1, int(std::floor((room + 0.001) / bands.detail.height)));
    const int rows = int(m_data.rows.size());
    int next = 0;
    // The do-while makes at least one page even with zero rows, so an empty list still prints its
    // header and footer.
    do {
        ListPage page;
        page.firstRow = next;
        page.rowCount = std::min(perPage, rows - next);
        next += page.rowCount;
        m_listPages.append(page);
    } while (next < rows);
    ListPage& last = m_listPages.last();
    // With 31 rows per page and 70 rows, the last page holds 8 rows using 64 mm, and the footer
    // goes there if the remaining 186 mm cover it. Otherwise a footer-only page is appended whose
    // first row is one past the end.
    if (room - last.rowCount * bands.detail.height + 0.001 >= bands.footer.height)
        last.footer = true;
    else
        m_listPages.append(ListPage{rows, 0, true});
}

// Ceiling division, e.g. 25 rows at 12 per label page give 3 pages; no rows give 0 pages for
// labels.
int ReportRenderer::pageCount() const {
    if (!m_tpl.isLabels())
        return int(m_listPages.size());
    const int perPage = m_tpl.labels->perPage();
    return int((m_data.rows.size() + perPage - 1) / perPage);
}

// The page is the template's exact size in millimetres with zero margins; the template's own
// content rectangle places everything.
QPageLayout ReportRenderer::pageLayout() const {
    const QPageSize size(m_tpl.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, m_tpl.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Labels fill row by row: with 3 columns, label k = 4 sits in column 1 of grid row 1. A label page
// past the data yields nothing, as does an out-of-range list page. Header and footer items get row
// -1.
QList<ReportRenderer::Placed> ReportRenderer::placedItems(int page) const {
    QList<Placed> placed;
    const QRectF content = m_tpl.page.contentRect();
    if (m_tpl.isLabels()) {
        const LabelGrid& g = *m_tpl.labels;
        const int first = page * g.perPage();
        const int last = std::min(int(m_data.rows.size()), first + g.perPage());
        for (int row = first; row < last; ++row) {
            const int k = row - first;
            const QPointF origin(
                content.left() + (k % g.columns) * (g.labelSize.width() + g.gap.width()),
                content.top() + (k / g.columns) * (g.labelSize.height() + g.gap.height()));
            for (const ReportItem& item : m_tpl.labelItems)
                placed.append({&item, row, origin});
        }
        return placed;
    }
    if (page < 0 || page >= m_listPages.size())
        return placed;
    const ListPage& lp = m_listPages.at(page);
    const ListBands& bands = m_tpl.list;
    for (const ReportItem& item : bands.header.items)
        placed.append({&item, -1, content.topLeft()});
    double y = content.top() + bands.header.height;
    for (int row = lp.firstRow; row < lp.firstRow + lp.rowCount; ++row) {
        for (const ReportItem& item : bands.detail.items)
            placed.append({&item, row, QPointF(content.left(), y)});
        y += bands.detail.height;
    }
    if (lp.footer)
        for (const ReportItem& item : bands.footer.items)
            placed.append({&item, -1, QPointF(content.left(), y)});
    return placed;
}

// Uses the same grid as placedItems, in millimetres relative to the page; returns empty unless the
// template asks for outlines.
QList<QRectF> ReportRenderer::labelOutlines(int page) const {
    QList<QRectF> outlines;
    if (!m_tpl.isLabels() || !m_tpl.labels->outline)
        return outlines;
    const LabelGrid& g = *m_tpl.labels;
    const QRectF content = m_tpl.page.contentRect();
    const int first = page * g.perPage();
    const int count = std::min(int(m_data.rows.size()) - first, g.perPage());
    for (int k = 0; k < count; ++k)
        outlines.append(
            QRectF(content.left() + (k % g.columns) * (g.labelSize.width() + g.gap.width()),
                   content.top() + (k / g.columns) * (g.labelSize.height() + g.gap.height()),
                   g.labelSize.width(), g.labelSize.height()));
    return outlines;
}

// A named Text item found in texts overrides the template text, and text without '[' is returned
// as is. Otherwise #page and #row (1-based), #pages and #date (yyyy-MM-dd) are added on top of the
// data variables, replacing any of the same name. Header and footer items expand against an empty
// row.
QString ReportRenderer::itemText(const ReportItem& item, int row, int page) const {
    if (item.kind == ElementKind::Text && !item.name.isEmpty() && m_data.texts.contains(item.name))
        return m_data.texts.value(item.name);
    if (!item.text.contains(u'['))
        return item.text;
    QHash<QString, QString> variables = m_data.variables;
    variables.insert(pageVariable(QStringLiteral("page")), QString::number(page + 1));
    variables.insert(pageVariable(QStringLiteral("pages")), QString::number(pageCount()));
    variables.insert(pageVariable(QStringLiteral("date")),
                     m_data.printDate.toString(QStringLiteral("yyyy-MM-dd")));
    if (row >= 0)
        variables.insert(pageVariable(QStringLiteral("row")), QString::number(row + 1));
    static const QVariantMap noRow;
    return expandPlaceholders(item.text, row >= 0 ? m_data.rows.at(row) : noRow, variables);
}

// Prefixes the 1-based row number. Identical lines are kept once, so painting the same page again,
// e.g. preview then print, adds no duplicates.
void ReportRenderer::addProblem(int row, const QString& message) const {
    if (m_problems.size() >= kMaxProblems)
        return;
    const QString line =
        row >= 0 ? QStringLiteral("第 %1 行：%2").arg(row + 1).arg(message) : message;
    if (!m_problems.contains(line))
        m_problems.append(line);
}

// save and restore keep each item's pen, font, brush and hints from leaking into the next item.
void ReportRenderer::paintItem(QPainter& painter, const Placed& placed, int page) const {
    const ReportItem& item = *placed.item;
    const Units units(painter);
    const QRectF rect = units.rect(item.rect, placed.originMm);
    painter.save();
    switch (item.kind) {
    case ElementKind::Text: {
        const QString text = itemText(item, placed.row, page);
        painter.setPen(item.color);
        painter.setFont(fittingFont(item, rect, text, painter.device()));
        painter.drawText(rect, textFlags(item), text);
        if (item.frame) {
            painter.setPen(itemPen(item, units));
            painter.drawRect(rect);
        }
        break;
    }
    case ElementKind::Barcode: {
        const QString value = itemText(item, placed.row, page);
        const EncodedBarcode code = encodeBarcode(item.symbology, value);
        if (code.ok()) {
            painter.setPen(item.color);
            paintBarcode(painter, rect, code, item.symbology, item.showText,
                         itemFont(item, item.fontSize));
        } else {
            // A barcode that cannot be encoded is recorded and drawn as a red box with its error
            // in at most 6 pt, so the fault shows on the output.
            addProblem(placed.row, code.error);
            painter.setPen(QPen(Qt::red, 1));
            painter.drawRect(rect);
            QFont font = itemFont(item, std::min(item.fontSize, 6.0));
            painter.setFont(font);
            painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, code.error);
        }
        break;
    }
    case ElementKind::Picture: {
        QImage image;
        std::optional<QImage> fromHook;
        // Picture sources in order: the row hook's answer, even a null image; then a named fixed
        // picture; then image bytes from the item's column.
        if (m_data.rowPicture && placed.row >= 0)
            fromHook = m_data.rowPicture(m_data.rows.at(placed.row), item.name);
        if (fromHook)
            image = *fromHook;
        else if (!item.name.isEmpty() && m_data.pictures.contains(item.name))
            image = m_data.pictures.value(item.name);
        else if (!item.column.isEmpty() && placed.row >= 0)
            image = QImage::fromData(
                columnValue(m_data.rows.at(placed.row), item.column).toByteArray());
        if (!image.isNull()) {
            QRectF target = rect;
            // Scales the image to fit inside the rectangle and centres it, leaving bands on the
            // shorter side.
            if (item.keepAspect) {
                QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                target = QRectF(QPointF(), size);
                target.moveCenter(rect.center());
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
        if (item.frame) {
            painter.setPen(itemPen(item, units));
            painter.drawRect(rect);
        }
        break;
    }
    case ElementKind::Line:
        painter.setPen(itemPen(item, units));
        // A line runs corner to corner of its rectangle, so a horizontal line is a rectangle of
        // zero height.
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ElementKind::Box:
        // A box with no line width has no outline, and it is filled only when a valid fill colour
        // is set.
        painter.setPen(item.lineWidth > 0 ? itemPen(item, units) : QPen(Qt::NoPen));
        painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(rect);
        break;
    }
    painter.restore();
}

void ReportRenderer::paintPage(QPainter& painter, int page) const {
    if (page < 0 || page >= pageCount())
        return;
    const Units units(painter);
    // Grey outlines at least 0.1 mm wide are drawn first, so the label contents paint over them.
    if (!labelOutlines(page).isEmpty()) {
        painter.save();
        painter.setPen(QPen(QColor(170, 170, 170), std::max(units.length(0.1), 1.0)));
        for (const QRectF& r : labelOutlines(page))
            painter.drawRect(units.rect(r, QPointF()));
        painter.restore();
    }
    const QList<Placed> placed = placedItems(page);
    // -2 matches no row, since rows start at 0 and bands use -1, so the first label always sets
    // its clip. Items of one label come consecutively, so the clip changes once per label.
    int clippedRow = -2;
    for (const Placed& p : placed) {
        // Keep each label's contents inside the label.
        if (m_tpl.isLabels() && p.row != clippedRow) {
            painter.setClipRect(units.rect(QRectF(QPointF(), m_tpl.labels->labelSize), p.originMm));
            clippedRow = p.row;
        }
        paintItem(painter, p, page);
    }
    // Turns clipping off so the last label's clip does not carry over to the next page painted
    // with this painter.
    painter.setClipping(false);
}

// The page layout must be set before painting begins. Every page after the first needs newPage,
// and a failure ends the painter before returning.
bool ReportRenderer::render(QPagedPaintDevice& device, QString* error) const {
    if (pageCount() == 0) {
        *error = QStringLiteral("没有要打印的数据。");
        return false;
    }
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        *error = QStringLiteral("无法开始打印。");
        return false;
    }
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage()) {
            *error = QStringLiteral("无法开始新的一页。");
            painter.end();
            return false;
        }
        paintPage(painter, page);
    }
    if (!painter.end()) {
        *error = QStringLiteral("打印未能完成。");
        return false;
    }
    return true;
}

// E.g. A4 (210 × 297 mm) at 96 dpi gives 794 × 1123 pixels and 3780 dots per metre, which Units
// reads back for its scale. Shapes are drawn without antialiasing, text with it.
QImage ReportRenderer::pageImage(int page, double dpi) const {
    const QSizeF mm = m_tpl.page.orientedSize();
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page);
    return image;
}

// Collects texts in placement order from text items and from barcodes that show their text,
// expanded the same way as when painting; pictures, lines and boxes add nothing.
QStringList ReportRenderer::pageTexts(int page) const {
    QStringList texts;
    if (page < 0 || page >= pageCount())
        return texts;
    for (const Placed& p : placedItems(page)) {
        if (p.item->kind == ElementKind::Text)
            texts.append(itemText(*p.item, p.row, page));
        else if (p.item->kind == ElementKind::Barcode && p.item->showText)
            texts.append(itemText(*p.item, p.row, page));
    }
    return texts;
}

} // namespace cangshu::report
