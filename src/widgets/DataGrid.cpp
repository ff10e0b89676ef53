/*
 * Builds the shared grid widget: a QTableView over a GridModel, a footer bar painted under it, and
 * a delegate that colours rows and tracks the single open cell editor. Data enters through load or
 * reload. The model's reset re-syncs column visibility and widths, and its reloaded signal
 * schedules the footer totals for the next event-loop turn and emits loaded. Enter, whether caught
 * by the delegate in an open editor or by the grid's filter on the view, ends in moveAcross.
 * rowSource wraps every listed row for export.
 */
#include "DataGrid.h"

#include "Messages.h"
#include "listtools/CellText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace cangshu {

// One row under the grid whose cells line up with the grid's columns.
class FooterBar : public QWidget {
public:
    // Keeps pointers to the view and to the grid's footer texts without owning or copying them, so
    // each repaint shows the texts the grid last stored. Header resizes, column moves and
    // horizontal scrolling all trigger a repaint so the cells stay aligned.
    FooterBar(QTableView* view, const QStringList* texts, QWidget* parent)
        : QWidget(parent), m_view(view), m_texts(texts) {
        // One text line plus 8 pixels, the same as the row height the grid gives the vertical
        // header.
        setFixedHeight(fontMetrics().height() + 8);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
                qOverload<>(&QWidget::update));
        connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this,
                qOverload<>(&QWidget::update));
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView* header = m_view->horizontalHeader();
        // Viewport positions start after the view's frame and, when row numbers are shown, after
        // the vertical header. For example, a 1-pixel frame and a 40-pixel number column shift
        // every cell 41 pixels right.
        const int offset =
            m_view->frameWidth() +
            (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
        p.setPen(palette().color(QPalette::Mid));
        // Walks logical columns; sectionViewportPosition already reflects dragged columns and
        // horizontal scroll, so each footer cell stays under its column.
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // The height is one less than the widget's, so the bottom border of drawRect stays
            // inside the widget.
            const QRect cell(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                             height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell);
            // The text list can be shorter than the header, for example before the first
            // refreshFooter; such columns get only a border.
            if (c < m_texts->size()) {
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           m_texts->at(c));
            }
        }
    }

private:
    QTableView* m_view;
    const QStringList* m_texts;
};

namespace {

// Accepts Return or keypad Enter with no modifier other than the keypad flag, so Shift+Enter and
// Ctrl+Enter do not count. Keypad Enter carries KeypadModifier, which the mask removes.
bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

// Paints the rows a window picks out and knows the one open cell editor. Enter in that editor
// writes the cell and closes it here, before the editor or the view can act on the key too,
// so that the grid moves on once.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    RowPainter painter;
    std::function<void()> enterCommitted;

    QWidget* editor() const { return m_editor; }
    // Returns an invalid index when no editor is open; the QPointer turns null if the editor is
    // deleted elsewhere.
    QModelIndex cell() const { return m_editor ? QModelIndex(m_cell) : QModelIndex(); }
    // commitData must come before closeEditor so the view writes the editor's value through
    // setModelData while the editor still exists.
    void commit() {
        if (QWidget* w = m_editor) {
            emit commitData(w);
            emit closeEditor(w, NoHint);
        }
    }
    // Only closes the editor, so its typing never reaches the model.
    void revert() {
        if (QWidget* w = m_editor)
            emit closeEditor(w, NoHint);
    }

    // Only the most recently created editor is remembered; the members are mutable because this
    // override is const.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = w;
        m_cell = index;
        return w;
    }
    // Clears the record only for the tracked editor, so destroying an older editor does not forget
    // a newer one.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    // The painter is asked once per row. A colour replaces the background brush, and an empty
    // result leaves the default styling.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (painter)
            if (const std::optional<QColor> colour = painter(*m_model, index.row()))
                option->backgroundBrush = *colour;
    }
    // The delegate sees the editor's key presses before the editor does. Returning true consumes
    // Enter, so neither the editor nor the view also handles it, and the grid moves exactly one
    // column.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched == m_editor &&
            isEnter(static_cast<QKeyEvent*>(event))) {
            commit();
            if (enterCommitted)
                enterCommitted();
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    GridModel* m_model;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_cell;
};

