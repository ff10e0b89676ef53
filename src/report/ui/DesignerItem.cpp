/*
 * Represents one template item on the designer scene as a selectable rectangle that the user moves
 * with the mouse or arrow keys. The constructor places it at its area's top-left corner plus the
 * item's offset. Every move then passes through itemChange, which keeps the rectangle inside that
 * area and on the grid and reports each real displacement to onMoved. Painting draws only the
 * selection outline, not the item's content.
 */
#include "DesignerItem.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace cangshu::report {

namespace {

constexpr double kMinimumGrab = 1.0; // mm; lines get a box this thick to be grabbed

// Rounds to the nearest multiple of kGrid: 2.6 grid steps become 3 steps, and 2.4 become 2.
double snap(double v) {
    return std::round(v / DesignerItem::kGrid) * DesignerItem::kGrid;
}

QString captionOf(const ReportItem& item) {
    switch (item.kind) {
    case ElementKind::Text:
        return item.text;
    case ElementKind::Barcode:
        return QStringLiteral("条码 ") + item.text;
    case ElementKind::Picture:
        return QStringLiteral("图片 ") + (item.name.isEmpty() ? item.column : item.name);
    case ElementKind::Line:
        return QStringLiteral("直线");
    case ElementKind::Box:
        return QStringLiteral("方框");
    }
    return {};
}

} // namespace

DesignerItem::DesignerItem(Section section, int index, const ReportItem& item, const QRectF& area)
    : m_section(section), m_index(index), m_caption(captionOf(item)), m_area(area) {
    // The shape is in local coordinates with a positive size, and a thin line is widened to
    // kMinimumGrab: a 40 × 0 line gets a 40 × 1 shape running from y −0.5 to 0.5.
    QRectF shape = QRectF(QPointF(), item.rect.size()).normalized();
    if (shape.width() < kMinimumGrab)
        shape.adjust(-kMinimumGrab / 2, 0, kMinimumGrab / 2, 0);
    if (shape.height() < kMinimumGrab)
        shape.adjust(0, -kMinimumGrab / 2, 0, kMinimumGrab / 2);
    // A line drawn right-to-left or upwards starts at the top-left of its box's far side.
    shape.translate(std::min(0.0, item.rect.width()), std::min(0.0, item.rect.height()));
    setRect(shape);
    // m_area is in scene coordinates and item positions are relative to it, so the scene position
    // is their sum.
    setPos(area.topLeft() + item.rect.topLeft());
    // Starting point for the deltas that itemChange reports.
    m_lastPos = pos();
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    setToolTip(m_caption);
}

QVariant DesignerItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemPositionChange) {
        QPointF p = value.toPointF();
        if (p == pos())
            return p; // not moved: an item off the grid stays where it is
        // Clamping shifts the box back by its overshoot on each axis, testing the left and top
        // edges before the right and bottom edges.
        const QRectF box = rect().translated(p);
        // Keep the item inside its label or band, on the grid.
        double dx = 0, dy = 0;
        if (box.left() < m_area.left())
            dx = m_area.left() - box.left();
        else if (box.right() > m_area.right())
            dx = m_area.right() - box.right();
        if (box.top() < m_area.top())
            dy = m_area.top() - box.top();
        else if (box.bottom() > m_area.bottom())
            dy = m_area.bottom() - box.bottom();
        p += QPointF(dx, dy);
        // Snapping is relative to the area's corner, so grid points line up with the label or
        // band, not with the scene origin.
        const QPointF relative = p - m_area.topLeft();
        const QPointF snapped = m_area.topLeft() + QPointF(snap(relative.x()), snap(relative.y()));
        constexpr double slack = 1e-6;
        // The slack absorbs floating-point error when the snapped box touches the area's edge
        // exactly.
        if (m_area.adjusted(-slack, -slack, slack, slack).contains(rect().translated(snapped)))
            return snapped;
        return p; // the grid would push it out of its area: stay at the edge
    }
    if (change == ItemPositionHasChanged) {
        // Reports the difference from the previous position, whether the move came from a drag, a
        // key or a setPos call.
        const QPointF moved = pos() - m_lastPos;
        m_lastPos = pos();
        if (onMoved && !moved.isNull())
            onMoved(this, moved);
    }
    return QGraphicsRectItem::itemChange(change, value);
}

void DesignerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    // The cosmetic pen keeps outline widths in screen pixels at any scene scale: 2 px solid with a
    // light fill when selected, and 1 px dashed and translucent otherwise.
    const bool selected = option->state & QStyle::State_Selected;
    QPen pen(selected ? QColor(0, 120, 215) : QColor(0, 120, 215, 110));
    pen.setCosmetic(true);
    pen.setWidth(selected ? 2 : 1);
    pen.setStyle(selected ? Qt::SolidLine : Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(selected ? QColor(0, 120, 215, 30) : QColor(Qt::transparent));
    painter->drawRect(rect());
}

void DesignerItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Each press starts a new click, so the drag threshold in mouseMoveEvent applies again.
    m_dragging = false;
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignerItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    // A click that wobbles by a pixel is no move.
    if (!m_dragging &&
        (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() <
            QApplication::startDragDistance())
        return;
    // Once the pointer passes the threshold, the drag continues without rechecking until the next
    // press.
    m_dragging = true;
    QGraphicsRectItem::mouseMoveEvent(event);
}

void DesignerItem::keyPressEvent(QKeyEvent* event) {
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-kGrid, 0};
        break;
    case Qt::Key_Right:
        step = {kGrid, 0};
        break;
    case Qt::Key_Up:
        step = {0, -kGrid};
        break;
    case Qt::Key_Down:
        step = {0, kGrid};
        break;
    default:
        QGraphicsRectItem::keyPressEvent(event);
        return;
    }
    // Shift moves by ten grid steps; the new position still goes through itemChange, which clamps
    // and snaps it.
    if (event->modifiers() & Qt::ShiftModifier)
        step *= 10;
    setPos(pos() + step);
    // Accepting the event stops the arrow key from also being handled by the scene or view.
    event->accept();
}

} // namespace cangshu::report
