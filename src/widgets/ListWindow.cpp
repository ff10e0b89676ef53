/*
 * Builds a list dialog from a ListWindowSpec: a DataGrid inside a splitter body, a search row of
 * the declared shape, a row of command buttons and, when needed, a pop-up menu on the grid. The
 * constructor configures the grid first, then lays out the widgets, then creates the commands and
 * the grid menu; the last two read m_marking, so it must be set first. Every listing command (show
 * all, searches, advanced query, show marked) builds a ListCondition and goes through listRows(),
 * which narrows listQuery() and loads it with loadOrReport(). Closing goes through reject() and
 * settleEditing(), which store or drop unsaved typing after asking the operator.
 */
#include "ListWindow.h"

#include "ActionGuard.h"
#include "ColumnChooser.h"
#include "ConditionBuilder.h"
#include "ExportFlow.h"
#include "FieldConditionWindow.h"
#include "GridReport.h"
#include "Messages.h"
#include "listtools/Layouts.h"
#include "listtools/QuickSearch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// Gives the default button caption of each standard kind. Stretch and Own have none and yield an
// empty string, so an Own command declared without a caption gets an empty caption and an empty
// object name.
QString standardCaption(ListCommand::Kind kind) {
    switch (kind) {
    case ListCommand::Kind::ShowAll:
        return QStringLiteral("显示全部");
    case ListCommand::Kind::AdvancedQuery:
        return QStringLiteral("高级查询");
    case ListCommand::Kind::ChooseColumns:
        return QStringLiteral("设置列选");
    case ListCommand::Kind::Export:
        return QStringLiteral("导出数据");
    case ListCommand::Kind::Print:
        return QStringLiteral("报表打印");
    case ListCommand::Kind::DeleteMarked:
        return QStringLiteral("删除选中");
    case ListCommand::Kind::Marking:
        return QStringLiteral("选中操作");
    case ListCommand::Kind::Quit:
        return QStringLiteral("退出");
    case ListCommand::Kind::Stretch:
    case ListCommand::Kind::Own:
        break;
    }
    return {};
}

// Entries are added in declared order. An entry without run is still shown but does nothing when
// triggered. Tool tips are switched on for the whole menu as soon as one entry carries one. The
// menu is the connection's context, so the connection ends with the menu.
void addEntries(QMenu* menu, const QList<ListMenuEntry>& entries) {
    for (const ListMenuEntry& e : entries) {
        if (e.separatorBefore)
            menu->addSeparator();
        QAction* a = menu->addAction(e.caption);
        if (e.run)
            QObject::connect(a, &QAction::triggered, menu, e.run);
        a->setEnabled(e.enabled);
        if (!e.toolTip.isEmpty()) {
            a->setToolTip(e.toolTip);
            menu->setToolTipsVisible(true);
        }
    }
}

} // namespace