DataGrid::DataGrid(Database& db, QWidget* parent)
    : QWidget(parent), m_model(new GridModel(db, this)), m_view(new QTableView(this)) {
    m_view->setModel(m_model);
    // The delegate is parented to the view. Its callback captures this, which stays valid because
    // the view is a child of the grid.
    m_delegate = new GridDelegate(m_model, m_view);
    m_delegate->enterCommitted = [this] { moveAcross(); };
    m_view->setItemDelegate(m_delegate);
    // Lets the grid see Enter on the view itself when no cell is open.
    m_view->installEventFilter(this);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->hide();
    // Section -1 shows no sort mark at first, while title-click sorting stays enabled.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    // Cells stay closed until setManagement or setCellEditing turns editing on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The footer reads m_footerTexts through its address, which stays valid for the grid's
    // lifetime even when the list is reassigned.
    m_footer = new FooterBar(m_view, &m_footerTexts, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    connect(m_model, &GridModel::modelReset, this, &DataGrid::syncColumns);
    connect(m_model, &GridModel::reloaded, this, [this] {
        // The first rows show before the sums are counted.
        QTimer::singleShot(0, this, &DataGrid::refreshFooter);
        emit loaded();
    });
    connect(m_model, &GridModel::failed, this,
            [this](const QString& message) { showError(this, message); });
}

// A declared width of 60 with a title 50 pixels wide becomes max(60, 50 + 28) = 78. Hidden columns
// and zero widths are left as given.
void DataGrid::setColumns(const QList<GridColumn>& columns) {
    // A declared width never cuts the column's title and its sort mark; a saved layout keeps
    // the widths the operator chose.
    QList<GridColumn> fitted = columns;
    const QFontMetrics metrics = m_view->horizontalHeader()->fontMetrics();
    for (GridColumn& c : fitted)
        if (c.visible && c.width > 0)
            c.width = std::max(c.width, metrics.horizontalAdvance(c.title) + kTitleRoom);
    m_model->setColumns(fitted);
    syncColumns();
}

void DataGrid::setManagement(const QString& table, const QString& keyColumn) {
    m_model->setEditable(table, keyColumn);
    setCellEditing(true);
}

void DataGrid::setCellEditing(bool on) {
    // Editing stays off on a non-editable model even when asked for; AnyKeyPressed lets typing
    // open a cell.
    m_cellEditing = on && m_model->isEditable();
    m_view->setEditTriggers(m_cellEditing ? QAbstractItemView::DoubleClicked |
                                                QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
}

void DataGrid::setRowPainter(RowPainter painter) {
    m_delegate->painter = std::move(painter);
    // Repaints the existing rows at once with the new colours.
    m_view->viewport()->update();
}

QModelIndex DataGrid::openCell() const {
    return m_delegate->cell();
}

// Reads the editor's user property, the value the delegate writes back, and compares it as a
// string with the model's edit-role value. Typed "12" over a stored 12 counts as unchanged; with
// no open editor the result is false.
bool DataGrid::openCellChanged() const {
    const QWidget* editor = m_delegate->editor();
    const QModelIndex cell = m_delegate->cell();
    if (!editor || !cell.isValid())
        return false;
    const QVariant typed = editor->metaObject()->userProperty().read(editor);
    return typed.toString() != m_model->data(cell, Qt::EditRole).toString();
}

void DataGrid::commitOpenCell() {
    m_delegate->commit();
}

void DataGrid::revertOpenCell() {
    m_delegate->revert();
}

// Acts only while cell editing is on; otherwise Enter goes to the view as usual.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid itself (no cell open) moves on as Enter in an open cell does.
    if (watched == m_view && m_cellEditing && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        moveAcross();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Walks screen positions after the current column, skipping hidden ones. With visual order A, B
// (hidden), C, Enter on A lands on C, and Enter on C emits enterPastLastColumn. With no current
// cell nothing happens.
void DataGrid::moveAcross() {
    const QModelIndex at = m_view->currentIndex();
    if (!at.isValid())
        return;
    const QHeaderView* header = m_view->horizontalHeader();
    for (int v = header->visualIndex(at.column()) + 1; v < header->count(); ++v) {
        const int column = header->logicalIndex(v);
        if (!m_view->isColumnHidden(column)) {
            const QModelIndex next = at.siblingAtColumn(column);
            m_view->setCurrentIndex(next);
            m_view->scrollTo(next);
            return;
        }
    }
    emit enterPastLastColumn();
}

bool DataGrid::load(const ListQuery& query) {
    try {
        m_model->load(query);
        // A new query starts with no sort mark; reload keeps the current one.
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        m_lastError.clear();
        return true;
    } catch (const DatabaseError& e) {
        // On DatabaseError the message is stored and false is returned; lastError is cleared only
        // on success.
        m_lastError = e.message();
        return false;
    }
}

bool DataGrid::reload() {
    try {
        m_model->reload();
        m_lastError.clear();
        return true;
    } catch (const DatabaseError& e) {
        m_lastError = e.message();
        return false;
    }
}

// Assumes model column index equals view logical column. Hidden columns keep whatever width the
// view had.
void DataGrid::syncColumns() {
    const QList<GridColumn>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        m_view->setColumnHidden(c, !columns.at(c).visible);
        if (columns.at(c).visible)
            m_view->setColumnWidth(c, columns.at(c).width);
    }
    m_footer->update();
}

// Starts from the model's layout and overwrites shown columns with their current view widths, so
// widths dragged by the operator are captured; hidden columns keep the model's width.
QList<ColumnLayout> DataGrid::layout() const {
    QList<ColumnLayout> out = m_model->layout();
    for (int c = 0; c < out.size(); ++c)
        if (!m_view->isColumnHidden(c))
            out[c].width = m_view->columnWidth(c);
    return out;
}

void DataGrid::applyLayout(const QList<ColumnLayout>& layout) {
    m_model->applyLayout(layout);
    syncColumns();
    // Footer kinds belong to columns, so a new layout recomputes the footer at once.
    refreshFooter();
}

// The corner button is off while numbers show; the width, alignment and style are set only when
// showing and stay set after hiding. The footer repaints because its offset changes.
void DataGrid::setRowNumbers(bool shown) {
    QHeaderView* numbers = m_view->verticalHeader();
    numbers->setVisible(shown);
    m_view->setCornerButtonEnabled(!shown);
    if (shown) {
        numbers->setMinimumWidth(40);
        numbers->setDefaultAlignment(Qt::AlignCenter);
        numbers->setStyleSheet(
            QStringLiteral("QHeaderView::section { background-color: rgb(195, 229, 253); }"));
    }
    m_footer->update();
}

// Out-of-range columns give an empty string.
QString DataGrid::footerText(int column) const {
    return m_footerTexts.value(column);
}

void DataGrid::refreshFooter() {
    const QList<GridColumn>& columns = m_model->columns();
    // Blanks every text first, so with no query or a failed totals query the footer shows no stale
    // numbers.
    m_footerTexts = QStringList(columns.size(), QString());
    if (!m_model->hasQuery())
        return;
    GridModel::Totals totals;
    try {
        totals = m_model->totals();
    } catch (const DatabaseError&) {
        m_footer->update();
        return;
    }
    bool labelled = false;
    for (int c = 0; c < columns.size(); ++c) {
        switch (columns.at(c).footer) {
        case FooterKind::Label:
            m_footerTexts[c] = m_footerLabel;
            labelled = true;
            break;
        case FooterKind::Count:
            m_footerTexts[c] = QString::number(totals.rows);
            break;
        case FooterKind::Sum:
            // Money-looking columns use moneyText, others numberText; the sum is looked up by
            // field name.
            m_footerTexts[c] = columns.at(c).look == ColumnLook::Money ||
                                       columns.at(c).look == ColumnLook::RedMoney
                                   ? moneyText(totals.sums.value(columns.at(c).field))
                                   : numberText(totals.sums.value(columns.at(c).field));
            break;
        case FooterKind::None:
            break;
        }
    }
    // With no Label column, the caption goes into the first visible column left empty. For columns
    // Title (None), Copies (Count), Price (Sum), it lands under Title.
    if (!labelled) {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).visible && m_footerTexts.at(c).isEmpty()) {
                m_footerTexts[c] = m_footerLabel;
                break;
            }
        }
    }
    m_footer->update();
}

