/*
 * Lists rows of a label table and shows them through a report template in an embedded preview,
 * with a tree of groups at the left that narrows the list. The LabelPrintSpec supplies the title,
 * table, tree caption, group loader and template choices. Every way of listing (showAll,
 * showGroup, listWhere) goes through list(), which replaces m_rows and then calls refreshPreview()
 * to reload the chosen template over those rows. Nothing is fetched in the constructor: the tree
 * and the whole list load on the first show that the application requests, and printing triggers
 * the preview's own print action.
 */
#include "LabelPrintWindow.h"

#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWidget.h"
#include "widgets/ConditionBuilder.h"
#include "widgets/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu::report {

namespace {

// The role under which each tree item keeps its group value, apart from its caption; showGroup
// reads it back to narrow the list.
constexpr int kGroupRole = Qt::UserRole + 1;

// Mirrors the group tree recursively: with a null parent the item goes to the tree's top level,
// otherwise under parent, so nesting depth follows the depth of children.
void addGroupItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<LabelGroup>& groups) {
    for (const LabelGroup& group : groups) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, group.text);
        item->setData(0, kGroupRole, group.value);
        addGroupItems(item, tree, group.children);
    }
}

} // namespace

LabelPrintWindow::LabelPrintWindow(Database& db, const Home& home, LabelPrintSpec definition,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_spec(std::move(definition)),
      m_tree(new QTreeWidget(this)), m_choice(new QComboBox(this)),
      m_preview(new ReportPreviewWidget(this)) {
    setWindowTitle(m_spec.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_tree->setHeaderLabel(m_spec.treeCaption);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    // Clicking and activating an item both call showGroup, so the keyboard can narrow the list
    // too.
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showGroup(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { showGroup(item); });

    // Each template's caption is shown and its name is stored as item data, which templateName()
    // reads back.
    for (const auto& [caption, name] : m_spec.templates)
        m_choice->addItem(caption, name);
    // Connected only after the combo is filled, so filling it loads no preview during
    // construction.
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    auto* choiceRow = new QHBoxLayout;
    auto* choiceLabel = new QLabel(QStringLiteral("打印模板："), this);
    choiceLabel->setBuddy(m_choice);
    choiceRow->addWidget(choiceLabel);
    choiceRow->addWidget(m_choice);
    choiceRow->addStretch();
    // With fewer than two templates, the label and the drop-down are hidden, and the current item
    // is used as it stands.
    const bool oneChoice = m_spec.templates.size() < 2;
    choiceLabel->setVisible(!oneChoice);
    m_choice->setVisible(!oneChoice);

    // The preview's own close button closes the window as "退出操作" does.
    connect(m_preview, &ReportPreviewWidget::closeRequested, this, &QDialog::reject);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(choiceRow);
    rightLayout->addWidget(m_preview, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    // Stretch factor 1 on the right pane sends extra width to the preview; the tree starts at 240
    // of 1100.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 860});

    auto* buttons = new QHBoxLayout;
    connect(addButton(QStringLiteral("高级查询")), &QPushButton::clicked, this,
            &LabelPrintWindow::advancedQuery);
    connect(addButton(QStringLiteral("显示全部")), &QPushButton::clicked, this,
            &LabelPrintWindow::showAll);
    connect(addButton(QStringLiteral("开始打印")), &QPushButton::clicked, this,
            &LabelPrintWindow::startPrinting);
    connect(addButton(QStringLiteral("打印设计")), &QPushButton::clicked, this,
            &LabelPrintWindow::design);
    connect(addButton(QStringLiteral("退出操作")), &QPushButton::clicked, this, &QDialog::reject);
    // The stretch comes first, so the buttons sit at the right in the order addButton created
    // them.
    buttons->addStretch();
    for (QPushButton* b : m_buttons)
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1100, 680);
}

QPushButton* LabelPrintWindow::addButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    // The object name equals the caption; with autoDefault off, Enter in the dialog presses none
    // of these buttons.
    b->setObjectName(caption);
    b->setAutoDefault(false);
    m_buttons.append(b);
    return b;
}

// Looks the button up by its visible text and returns the first match, or null for an unknown
// caption.
QPushButton* LabelPrintWindow::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

QString LabelPrintWindow::templateName() const {
    return m_choice->currentData().toString();
}

void LabelPrintWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring from minimized; only
    // a show the application asks for reloads the tree and the list, so restoring does not fetch
    // again.
    if (event->spontaneous())
        return;
    reloadTree();
    m_preview->fitToWidth();
    showAll();
}

void LabelPrintWindow::reloadTree() {
    // Cleared first so that a reload does not add the groups a second time; an empty groups
    // function leaves the tree empty.
    m_tree->clear();
    try {
        if (m_spec.groups)
            addGroupItems(nullptr, m_tree, m_spec.groups(m_db, m_home));
    } catch (const DatabaseError&) {
        // Without the class table the window still prints the whole list.
    }
    m_tree->expandAll();
}

// On a DatabaseError, m_rows and the preview keep their previous contents and the call returns
// false after the notice. On success it returns true even when refreshPreview then fails on the
// template.
template <typename F> bool LabelPrintWindow::list(F&& fetch) {
    try {
        m_rows = fetch();
    } catch (const DatabaseError& e) {
        showNotice(this, e.message());
        return false;
    }
    refreshPreview();
    return true;
}

bool LabelPrintWindow::showAll() {
    return list([this] { return labelRowsAll(m_db, m_spec.table); });
}

bool LabelPrintWindow::showGroup(QTreeWidgetItem* item) {
    // A null item returns false and leaves the list as it was.
    if (!item)
        return false;
    const QString group = item->data(0, kGroupRole).toString();
    // group is captured by reference; fetch runs inside list() before it returns.
    return list([&] { return labelRowsOfGroup(m_db, m_spec.table, group); });
}

void LabelPrintWindow::advancedQuery() {
    ConditionBuilder builder(m_db, m_spec.table.table, this);
    // Cancelling the builder, or closing it without confirming, leaves the current list untouched.
    if (builder.exec() != QDialog::Accepted || !builder.isConfirmed())
        return;
    listWhere(builder.condition(), builder.sortTerms());
}

bool LabelPrintWindow::listWhere(const QString& condition, const QStringList& sortTerms) {
    return list([&] { return labelRowsWhere(m_db, m_spec.table, condition, sortTerms); });
}

bool LabelPrintWindow::refreshPreview() {
    // Loads the template afresh from the report folder on every call, so changes saved in the
    // designer show at once.
    const LoadedTemplate loaded = loadTemplate(m_home.reportFolder(), templateName());
    if (!loaded) {
        // The preview is cleared on failure, so it never keeps showing a report from an earlier
        // template.
        m_preview->clear();
        showNotice(this, loaded.error);
        return false;
    }
    m_preview->setReport(*loaded.tpl, dataForTemplate(templateName(), m_rows));
    return true;
}

void LabelPrintWindow::startPrinting() {
    // Refreshing first makes the print use the current template and rows; a report with no pages
    // prints nothing.
    if (!refreshPreview() || m_preview->pageCount() == 0)
        return;
    // The print action is looked up by its caption; if the preview has none, nothing happens.
    if (QAction* print = m_preview->action(QStringLiteral("打印")))
        print->trigger();
}

void LabelPrintWindow::design() {
    ReportDesigner::design(this, m_home.reportFolder(), templateName(), m_rows);
    // Redraws the preview after the designer returns, so edits to the template appear.
    refreshPreview();
}

} // namespace cangshu::report