// m_commands is created without a parent and only gets one when it is added to the outer layout
// below, either above or below the body.
ListWindow::ListWindow(Database& db, const Home& home, ListWindowSpec definition, ListMode mode,
                       QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_spec(std::move(definition)), m_mode(mode),
      m_grid(new DataGrid(db, this)), m_commands(new QHBoxLayout) {
    setWindowTitle(m_spec.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // advancedQuery() passes conditionTables to the ConditionBuilder, so an empty list falls back
    // to the window's own table.
    if (m_spec.conditionTables.isEmpty())
        m_spec.conditionTables = m_spec.table;
    if (!m_spec.markNumberColumn.isEmpty())
        m_marking = Marking{m_spec.table, m_spec.markNumberColumn};

    m_grid->setColumns(m_spec.columns);
    m_grid->setRowNumbers(m_spec.rowNumbers);
    // Only Management mode passes the table and key column to the grid; Query windows never call
    // setManagement.
    if (mode == ListMode::Management)
        m_grid->setManagement(m_spec.table, m_spec.keyColumn);
    if (!m_spec.footerLabel.isEmpty())
        m_grid->setFooterLabel(m_spec.footerLabel);
    if (m_spec.selectRows)
        m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!m_spec.editCells)
        m_grid->setCellEditing(false);
    if (m_spec.rowPainter)
        m_grid->setRowPainter(m_spec.rowPainter);

    // The vertical order is: commands (when on top), the search row (unless it goes into the grid
    // column), the splitter body with stretch 1, then commands (when at the bottom).
    auto* outer = new QVBoxLayout(this);
    if (m_spec.commandsOnTop)
        outer->addLayout(m_commands);
    auto* column = new QWidget(this);
    m_gridColumn = new QVBoxLayout(column);
    m_gridColumn->setContentsMargins(0, 0, 0, 0);
    // With searchOverGridOnly, the search row sits inside the splitter's grid column, so panels
    // added later by addPanel() stand beside it. Otherwise it spans the whole window above the
    // body.
    buildSearchRow(m_spec.searchOverGridOnly ? m_gridColumn : outer);
    m_gridColumn->addWidget(m_grid, 1);
    // The grid column is the splitter's first widget with stretch 1. Panels from addPanel() get
    // stretch 0, so extra width goes to the grid. Non-collapsible children keep a panel from being
    // dragged to nothing.
    m_body = new QSplitter(this);
    m_body->setChildrenCollapsible(false);
    m_body->addWidget(column);
    m_body->setStretchFactor(0, 1);
    outer->addWidget(m_body, 1);
    if (!m_spec.commandsOnTop)
        outer->addLayout(m_commands);
    if (m_spec.compactCommands)
        m_commands->setSpacing(4);
    // Both buildCommands() and buildGridMenu() may set m_markMenu. If a declared Marking command
    // exists and the grid menu also takes the marking entries, the grid menu runs last and its
    // assignment wins.
    buildCommands();
    buildGridMenu();
    resize(1100, 640);
}

// The Options shape adds the declared search commands into the SearchBar's own horizontal row, so
// they sit after its built-in controls. Its searchRequested signal runs search().
void ListWindow::buildSearchRow(QVBoxLayout* into) {
    switch (m_spec.searchShape) {
    case SearchShape::Options: {
        m_search = new SearchBar(m_spec.searchFields, this);
        auto* row = qobject_cast<QHBoxLayout*>(m_search->layout());
        for (const ListCommand& c : m_spec.searchCommands)
            addCommand(c, row, m_search);
        connect(m_search, &SearchBar::searchRequested, this, &ListWindow::search);
        into->addWidget(m_search);
        break;
    }
    case SearchShape::PerField:
        into->addWidget(buildFieldRow());
        break;
    case SearchShape::None:
        break;
    }
}

// Builds the per-field row: one labelled box per SearchBox, each with its own "查询" button whose
// object name is the box name followed by "查询", so button() can find it. An optional date range
// uses a button named "period" + "查询". Declared search commands come last, then a stretch keeps
// everything left-aligned.
QWidget* ListWindow::buildFieldRow() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("快速查询=>"), bar));
    const auto searchButton = [&](const QString& name) {
        auto* go = new QPushButton(QStringLiteral("查询"), bar);
        go->setObjectName(name + QStringLiteral("查询"));
        go->setAutoDefault(false);
        row->addWidget(go);
        return go;
    };
    QLineEdit* previous = nullptr;
    for (int i = 0; i < m_spec.searchBoxes.size(); ++i) {
        const SearchBox& f = m_spec.searchBoxes.at(i);
        auto* box = new QLineEdit(bar);
        auto* label = new QLabel(f.caption, bar);
        label->setBuddy(box);
        box->setObjectName(f.name);
        box->setMinimumWidth(f.width);
        row->addWidget(label);
        row->addWidget(box);
        m_boxes.insert(f.name, box);
        // The lambda captures the index rather than the box, so the virtual searchField() reads
        // the declared SearchBox and a subclass override receives the same index. Enter in the box
        // and the box's button run the same search.
        const auto run = [this, i] { searchField(i); };
        connect(box, &QLineEdit::returnPressed, this, run);
        connect(searchButton(f.name), &QPushButton::clicked, this, run);
        // The tab order is chained box to box in declared order, so Tab skips the per-box buttons
        // between them.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    if (m_spec.dateRange) {
        row->addWidget(new QLabel(m_spec.dateRange->caption, bar));
        m_from = new QDateEdit(bar);
        m_to = new QDateEdit(bar);
        for (QDateEdit* d : {m_from, m_to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        row->addWidget(m_from);
        row->addWidget(new QLabel(QStringLiteral("到"), bar));
        row->addWidget(m_to);
        connect(searchButton(QStringLiteral("period")), &QPushButton::clicked, this,
                &ListWindow::searchPeriod);
    }
    for (const ListCommand& c : m_spec.searchCommands)
        addCommand(c, row, bar);
    row->addStretch();
    return bar;
}

// The default command row is ShowAll, AdvancedQuery, ChooseColumns, Export and Print. DeleteMarked
// is added only when marking is set and the mode is Management; a Marking button is added only
// when markingButton is also set. A Stretch then pushes Quit, with the spec's caption, to the
// right end.
QList<ListCommand> ListWindow::usualCommands() const {
    using K = ListCommand::Kind;
    QList<ListCommand> c{ListCommand::standard(K::ShowAll), ListCommand::standard(K::AdvancedQuery),
                         ListCommand::standard(K::ChooseColumns), ListCommand::standard(K::Export),
                         ListCommand::standard(K::Print)};
    if (m_marking && m_mode == ListMode::Management) {
        c << ListCommand::standard(K::DeleteMarked);
        if (m_spec.markingButton)
            c << ListCommand::standard(K::Marking);
    }
    c << ListCommand::standard(K::Stretch) << ListCommand::standard(K::Quit, m_spec.quitCaption);
    return c;
}

// A non-empty spec.commands replaces the defaults entirely. Such a window must list DeleteMarked,
// Quit and the others itself if it wants them.
void ListWindow::buildCommands() {
    const QList<ListCommand> commands =
        m_spec.commands.isEmpty() ? usualCommands() : m_spec.commands;
    for (const ListCommand& c : commands)
        addCommand(c, m_commands, this);
}

void ListWindow::addMarkingEntries(QMenu* menu) {
    if (!m_marking)
        return;
    menu->addAction(marking::kShowMarked, this, &ListWindow::showMarked);
    menu->addAction(marking::kMarkAll, this, &ListWindow::markAll);
    menu->addAction(marking::kUnmarkAll, this, &ListWindow::unmarkAll);
}

// The caption doubles as the object name, which button() looks up. autoDefault is off so Enter in
// a search box does not click a command. A Marking command gets a drop-down with the marking
// entries first, then any declared entries. Stretch adds no button and returns nullptr.
QPushButton* ListWindow::addCommand(const ListCommand& command, QHBoxLayout* row, QWidget* owner) {
    using K = ListCommand::Kind;
    if (command.kind == K::Stretch) {
        row->addStretch();
        return nullptr;
    }
    const QString caption =
        command.caption.isEmpty() ? standardCaption(command.kind) : command.caption;
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    row->addWidget(b);
    if (command.editing)
        m_editingButtons << b;
    QMenu* menu = nullptr;
    if (command.kind == K::Marking || !command.menu.isEmpty()) {
        menu = new QMenu(b);
        if (command.kind == K::Marking) {
            addMarkingEntries(menu);
            m_markMenu = menu;
        }
        addEntries(menu, command.menu);
        b->setMenu(menu);
    }
    switch (command.kind) {
    case K::ShowAll:
        connect(b, &QPushButton::clicked, this, &ListWindow::showAll);
        break;
    case K::AdvancedQuery:
        connect(b, &QPushButton::clicked, this, &ListWindow::advancedQuery);
        break;
    case K::ChooseColumns:
        connect(b, &QPushButton::clicked, this, &ListWindow::chooseColumns);
        break;
    case K::Export:
        // With allExportFormats, clicking the button opens a menu with one action per export
        // format. Otherwise a click exports straight to Xlsx.
        if (m_spec.allExportFormats) {
            auto* formats = new QMenu(b);
            for (const ExportFormatInfo& f : exportFormats())
                formats->addAction(f.menuText, this,
                                   [this, format = f.format] { exportAs(format); });
            b->setMenu(formats);
        } else {
            connect(b, &QPushButton::clicked, this, [this] { exportAs(ExportFormat::Xlsx); });
        }
        break;
    case K::Print:
        connect(b, &QPushButton::clicked, this, &ListWindow::printReport);
        break;
    case K::DeleteMarked:
        connect(b, &QPushButton::clicked, this, &ListWindow::deleteMarked);
        break;
    case K::Quit:
        // Connecting to the virtual QDialog::reject dispatches to ListWindow::reject(), so "退出"
        // also settles editing first.
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
        break;
    case K::Own:
        if (command.run)
            connect(b, &QPushButton::clicked, this, command.run);
        break;
    case K::Marking:
    case K::Stretch:
        break;
    }
    return b;
}

// The marking entries go on the grid's pop-up unless "选中操作" carries them alone.
void ListWindow::buildGridMenu() {
    // The grid takes the marking entries only in Management mode with marking set and no "选中操作"
    // button. Without them and without declared grid entries, no pop-up is made and gridPopup()
    // stays null.
    const bool marks = m_marking && m_mode == ListMode::Management && !m_spec.markingButton;
    if (!marks && m_spec.gridMenu.isEmpty())
        return;
    m_gridMenu = new QMenu(this);
    if (marks) {
        addMarkingEntries(m_gridMenu);
        m_markMenu = m_gridMenu;
    }
    addEntries(m_gridMenu, m_spec.gridMenu);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested of an item view reports a point in viewport coordinates, so the
    // point is mapped from the viewport, not from the view.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_gridMenu->popup(m_grid->view()->viewport()->mapToGlobal(at));
    });
}