namespace {
// The grid's rows for export: the yes/no mark reads the same on both engines (SQLite hands it
// over as a number).
class GridRowSource : public QueryRowSource {
public:
    // Records the positions of the fields named "选中".
    GridRowSource(QSqlQuery q, const QStringList& fields, const QStringList& titles, int count)
        : QueryRowSource(std::move(q), fields, titles, count) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i) == QStringLiteral("选中"))
                m_marks << i;
    }
    QVariant value(int column) const override {
        const QVariant v = QueryRowSource::value(column);
        // A null mark stays null; any other value becomes true or false.
        if (m_marks.contains(column) && !v.isNull())
            return v.toBool();
        return v;
    }

private:
    QList<int> m_marks;
};
} // namespace

// Only visible columns, in the model's column order. The row count comes from totals(), whose
// DatabaseError is not caught here, and is narrowed to int.
std::unique_ptr<RowSource> DataGrid::rowSource() const {
    QStringList fields, titles;
    for (const GridColumn& c : m_model->columns()) {
        if (c.visible) {
            fields << c.field;
            titles << c.title;
        }
    }
    const qint64 count = m_model->totals().rows;
    QSqlQuery q = m_model->listedRowsQuery();
    return std::make_unique<GridRowSource>(std::move(q), fields, titles, int(count));
}

} // namespace cangshu
