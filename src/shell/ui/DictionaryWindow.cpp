/*
 * Editor for the data-dictionary tables. A tree lists dictionaryEditorTables under one root, and
 * choosing a table loads its entries into a one-column grid. m_entries mirrors the grid row for
 * row: the itemChanged handler copies typed text into it, and m_filling mutes that handler while
 * the code itself fills or reshapes the grid. Switching tables, saving and closing all go through
 * storeQuietly. It commits an open cell editor and hands every entry to storeDictionaryEntries. A
 * refusal keeps the current list open and can point at the failing row.
 */
#include "DictionaryWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// Tells whether a value is being typed, so that storing takes it first.
class DictionaryGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // EditingState holds while a cell editor is open, before its text has reached the item.
    bool editing() const { return state() == EditingState; }
};

} // namespace

// The closing openDictionary({}) stores nothing because no table is open yet. It leaves the grid
// empty and disabled.
DictionaryWindow::DictionaryWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_tree(new QTreeWidget(this)), m_grid(new DictionaryGrid(this)) {
    setWindowTitle(QStringLiteral("设置数据字典"));
    m_tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("设置数据字典")});
    for (const QString& table : dictionaryEditorTables())
        new QTreeWidgetItem(root, {table});
    m_tree->expandAll();
    m_tree->setMaximumWidth(180);

    m_grid->setColumnCount(1);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setToolTip(QStringLiteral("按【回车】可继续添加"));
    // The filter turns Enter on the grid into addRow.
    m_grid->installEventFilter(this);

    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    // No button is auto-default, so Enter in the dialog does not press Save or Quit.
    for (QPushButton* b : {saveButton, add, remove, quit})
        b->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addWidget(new QLabel(QStringLiteral("按【回车】可继续添加"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {saveButton, add, remove, quit})
        buttons->addWidget(b);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(right, 1);
    resize(560, 420);

    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { nodeClicked(item); });
    // Skipped during filling, so that setItem calls made by code do not overwrite entries. Rows
    // past the end of m_entries are ignored.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->row() < m_entries.size())
            m_entries[item->row()].value = item->text();
    });
    connect(saveButton, &QPushButton::clicked, this, &DictionaryWindow::store);
    connect(add, &QPushButton::clicked, this, &DictionaryWindow::addRow);
    connect(remove, &QPushButton::clicked, this, &DictionaryWindow::deleteRow);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    openDictionary({});
}

void DictionaryWindow::nodeClicked(QTreeWidgetItem* item) {
    // The root item has no parent. Clicking it passes an empty name, which closes the list.
    openDictionary(item->parent() ? item->text(0) : QString());
}

bool DictionaryWindow::openDictionary(const QString& table) {
    // If the pending values cannot be stored, the current table and grid stay as they are, so the
    // operator can correct them.
    if (!store())
        return false;
    // Cleared before reading, so a name outside the editor list, an empty name or a failed read
    // all end with no table open and the grid disabled.
    m_table.clear();
    m_entries.clear();
    if (dictionaryEditorTables().contains(table)) {
        try {
            m_entries = readDictionary(m_db, table);
            m_table = table;
        } catch (const DatabaseError&) {
            // A dictionary the database lacks simply shows no list.
            m_entries.clear();
        }
    }
    fillGrid();
    return true;
}

void DictionaryWindow::fillGrid() {
    m_filling = true;
    m_grid->clearContents();
    m_grid->setRowCount(int(m_entries.size()));
    m_grid->setHorizontalHeaderLabels({m_table});
    for (int i = 0; i < m_entries.size(); ++i)
        m_grid->setItem(i, 0, new QTableWidgetItem(m_entries[i].value));
    // With no table open the grid takes no typing, and addRow returns early.
    m_grid->setEnabled(!m_table.isEmpty());
    m_filling = false;
}

bool DictionaryWindow::storeQuietly(QString* message, int* failedRow) {
    // With no table open there is nothing to store, which counts as success.
    if (m_table.isEmpty())
        return true;
    // Typed text reaches the item, and through itemChanged reaches m_entries, only once the editor
    // commits. Clearing the current item forces that commit, then the cursor returns to the same
    // row.
    if (static_cast<DictionaryGrid*>(m_grid)->editing()) {
        const int row = m_grid->currentRow();
        m_grid->setCurrentItem(nullptr); // commits the open editor
        m_grid->setCurrentCell(row, 0);
    }
    try {
        // A refused Outcome and a thrown DatabaseError both come back as false with message set.
        // Only the first can name a failed row.
        const Outcome o = storeDictionaryEntries(m_db, m_table, &m_entries, failedRow);
        *message = o.message;
        return o.ok;
    } catch (const DatabaseError& e) {
        *message = e.message();
        return false;
    }
}

bool DictionaryWindow::store() {
    QString message;
    int failedRow = -1;
    if (storeQuietly(&message, &failedRow))
        return true;
    showNotice(this, message);
    // When a row is named, its editor is opened so that the operator can correct the value in
    // place.
    if (failedRow >= 0) {
        m_grid->setCurrentCell(failedRow, 0);
        m_grid->editItem(m_grid->item(failedRow, 0));
    }
    return false;
}

void DictionaryWindow::addRow() {
    if (m_table.isEmpty())
        return;
    // The new entry is default-constructed. The grid item is inserted while m_filling is set, so
    // its empty text is not copied back, and then its editor opens.
    m_entries.append(DictionaryEntry{});
    m_filling = true;
    const int row = m_grid->rowCount();
    m_grid->setRowCount(row + 1);
    m_grid->setItem(row, 0, new QTableWidgetItem);
    m_filling = false;
    m_grid->setCurrentCell(row, 0);
    m_grid->editItem(m_grid->item(row, 0));
}

void DictionaryWindow::deleteRow() {
    const int row = m_grid->currentRow();
    // The current row must exist in both the grid and m_entries.
    if (m_table.isEmpty() || m_entries.isEmpty() || row < 0 || row >= m_entries.size())
        return;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前记录？"), QStringLiteral("删除确认")))
        return;
    // The database row is deleted first. If that throws, guarded reports it and the row stays in
    // both lists.
    if (!guarded(this, [&] { deleteDictionaryEntry(m_db, m_table, m_entries[row].key); }))
        return;
    m_entries.removeAt(row);
    // Muted so that removing the row does not raise itemChanged into the shrinking m_entries.
    m_filling = true;
    m_grid->removeRow(row);
    m_filling = false;
}

void DictionaryWindow::done(int result) {
    // A pending value that cannot be stored is dropped with the window.
    QString message;
    int failedRow = -1;
    // The outcome is ignored. Closing goes ahead either way, and the table and grid are cleared so
    // that the next showing starts with no list open.
    storeQuietly(&message, &failedRow);
    m_table.clear();
    m_entries.clear();
    fillGrid();
    QDialog::done(result);
}

bool DictionaryWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a value is typed the keys go to its editor, not to the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Enter key and the keypad Enter add a row, and the key is consumed. Other
        // keys pass on to the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cangshu