// A left panel is inserted at index 0 and shifts the grid column to index 1. That is why the
// panel's own index is looked up afterwards before its stretch is set.
void ListWindow::addPanel(QWidget* panel, bool left) {
    if (left)
        m_body->insertWidget(0, panel);
    else
        m_body->addWidget(panel);
    m_body->setStretchFactor(m_body->indexOf(panel), 0);
}

QPushButton* ListWindow::button(const QString& caption) const {
    // Looks up by object name, which addCommand() sets to the caption. With duplicate captions,
    // only one of the buttons is returned.
    return findChild<QPushButton*>(caption);
}

void ListWindow::showEditingCommands(bool shown) {
    for (QPushButton* b : std::as_const(m_editingButtons))
        b->setVisible(shown);
}

QLineEdit* ListWindow::searchBox(const QString& name) const {
    return m_boxes.value(name);
}

// Spontaneous shows, which come from the window system (such as restoring a minimised window), are
// ignored. Only the first real show restores a saved column layout. Listing happens on the first
// show, and on later shows only with relistOnShow. Focus then goes to the options box or the first
// per-field box.
void ListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const bool first = !m_shown;
    m_shown = true;
    if (first && !m_spec.layoutName.isEmpty() && !m_home.root().isEmpty()) {
        QList<ColumnLayout> saved;
        if (LayoutFiles(m_home, m_spec.layoutName).takeSavedLayout(&saved))
            m_grid->applyLayout(saved);
    }
    if (m_spec.freshSearchOnShow) {
        if (m_search)
            m_search->textBox()->clear();
        for (QLineEdit* box : std::as_const(m_boxes))
            box->clear();
        // Date edits exist only on a per-field row with a date range; otherwise both are null and
        // are skipped.
        for (QDateEdit* d : {m_from, m_to})
            if (d)
                d->setDate(m_db.today());
    }
    if (m_spec.listOnShow && (first || m_spec.relistOnShow))
        showAll();
    if (m_search)
        m_search->textBox()->setFocus();
    else if (!m_spec.searchBoxes.isEmpty())
        m_boxes.value(m_spec.searchBoxes.first().name)->setFocus();
}

