/*
 * Two dialogs work over one class scheme. ClassTreeWindow edits the class table: each button asks
 * through ClassDialog, writes through ClassTreeStore, and changes the tree only on success, so
 * every shown node keeps its row ID. Every close rewrites the scheme's cache file from the tree.
 * ClassPicker shows the tree from loadClassTreeForDisplay and can open a ClassTreeWindow for
 * maintenance; afterwards it reloads from the cache file that window just wrote. Both report a
 * choice only when closed by choose(), and m_chosen is reset on each showing.
 */
#include "ClassTreeWindow.h"

#include "ClassDialog.h"
#include "ClassTreeWidget.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickerKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// Each button is named after its caption so it can be found by object name. Auto-default is off so
// Enter in the window does not press it.
QPushButton* button(QWidget* owner, QVBoxLayout* column, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    column->addWidget(b);
    return b;
}

} // namespace

ClassTreeWindow::ClassTreeWindow(Database& db, const Home& home, ClassScheme scheme,
                                 const QString& title, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_scheme(scheme), m_store(db, scheme),
      m_tree(new ClassTreeWidget(this)) {
    setWindowTitle(title);
    auto* buttons = new QVBoxLayout;
    connect(button(this, buttons, QStringLiteral("增加同级类别(&A)")), &QPushButton::clicked, this,
            [this] { askAndAdd(false); });
    connect(button(this, buttons, QStringLiteral("增加下级类别(&N)")), &QPushButton::clicked, this,
            [this] { askAndAdd(true); });
    connect(button(this, buttons, QStringLiteral("修改当前类别(&E)")), &QPushButton::clicked, this,
            &ClassTreeWindow::askAndChange);
    connect(button(this, buttons, QStringLiteral("删除当前类别(&D)")), &QPushButton::clicked, this,
            &ClassTreeWindow::askAndDelete);
    connect(button(this, buttons, QStringLiteral("退出当前操作(&Q)")), &QPushButton::clicked, this,
            &QDialog::accept);
    // Kept so enableChoosing can insert a button later, ahead of the stretch added next.
    m_buttons = buttons;
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_tree, 1);
    resize(560, 600);
}

void ClassTreeWindow::reload() {
    guarded(this, [&] { m_tree->setClasses(buildClassTree(m_db, m_scheme)); });
}

void ClassTreeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset on each showing so a choice from an earlier showing is not reported again.
    m_chosen = false;
    reload();
}

void ClassTreeWindow::enableChoosing() {
    // Guard so a second call adds no second button and no duplicate connections.
    if (m_choosing)
        return;
    m_choosing = true;
    // Below "退出当前操作(&Q)", above the stretch.
    auto* b = new QPushButton(QStringLiteral("选中当前类型(&S)"), this);
    b->setObjectName(QStringLiteral("选中当前类型(&S)"));
    b->setAutoDefault(false);
    // count() - 1 is the stretch's index. With five buttons and the stretch the count is 6, so the
    // new button goes in at 5, right after "退出当前操作(&Q)".
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    connect(b, &QPushButton::clicked, this, &ClassTreeWindow::choose);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ClassTreeWindow::choose);
    installPickerKeys(this, m_tree, {}, [this] { choose(); });
}

void ClassTreeWindow::choose() {
    m_chosen = true;
    accept();
}

std::optional<ClassParts> ClassTreeWindow::chosen() const {
    if (!m_chosen || !m_tree->currentItem())
        return std::nullopt;
    // The class is parsed from the current node's text, not read back from the store.
    return splitNodeText(m_tree->currentItem()->text(0));
}

// done() runs for accept and reject alike, so the cache is written on any close. A write failure
// is reported but does not keep the window open.
void ClassTreeWindow::done(int result) {
    QString error;
    if (!writeTreeCache(m_home.path(m_scheme.cacheFile), m_tree->classes(), &error))
        showError(this, error);
    QDialog::done(result);
}

QTreeWidgetItem* ClassTreeWindow::addUnder(QTreeWidgetItem* parent, const QString& number,
                                           const QString& name) {
    qint64 id = 0;
    // A database failure caught by guarded, or an ID of 0 from the store, leaves the tree
    // unchanged and returns null. For a top-level add, idOf(nullptr) passes a parent ID of 0.
    if (!guarded(this, [&] { id = m_store.addClass(ClassTreeWidget::idOf(parent), number, name); }))
        return nullptr;
    if (id == 0)
        return nullptr;
    // Shown only once stored, so every node of this window carries its row.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    // Built from trimmed values so the node text carries no surrounding spaces.
    item->setText(0, ClassNode::nodeText(number.trimmed(), name.trimmed()));
    ClassTreeWidget::setId(item, id);
    if (parent)
        parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    return item;
}

