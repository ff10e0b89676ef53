/*
 * Converts between the ClassNode tree and the widget's items in both directions. setClasses builds
 * items recursively from nodes. classes() rebuilds nodes by splitting each item's text back into
 * number and name. The class row ID travels in each item's column-0 UserRole data, written by
 * setId and read by idOf.
 */
#include "ClassTreeWidget.h"

#include <QHeaderView>

namespace cangshu {

namespace {

// Depth first: each node's item is made under parent, or at the top of tree when parent is null,
// before its children are added beneath it.
void addItems(const QList<ClassNode>& nodes, QTreeWidgetItem* parent, QTreeWidget* tree) {
    for (const ClassNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.text());
        item->setToolTip(0, node.text());
        ClassTreeWidget::setId(item, node.id);
        addItems(node.children, item, tree);
    }
}

// The reverse of addItems, keeping child order. Number and name are re-parsed from the shown text,
// so an item relabelled with setText is read as it now reads.
ClassNode nodeOf(const QTreeWidgetItem* item) {
    const ClassParts parts = splitNodeText(item->text(0));
    ClassNode node{ClassTreeWidget::idOf(item), parts.number, parts.name, {}};
    for (int i = 0; i < item->childCount(); ++i)
        node.children.append(nodeOf(item->child(i)));
    return node;
}

} // namespace

ClassTreeWidget::ClassTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A narrow panel scrolls sideways rather than cut a class's name.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void ClassTreeWidget::setClasses(const QList<ClassNode>& roots) {
    // Clears first, so repeated calls replace the tree rather than add to it.
    clear();
    addItems(roots, nullptr, this);
    expandAll();
}

QList<ClassNode> ClassTreeWidget::classes() const {
    QList<ClassNode> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots.append(nodeOf(topLevelItem(i)));
    return roots;
}

qint64 ClassTreeWidget::idOf(const QTreeWidgetItem* item) {
    // A null item and an item with no stored ID both read as 0.
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void ClassTreeWidget::setId(QTreeWidgetItem* item, qint64 id) {
    item->setData(0, Qt::UserRole, id);
}

QTreeWidgetItem* ClassTreeWidget::findText(const QString& text) const {
    // MatchRecursive also searches nested items; with several matches the first one found is
    // returned.
    const auto found = findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace cangshu