void ListWindow::reject() {
    if (settleEditing())
        QDialog::reject();
}

// typed is whether the open cell differs from its stored value. When rows are buffered whole, the
// cell is committed into the row first so the blank-row check sees it. Example: a buffered new row
// where only "选中" is set is blank, so unsaved is false; storePendingRow() discards it and the
// window closes without a question. On Yes, a store failure returns false and the window stays
// open for correction.
bool ListWindow::settleEditing() {
    GridModel* model = m_grid->model();
    const bool typed = m_grid->openCellChanged();
    // What is typed but not stored: the open cell, and where rows are stored whole, the row
    // (the open cell then part of it).
    if (typed && model->isRowBuffered())
        m_grid->commitOpenCell();
    const bool unsaved =
        model->isRowBuffered() ? model->pendingRow() >= 0 && !pendingRowIsBlank() : typed;
    if (!unsaved) {
        m_grid->revertOpenCell();
        return storePendingRow(); // a new row left blank goes
    }
    switch (askYesNoCancel(this, QStringLiteral("正在编辑的资料还没有保存，是否保存？"))) {
    case Answer::Yes:
        m_grid->commitOpenCell();
        return storePendingRow();
    case Answer::No:
        m_grid->revertOpenCell();
        model->discardRow();
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

// Only a new pending row can be blank; an edited existing row never is. Every column except "选中"
// must have empty edit-role text.
bool ListWindow::pendingRowIsBlank() const {
    const GridModel* model = m_grid->model();
    const int row = model->pendingRow();
    if (row < 0 || !model->pendingRowIsNew())
        return false;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns().at(c).field != QStringLiteral("选中") &&
            !model->data(model->index(row, c), Qt::EditRole).toString().isEmpty())
            return false;
    return true;
}

// Returns true when there is nothing pending or a blank new row was dropped. On a store error, the
// message is shown, the row is kept and false is returned. The footer is refreshed only after a
// successful store.
bool ListWindow::storePendingRow() {
    GridModel* model = m_grid->model();
    if (model->pendingRow() < 0)
        return true;
    if (pendingRowIsBlank()) {
        model->discardRow();
        return true;
    }
    QString error;
    if (!model->storeRow(&error)) {
        showError(this, error);
        return false;
    }
    m_grid->refreshFooter();
    return true;
}

// On failure, the grid's last error is shown and the grid keeps what it listed before.
bool ListWindow::loadOrReport(const ListQuery& query) {
    if (m_grid->load(query))
        return true;
    showError(this, m_grid->lastError());
    return false;
}

ListQuery ListWindow::listQuery() const {
    return ListQuery::table(m_spec.table, m_spec.columnList, orderTerms(m_spec.orderBy));
}

// The central hook that every listing command calls. A subclass that lists differently overrides
// this or listQuery().
bool ListWindow::listRows(const ListCondition& condition, const QStringList& order) {
    return loadOrReport(listQuery().narrowedTo(condition, order));
}

bool ListWindow::showAll() {
    // An empty condition and empty order list every row in the list's own order.
    return listRows({}, {});
}

// Returns false without a search bar, and when guardedValue yields no value. A condition refused
// by quickSearchCondition is shown as a notice, with focus back in the text box for retyping.
bool ListWindow::search() {
    if (!m_search)
        return false;
    const std::optional<SearchOutcome> searched = guardedValue(this, [&] {
        return quickSearchCondition(m_db, m_spec.table, m_search->column(), m_search->text(),
                                    m_search->fuzzy());
    });
    if (!searched)
        return false;
    const SearchOutcome& s = *searched;
    if (!s.ok) {
        showNotice(this, s.message);
        m_search->textBox()->setFocus();
        return false;
    }
    return listRows(s.condition, {});
}

// A fuzzy box wraps the text in '%' for the dialect's like operator; an exact box compares with
// '='. Example: column 读者姓名, text 张, fuzzy gives the parameter "%张%". An empty exact box lists
// rows whose column equals the empty string.
bool ListWindow::searchField(int index) {
    const SearchBox& f = m_spec.searchBoxes.at(index);
    const QString text = m_boxes.value(f.name)->text();
    if (f.fuzzy)
        return listWhere(QStringLiteral("[%1] %2 ?").arg(f.column, m_db.dialect().likeOperator()),
                         {QLatin1Char('%') + text + QLatin1Char('%')});
    return listWhere(QStringLiteral("[%1]=?").arg(f.column), {text});
}

// Both ends are inclusive; %1 fills the same column into both comparisons.
bool ListWindow::searchPeriod() {
    if (!m_spec.dateRange)
        return false;
    return listWhere(QStringLiteral("[%1]>=? and [%1]<=?").arg(m_spec.dateRange->column),
                     {m_from->date(), m_to->date()});
}

bool ListWindow::listWhere(const QString& predicate, const QVariantList& params,
                           const QStringList& order) {
    return listRows({predicate, params}, order);
}

// A declared fieldConditions uses FieldConditionWindow with its own sort. Otherwise the
// ConditionBuilder runs over conditionTables and its sort terms are used. Either dialog must be
// both accepted and confirmed before anything is listed.
void ListWindow::advancedQuery() {
    if (const auto& f = m_spec.fieldConditions) {
        FieldConditionWindow find(f->caption, f->textColumns, f->numberColumns, f->dateColumns,
                                  m_db.today(), m_db.dialect().likeOperator(), this);
        if (find.exec() == QDialog::Accepted && find.isConfirmed())
            listWhere(find.condition());
        return;
    }
    ConditionBuilder builder(m_db, m_spec.conditionTables, this);
    if (builder.exec() != QDialog::Accepted || !builder.isConfirmed())
        return;
    listRows({builder.condition()}, builder.sortTerms());
}

// The chosen columns are applied, then saved as the working layout only when a layout name and
// home root exist. On cancel, nothing changes.
void ListWindow::chooseColumns() {
    ColumnChooser chooser(m_grid->layout(), this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_grid->applyLayout(chooser.columns());
    if (!m_spec.layoutName.isEmpty() && !m_home.root().isEmpty())
        LayoutFiles(m_home, m_spec.layoutName).saveWorking(m_grid->layout());
}

void ListWindow::exportAs(ExportFormat format) {
    exportGrid(this, *m_grid, format);
}

void ListWindow::printReport() {
    GridReportPreview preview(*m_grid, m_spec.reportTitle, m_db.today(), this);
    preview.exec();
}

bool ListWindow::showMarked() {
    if (!m_marking)
        return false;
    // Lists rows whose "选中" is true, ordered by the marking's number column.
    return listRows({QStringLiteral("[选中]=TRUE")}, {orderTerm(m_marking->numberColumn)});
}

void ListWindow::markAll() {
    if (!m_marking)
        return;
    // The list is reshown whether or not the guarded change succeeded.
    guarded(this, [&] { m_marking->markAll(m_db); });
    showAll();
}

void ListWindow::unmarkAll() {
    if (!m_marking)
        return;
    guarded(this, [&] { m_marking->unmarkAll(m_db); });
    showAll();
}

// Two confirmations are always asked. The counted form counts the marked rows first and stops with
// a notice at zero. beforeDeleteMarked() runs inside the deletion. A missing guarded value counts
// as not deleted. On success, reload() refreshes the grid's current list instead of listing all
// rows.
bool ListWindow::deleteMarked() {
    if (!m_marking)
        return false;
    const bool deleted =
        guardedValue(this, [&] {
            if (m_spec.countedDeleteConfirm) {
                const int n = m_marking->countMarked(m_db);
                if (n == 0) {
                    showNotice(this, marking::kNoneMarked);
                    return false;
                }
                if (!askYesNo(this, marking::confirmFirstCounted(n)) ||
                    !askYesNo(this, marking::confirmSecondCounted(n)))
                    return false;
            } else if (!askYesNo(this, marking::kConfirmFirst) ||
                       !askYesNo(this, marking::kConfirmSecond)) {
                return false;
            }
            m_marking->deleteMarked(m_db, [this](Database& db) { beforeDeleteMarked(db); });
            return true;
        }).value_or(false);
    if (!deleted)
        return false;
    m_grid->reload();
    return true;
}

} // namespace cangshu