QTreeWidgetItem* ClassTreeWindow::addBeside(const QString& number, const QString& name) {
    QTreeWidgetItem* current = m_tree->currentItem();
    // A sibling shares the current node's parent. With no current node, or a top-level one, the
    // new class goes at the top level.
    return addUnder(current ? current->parent() : nullptr, number, name);
}

QTreeWidgetItem* ClassTreeWindow::addBelow(const QString& number, const QString& name) {
    return addUnder(m_tree->currentItem(), number, name);
}

bool ClassTreeWindow::changeCurrent(const QString& number, const QString& name) {
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current)
        return false;
    // guardedValue yields no value on a failure, and value_or turns that into false, the same as a
    // refused change. The node text changes only on true.
    if (!guardedValue(this, [&] {
             return m_store.changeClass(ClassTreeWidget::idOf(current), number, name);
         }).value_or(false))
        return false;
    current->setText(0, ClassNode::nodeText(number.trimmed(), name.trimmed()));
    return true;
}

bool ClassTreeWindow::deleteCurrent() {
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current)
        return false;
    // The store deletes the branch first. Deleting the item afterwards also removes its child
    // items, so the tree matches the deleted branch.
    if (!guarded(this, [&] { m_store.deleteBranch(ClassTreeWidget::idOf(current)); }))
        return false;
    delete current;
    return true;
}

void ClassTreeWindow::askAndAdd(bool below) {
    ClassDialog dialog(this);
    dialog.setWindowTitle(below ? QStringLiteral("增加下级类型") : QStringLiteral("增加同级类型"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A cancelled dialog adds nothing; the returned item is not needed here.
    below ? addBelow(dialog.number(), dialog.name()) : addBeside(dialog.number(), dialog.name());
}

void ClassTreeWindow::askAndChange() {
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current)
        return;
    // Prefills the dialog with the number and name parsed from the node's current text.
    const ClassParts parts = splitNodeText(current->text(0));
    ClassDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改当前类型"));
    dialog.setValues(parts.number, parts.name);
    if (dialog.exec() == QDialog::Accepted)
        changeCurrent(dialog.number(), dialog.name());
}

void ClassTreeWindow::askAndDelete() {
    if (!m_tree->currentItem())
        return;
    if (askYesNo(this, QStringLiteral("是否确定删除当前类别？子类别也将随之删除！"),
                 QStringLiteral("提示")))
        deleteCurrent();
}

ClassPicker::ClassPicker(Database& db, const Home& home, ClassScheme scheme, const QString& title,
                         QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_scheme(scheme), m_tree(new ClassTreeWidget(this)) {
    setWindowTitle(title);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("选中当前类型(&S)")), &QPushButton::clicked, this,
            &ClassPicker::choose);
    connect(add(QStringLiteral("退出当前操作(&Q)")), &QPushButton::clicked, this, &QDialog::reject);
    connect(add(QStringLiteral("图书类别维护(&A)")), &QPushButton::clicked, this,
            &ClassPicker::maintain);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ClassPicker::choose);
    installPickerKeys(this, m_tree, {}, [this] { choose(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(480, 600);
}

void ClassPicker::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_chosen = false;
    // Reloaded on every showing, so the picker reflects changes made since it was last open.
    guarded(this, [&] { m_tree->setClasses(loadClassTreeForDisplay(m_db, m_home, m_scheme)); });
    m_tree->setFocus();
}

void ClassPicker::choose() {
    m_chosen = true;
    accept();
}

// The maintenance window writes the cache file when it closes. Rereading that file brings in its
// additions, changes and deletions without another database query. readTreeCache's result is not
// checked, so the tree shows whatever roots holds afterwards.
void ClassPicker::maintain() {
    ClassTreeWindow window(m_db, m_home, m_scheme, QStringLiteral("图书类型设置"), this);
    window.exec();
    QList<ClassNode> roots;
    readTreeCache(m_home.path(m_scheme.cacheFile), &roots);
    m_tree->setClasses(roots);
}

std::optional<ClassParts> ClassPicker::chosen() const {
    if (!m_chosen || !m_tree->currentItem())
        return std::nullopt;
    return splitNodeText(m_tree->currentItem()->text(0));
}

} // namespace cangshu
