/*
 * Shows a desk's lines as read-only rows selected whole. The template constructor and addLine in
 * the header turn DeskColumn lists into captions, widths and cell text, and this code builds the
 * header and the rows from them. A row added with a tick value gets a tick box in column 0, and
 * the operator's ticks come back as tickChanged with the row's top-level position.
 */
#include "DeskList.h"

#include <QHeaderView>

namespace cangshu {

namespace {
constexpr int kTitlePadding = 24; // the header section's margins and a little air
constexpr int kTickBox = 24;
} // namespace

DeskList::DeskList(const QStringList& captions, const QList<int>& widths, QWidget* parent)
    : QTreeWidget(parent) {
    setHeaderLabels(captions);
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each shown column at least as wide as its title; the first may carry a tick box too.
    const QFontMetrics titleFont = header()->fontMetrics();
    for (int column = 0; column < captions.size(); ++column) {
        const int width = widths.at(column);
        // A width of 0 hides the column, and the column gets no width of its own.
        if (width == 0) {
            setColumnHidden(column, true);
            continue;
        }
        // Example: a 40-pixel title in column 0 needs 40 + 24 + 24 = 88, so Fit (-1) gives 88 and
        // a width of 120 stays 120.
        const int least = titleFont.horizontalAdvance(captions.at(column)) + kTitlePadding +
                          (column == 0 ? kTickBox : 0);
        setColumnWidth(column, std::max(width, least));
    }
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && (item->flags() & Qt::ItemIsUserCheckable))
            emit tickChanged(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
}

QTreeWidgetItem* DeskList::addCells(const QStringList& cells, std::optional<bool> ticked) {
    auto* row = new QTreeWidgetItem(this, cells);
    if (ticked) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, *ticked ? Qt::Checked : Qt::Unchecked);
    }
    return row;
}

} // namespace cangshu
