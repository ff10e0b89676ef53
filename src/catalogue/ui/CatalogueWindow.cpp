/*
 * Builds a management list window for one item kind from its catalogue view: command buttons, a
 * class tree beside the grid, optional paging with counters, an optional picture and a detail
 * panel. Listing goes through the base list window, or, for paged views, through a BookPager that
 * pages over the condition and feeds the grid one page query at a time. m_condition and m_order
 * keep the last successful listing so that adds, deletions and repairs can relist it. Records are
 * added and changed either in the grid, where one pending row is stored before any move, or
 * through a session and editor that are built on first use and discarded at every showing.
 * Deletion refuses lent items, asks before removing, and either withdraws or deletes the rows.
 */
#include "CatalogueWindow.h"

#include "ClassTreeWidget.h"
#include "ItemDetailPanel.h"
#include "RecordEditor.h"
#include "bibliography/CatalogueLookups.h"
#include "catalogue/ItemRows.h"
#include "catalogue/Withdrawal.h"
#include "listtools/Marking.h"
#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// An absent count shows as an empty label rather than as 0.
QString counterValue(const std::optional<qint64>& v) {
    return v ? QString::number(*v) : QString();
}

// The circulation state is the desks' to change; the copy counts are an operator's only when
// a row stands for a whole title.
QStringList deskFields(const ItemKind& t, bool oneToOne) {
    // These fields become read-only in the grid; with oneToOne the total and stock columns are
    // added, giving 5 read-only fields instead of 3.
    QStringList fields{t.statusColumn, t.lendCountColumn, QStringLiteral("收藏次数")};
    if (oneToOne)
        fields << t.totalColumn << t.stockColumn;
    return fields;
}

} // namespace

// The kind's columns; where the status is shown only for one copy per row, hidden otherwise.
QList<GridColumn> CatalogueWindow::columnsFor(const ItemKind& kind, bool oneToOne) {
    // Only views with statusOnlyOneToOne change here; listSpec always starts from the
    // oneToOne=true columns, and setSettings swaps them when the setting differs.
    QList<GridColumn> columns = kind.catalogue.columns;
    if (kind.catalogue.statusOnlyOneToOne && !oneToOne)
        for (GridColumn& c : columns)
            if (c.field == kind.statusColumn)
                c.visible = false;
    return columns;
}
// The list window's part of a catalogue window's definition.
ListWindowSpec CatalogueWindow::listSpec(const ItemKind& kind, const CatalogueExtras& extras,
                                         CatalogueWindow* self) {
    using K = ListCommand::Kind;
    const CatalogueView& s = kind.catalogue;
    ListWindowSpec l;
    l.title = s.title;
    l.table = kind.itemTable;
    l.keyColumn = kind.keyColumn;
    l.columns = columnsFor(kind, true);
    l.rowNumbers = s.rowNumbers;
    l.searchFields = s.searchFields;
    // Per-field search boxes replace the default search shape only when the view lists some.
    if (!s.searchBoxes.isEmpty()) {
        l.searchShape = SearchShape::PerField;
        l.searchBoxes = s.searchBoxes;
    }
    l.fieldConditions = s.fieldConditions;
    l.markNumberColumn = kind.numberColumn;
    l.countedDeleteConfirm = s.countedBatchDelete;
    // Falls back to the kind's layout name when the view names none.
    l.layoutName = s.layoutName.isEmpty() ? kind.captions.layoutName : s.layoutName;
    l.reportTitle = s.reportTitle;
    l.markingButton = true;
    l.commandsOnTop = true;
    l.compactCommands = true;
    l.searchOverGridOnly = true;
    l.relistOnShow = true;
    l.freshSearchOnShow = true;
    l.editCells = s.editCells;
    l.rowPainter = outOfShelfRows(kind);
    l.gridMenu = extras.gridMenu;
    l.footerLabel = s.footerLabel;
    l.orderBy = s.orderBy;
    if (!s.treeToggle.isEmpty())
        l.commands << ListCommand::own(s.treeToggle, [self] { self->toggleClassTree(); });
    if (s.columnChoice)
        l.commands << ListCommand::standard(K::ChooseColumns);
    // Add, change, delete, delete-marked and marking are editing-only; editingCommands lists the
    // matching captions used by setMode.
    l.commands << ListCommand::own(s.addCaption, [self] { self->addRecord(); }).editingOnly();
    if (!s.changeCaption.isEmpty())
        l.commands << ListCommand::own(s.changeCaption, [self] {
                          self->changeRecord();
                      }).editingOnly();
    l.commands << ListCommand::own(s.deleteCaption, [self] { self->deleteCurrent(); }).editingOnly()
               << ListCommand::standard(K::DeleteMarked).editingOnly()
               << ListCommand{K::Marking, {}, {}, extras.markingEntries}.editingOnly()
               << ListCommand::standard(K::AdvancedQuery) << ListCommand::standard(K::ShowAll);
    if (!s.lateColumnChoice.isEmpty())
        l.commands << ListCommand::standard(K::ChooseColumns, s.lateColumnChoice);
    // One template: two buttons; several: two drop-downs of them.
    if (s.labels.size() == 1) {
        const QString name = s.labels.first().name;
        l.commands << ListCommand::own(QStringLiteral("打印条码"),
                                       [self, name] { self->printLabels(name); })
                   << ListCommand::own(QStringLiteral("条码设计"),
                                       [self, name] { self->designLabels(name); });
    } else if (!s.labels.isEmpty()) {
        QList<ListMenuEntry> print, design;
        for (const LabelTemplate& t : s.labels) {
            // The name is copied so that each lambda keeps its own template name after the loop
            // ends.
            const QString name = t.name;
            print.append({t.printCaption, [self, name] { self->printLabels(name); }});
            design.append({t.designCaption, [self, name] { self->designLabels(name); }});
        }
        l.commands << ListCommand::dropDown(QStringLiteral("打印条码"), print)
                   << ListCommand::dropDown(QStringLiteral("条码设计"), design);
    }
    l.commands << ListCommand::standard(K::Print) << ListCommand::standard(K::Export)
               << ListCommand::standard(K::Stretch)
               << ListCommand::standard(K::Quit, QStringLiteral("退出操作"))
               << extras.extraCommands;
    return l;
}

CatalogueWindow::CatalogueWindow(Database& db, const Home& home, const ItemKind& kind,
                                 CatalogueExtras extras, QWidget* parent)
    : ListWindow(db, home, listSpec(kind, extras, this), ListMode::Management, parent),
      m_kind(kind) {
    const CatalogueView& v = view();
    // The pager built here is rebuilt by setSettings, with either all columns or the view's
    // reduced set.
    m_pager = std::make_unique<BookPager>(db, m_kind);
    m_tree = new ClassTreeWidget(this);
    // The classes stay readable on a 1024-pixel screen; deeper names scroll into view.
    m_tree->setMinimumWidth(160);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { classClicked(item); });
    if (searchBar())
        searchBar()->chooseField(v.defaultSearchField);

    DataGrid* g = grid();
    // The desk fields start read-only using the oneToOne held now; setSettings applies them again
    // whenever the settings change.
    g->model()->setReadOnlyFields(deskFields(m_kind, m_settings.oneToOne));
    if (v.editInGrid) {
        // With in-grid editing the model keeps a pending row, stored through storePendingRow, and
        // single cells rather than whole rows are selected.
        g->model()->setRowBuffered(true);
        g->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Enter past the last column starts the next row.
        connect(g, &DataGrid::enterPastLastColumn, this, [this] { addRecord(); });
    } else {
        connect(g->view(), &QAbstractItemView::doubleClicked, this, [this] { changeRecord(); });
    }
    // Each load may bring a new selection model, so it is watched again, and the detail panel and
    // picture follow the new current row.
    connect(g, &DataGrid::loaded, this, [this] {
        watchRows(grid()->view()->selectionModel());
        currentRowChanged(currentId());
    });

    if (v.paged) {
        gridColumn()->addLayout(pagingBar());
        gridColumn()->addWidget(counterBar());
    }
    // The tree panel is added before the m_picture check below, because treePanel is what creates
    // m_picture.
    addPanel(treePanel(), true);
    if (!v.borrowerColumns.isEmpty()) {
        m_detail = new ItemDetailPanel(db, home, m_kind, v.borrowerColumns, v.returnColumns, this);
        addPanel(m_detail, false);
    }
    if (!v.treeToggle.isEmpty())
        m_treeButton = button(v.treeToggle);
    // With a picture the splitter gets two sizes, for tree and grid; otherwise it gets three, the
    // last for the detail pane.
    if (m_picture) {
        body()->setSizes({220, 900});
        resize(1200, 700);
    } else {
        body()->setSizes({200, 820, 280});
        resize(1300, 720);
    }
}

// The editor goes before the session it edits through.
CatalogueWindow::~CatalogueWindow() {
    delete m_editor;
}

// The class tree, under the current item's picture where the kind shows it there.
QWidget* CatalogueWindow::treePanel() {
    // m_treePanel is what toggleClassTree hides: either the tree alone or the tree together with
    // its picture.
    if (!view().pictureBesideTree) {
        m_treePanel = m_tree;
        return m_tree;
    }
    m_treePanel = new QWidget(this);
    m_picture = new QLabel(m_treePanel);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setFixedSize(180, 150);
    m_picture->setAlignment(Qt::AlignCenter);
    // The picture stays hidden until showCurrentPicture finds a file name for the current row.
    m_picture->hide();
    auto* column = new QVBoxLayout(m_treePanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addWidget(m_tree, 1);
    // This overrides the 160 set in the constructor, which runs earlier, to match the 180-pixel
    // picture above the tree.
    m_tree->setMinimumWidth(180);
    return m_treePanel;
}

// "隐藏类型树" hides the tree and becomes "显示类型树", which shows it again.
void CatalogueWindow::toggleClassTree() {
    // The new state is the opposite of the panel's visibility now.
    const bool shown = !m_treePanel->isVisible();
    m_treePanel->setVisible(shown);
    const QString& hide = view().treeToggle;
    if (m_treeButton)
        m_treeButton->setText(shown ? hide : QStringLiteral("显示") + hide.mid(2));
}

QStringList CatalogueWindow::editingCommands() const {
    QStringList c{view().addCaption};
    if (!view().changeCaption.isEmpty())
        c << view().changeCaption;
    return c << view().deleteCaption << QStringLiteral("删除选中") << QStringLiteral("选中操作");
}

void CatalogueWindow::setMode(ListMode mode) {
    // m_management gates add, change and delete, which return at once in any other mode.
    m_management = mode == ListMode::Management;
    showEditingCommands(m_management);
}

std::unique_ptr<RecordEditSession> CatalogueWindow::makeSession() {
    return std::make_unique<RecordEditSession>(db(), m_kind, m_kind.recordRules,
                                               m_settings.oneToOne, m_settings.kindCondition);
}

RecordEditor* CatalogueWindow::makeEditor(RecordEditSession& session) {
    return new RecordEditor(db(), home(), session, m_kind.editor, m_editorSettings, this);
}

RecordEditSession& CatalogueWindow::session() {
    // The session is built on first use and dropped by showEvent, so each showing picks up changed
    // settings.
    if (!m_session)
        m_session = makeSession();
    return *m_session;
}

RecordEditor* CatalogueWindow::editor() {
    // Building the editor also builds the session it edits through, if there is none yet.
    if (!m_editor)
        m_editor = makeEditor(session());
    return m_editor;
}

void CatalogueWindow::addRecord() {
    if (!m_management)
        return;
    if (view().editInGrid) {
        // In-grid adding appends a row with 选中 unchecked and opens its start cell for typing;
        // appendRow stores any pending row first.
        appendRow({{QStringLiteral("选中"), false}});
        return;
    }
    RecordEditor* e = editor();
    // addThrough starts an insert and relists when the editor saved something.
    addThrough(*e, session());
}

void CatalogueWindow::changeRecord() {
    if (!m_management)
        return;
    if (view().editInGrid) {
        // In-grid, changing means storing the row being typed.
        storePendingRow();
        return;
    }
    RecordEditor* e = editor();
    changeThrough(*e, session());
}

QLayout* CatalogueWindow::pagingBar() {
    auto* paging = new QHBoxLayout;
    paging->addWidget(new QLabel(QStringLiteral("页数："), this));
    m_pageLabel = new QLabel(QStringLiteral("0/0"), this);
    paging->addWidget(m_pageLabel);
    // Each caption is also used as the button's object name.
    const std::pair<const char16_t*, void (CatalogueWindow::*)()> steps[] = {
        {u"第一页", &CatalogueWindow::firstPage},
        {u"上一页", &CatalogueWindow::previousPage},
        {u"下一页", &CatalogueWindow::nextPage},
        {u"最后一页", &CatalogueWindow::lastPage}};
    for (const auto& [caption, step] : steps) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QString::fromUtf16(caption));
        // With autoDefault off, Enter does not press a paging button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, step);
        paging->addWidget(b);
        m_pagingButtons << b;
    }
    m_totalRows = new QLabel(this);
    paging->addWidget(m_totalRows);
    paging->addStretch();
    const QString total = view().counters.totalValue;
    paging->addWidget(new QLabel(total, this));
    m_totalValue = new QLabel(this);
    // The value label is named after the total caption minus its last character, e.g. "Total:"
    // gives "Total", and counterText matches against that name; an empty caption is chopped by 0
    // instead of 1.
    m_totalValue->setObjectName(total.chopped(total.isEmpty() ? 0 : 1));
    paging->addWidget(m_totalValue);
    return paging;
}

QWidget* CatalogueWindow::counterBar() {
    m_counters = new QWidget(this);
    auto* counters = new QHBoxLayout(m_counters);
    counters->setContentsMargins(0, 0, 0, 0);
    const CatalogueCounterCaptions& c = view().counters;
    // Empty captions get no label, so counterLabel and updateCounters find nothing for them.
    for (const QString& caption : {c.rows, c.holdings, c.lent, c.remaining, c.kinds}) {
        if (caption.isEmpty())
            continue;
        counters->addWidget(new QLabel(caption, m_counters));
        auto* value = new QLabel(m_counters);
        value->setMinimumWidth(60);
        counters->addWidget(value);
        // Labels are keyed by caption, so two equal captions leave only the last label in the map.
        m_counterLabels.insert(caption, value);
    }
    counters->addStretch();
    return m_counters;
}

void CatalogueWindow::setSettings(const CatalogueSettings& settings) {
    // The comparison runs before m_settings is overwritten, so it sees the old oneToOne.
    const bool columnsChange =
        view().statusOnlyOneToOne && settings.oneToOne != m_settings.oneToOne;
    m_settings = settings;
    m_editorSettings.kindCondition = settings.kindCondition;
    grid()->model()->setReadOnlyFields(deskFields(m_kind, settings.oneToOne));
    if (columnsChange)
        grid()->setColumns(columnsFor(m_kind, settings.oneToOne));
    // The pager reads all columns in full mode or when the view names no reduced set; otherwise it
    // reads only the reduced columns.
    m_pager = std::make_unique<BookPager>(db(), m_kind,
                                          settings.fullMode || view().reducedColumns.isEmpty()
                                              ? QStringLiteral("*")
                                              : view().reducedColumns);
    applyMode();
}

void CatalogueWindow::watchRows(QItemSelectionModel* selection) {
    // Connecting only once per selection model avoids duplicate handlers after loads that keep the
    // same model.
    if (selection == m_watchedSelection)
        return;
    m_watchedSelection = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int pending = grid()->model()->pendingRow();
                // When in-grid editing leaves the pending row and storing it fails, the move is
                // undone on the next event-loop turn, after the view has finished its own change.
                if (view().editInGrid && pending >= 0 && previous.row() == pending &&
                    current.row() != pending && !storePendingRow()) {
                    // The row stays current until it is corrected or dropped.
                    QTimer::singleShot(
                        0, this, [this, previous] { grid()->view()->setCurrentIndex(previous); });
                    return;
                }
                currentRowChanged(currentId());
            });
}

bool CatalogueWindow::appendRow(const QVariantMap& values) {
    // A pending row that cannot be stored blocks the append.
    if (!storePendingRow())
        return false;
    GridModel* model = grid()->model();
    const int row = model->appendRow(values);
    if (row < 0)
        return false;
    // A start column the model does not know (-1) falls back to column 0.
    const int column = std::max(0, model->columnOfField(view().editStartColumn));
    const QModelIndex at = model->index(row, column);
    grid()->view()->setCurrentIndex(at);
    grid()->view()->scrollTo(at);
    grid()->view()->setFocus();
    grid()->view()->edit(at);
    return true;
}

void CatalogueWindow::applyMode() {
    // Only paged views create the counters and the total labels, so nothing here is touched for
    // other views.
    if (!view().paged)
        return;
    const bool full = m_settings.fullMode;
    // Full mode shows the counters, the total value and the detail panel; the plain row total
    // shows only outside full mode.
    m_counters->setVisible(full);
    m_totalValue->setVisible(full);
    if (m_detail)
        m_detail->setVisible(full);
    m_totalRows->setVisible(!full);
}

// Every showing starts a fresh editor (the copy mode may have changed), rebuilds the tree and
// rereads the page size before the base lists all rows.
void CatalogueWindow::showEvent(QShowEvent* event) {
    delete m_editor;
    m_editor = nullptr;
    m_session.reset();
    applyMode();
    // A failure inside this guard does not stop the base showing below.
    guarded(this, [this] {
        m_tree->setClasses(loadClassTreeForDisplay(db(), home(), m_kind.classScheme));
        if (!view().allClassesText.isEmpty()) {
            // The classes hang below the "all" node.
            auto* all = new QTreeWidgetItem;
            all->setText(0, view().allClassesText);
            QList<QTreeWidgetItem*> top;
            // Top-level items are taken from index 0 until none remain, then placed under the all
            // node in their old order.
            while (m_tree->topLevelItemCount() > 0)
                top << m_tree->takeTopLevelItem(0);
            all->addChildren(top);
            m_tree->addTopLevelItem(all);
        }
        m_tree->expandAll();
        // The page size is read at each showing, so a changed size applies to the next listing.
        m_pageSize = cataloguePageSize(db());
    });
    ListWindow::showEvent(event);
}

bool CatalogueWindow::listRows(const ListCondition& condition, const QStringList& order) {
    // Paged views list through the pager, and list sends unpaged views back here, so neither
    // method calls the other twice for the same view.
    if (view().paged)
        return list(condition, order);
    // A row being typed is stored first, or stays with the list when it cannot be.
    if (view().editInGrid && !storePendingRow())
        return false;
    if (!ListWindow::listRows(condition, order))
        return false;
    // The listing is kept only on success, so a relist repeats the last listing that worked.
    m_condition = condition;
    m_order = order;
    return true;
}

bool CatalogueWindow::list(const ListCondition& condition, const QStringList& order) {
    if (!view().paged)
        return listRows(condition, order);
    return guarded(
        this,
        [&] {
            // The counters count the rows too: the pager takes their count.
            std::optional<BookCounters> counters;
            // Counting happens only in full mode, and its row count spares the pager a count of
            // its own.
            if (m_settings.fullMode)
                counters = bookCounters(db(), condition, m_settings.oneToOne,
                                        m_settings.kindCondition, m_kind);
            m_pager->reset(condition, m_pageSize, order,
                           counters ? std::optional<qint64>(counters->rows) : std::nullopt);
            m_condition = condition;
            m_order = order;
            updateCounters(counters);
            for (QPushButton* b : m_pagingButtons)
                b->setEnabled(m_pager->canPage());
            m_pager->first();
            showPage();
        },
        Busy::Wait);
}

void CatalogueWindow::updateCounters(const std::optional<BookCounters>& counted) {
    // The total-rows label is always set; everything after it is set only in full mode.
    m_totalRows->setText(QStringLiteral("总行数：%1").arg(m_pager->total()));
    if (!m_settings.fullMode)
        return;
    // Counters already read by list are reused; otherwise they are read again for m_condition.
    const BookCounters c = counted ? *counted
                                   : bookCounters(db(), m_condition, m_settings.oneToOne,
                                                  m_settings.kindCondition, m_kind);
    const CatalogueCounterCaptions& captions = view().counters;
    const auto show = [this](const QString& caption, const QString& text) {
        if (QLabel* label = m_counterLabels.value(caption))
            label->setText(text);
    };
    show(captions.rows, QString::number(c.rows));
    show(captions.holdings, counterValue(c.holdings));
    show(captions.lent, counterValue(c.lent));
    show(captions.remaining, counterValue(c.remaining));
    show(captions.kinds, counterValue(c.kinds));
    m_totalValue->setText(formatTotalValue(c.totalValue));
}

QLabel* CatalogueWindow::counterLabel(const QString& caption) const {
    return m_counterLabels.value(caption);
}

QString CatalogueWindow::counterText(const QString& caption) const {
    // The total-value label is found by its object name, the chopped caption, before the counter
    // map is searched.
    if (m_totalValue && caption == m_totalValue->objectName())
        return m_totalValue->text();
    QLabel* l = m_counterLabels.value(caption);
    return l ? l->text() : QString();
}

void CatalogueWindow::showPage() {
    // A failed page load is reported, but the page label is still updated.
    if (!grid()->load(m_pager->pageQuery()))
        showError(this, grid()->lastError());
    if (m_pageLabel)
        m_pageLabel->setText(m_pager->pageLabel());
}

void CatalogueWindow::refreshPage() {
    if (!view().paged) {
        if (!grid()->reload())
            showError(this, grid()->lastError());
        return;
    }
    guarded(this, [this] {
        // go with the current page reloads it in place, e.g. after an edit, instead of going back
        // to the first page.
        m_pager->go(m_pager->page());
        showPage();
    });
}

void CatalogueWindow::firstPage() {
    guarded(this, [this] {
        m_pager->first();
        showPage();
    });
}

void CatalogueWindow::previousPage() {
    guarded(this, [this] {
        m_pager->previous();
        showPage();
    });
}

void CatalogueWindow::nextPage() {
    guarded(this, [this] {
        m_pager->next();
        showPage();
    });
}

void CatalogueWindow::lastPage() {
    guarded(this, [this] {
        m_pager->last();
        showPage();
    });
}

bool CatalogueWindow::classClicked(QTreeWidgetItem* item) {
    if (!item)
        return false;
    // The all node lists everything; any other node lists its class, found from the number part of
    // the node's text.
    if (item->text(0) == view().allClassesText)
        return showAll();
    const ClassParts parts = splitNodeText(item->text(0));
    return list(classCondition(db(), m_kind, parts.number));
}

void CatalogueWindow::currentRowChanged(qint64 id) {
    // The detail panel follows the row only in full mode, the only mode in which it is visible.
    if (m_settings.fullMode && m_detail)
        m_detail->showItem(id);
    if (m_picture)
        showCurrentPicture();
}

// The picture of the current item from the picture folder; the placeholder "no.jpg" when its
// file cannot be read, nothing when it names none.
void CatalogueWindow::showCurrentPicture() {
    const QModelIndex current = grid()->view()->currentIndex();
    // Without a current index the first row stands in, as in currentId; an empty grid gives -1 and
    // so no name.
    const int row = current.isValid() ? current.row() : (grid()->model()->rowCount() > 0 ? 0 : -1);
    const QString name =
        row < 0 ? QString() : grid()->model()->fieldValue(row, m_kind.pictureFileColumn).toString();
    if (name.isEmpty()) {
        m_picture->clear();
        m_picture->hide();
        return;
    }
    const QDir folder(home().path(m_kind.pictureFolder));
    // Only the file-name part of the stored name is used, so any directory in it is ignored.
    QPixmap pixmap(folder.filePath(QFileInfo(name).fileName()));
    if (pixmap.isNull())
        pixmap.load(folder.filePath(QStringLiteral("no.jpg")));
    // If no.jpg cannot be read either, the label is shown empty.
    m_picture->setPixmap(pixmap.isNull() ? QPixmap()
                                         : pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    m_picture->show();
}

qint64 CatalogueWindow::currentId() const {
    const QModelIndex index = grid()->view()->currentIndex();
    const int row = index.isValid() ? index.row() : (grid()->model()->rowCount() > 0 ? 0 : -1);
    if (row < 0)
        return 0;
    // The id comes from the row's ID field; 0 means no row to every caller.
    return grid()->model()->fieldValue(row, QStringLiteral("ID")).toLongLong();
}

bool CatalogueWindow::runRepair(const QString& question,
                                const std::function<int(Database&, ProgressSink&)>& repair) {
    // An empty question skips the confirmation.
    if (!question.isEmpty() && !askYesNo(this, question, QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行操作... 0"));
    bool ok = true;
    // Only DatabaseError is caught, and the page is refreshed after the repair whether it failed
    // or not.
    try {
        repair(db(), progress);
    } catch (const DatabaseError& e) {
        ok = false;
        progress.finish();
        showError(this, e.message());
    }
    progress.finish();
    refreshPage();
    return ok;
}

namespace {

// Deleting from the catalogue files the row among the withdrawn items.
WithdrawalNote deletionNote(const Database& db, const QString& operatorName) {
    return {db.today(), QStringLiteral("书库中删除"), {}, operatorName};
}

} // namespace

bool CatalogueWindow::deleteCurrent() {
    if (!m_management)
        return false;
    GridModel* model = grid()->model();
    const QModelIndex current = grid()->view()->currentIndex();
    // A new row not yet stored that is current is discarded without any database work or question.
    if (model->pendingRowIsNew() && current.isValid() && current.row() == model->pendingRow()) {
        // A row not stored yet is only dropped.
        model->discardRow();
        return true;
    }
    const qint64 id = currentId();
    if (id == 0)
        return false;
    std::optional<QVariantMap> row;
    std::optional<QString> refusal;
    // Both reads run under one guard; a failure, or a row no longer there, ends the deletion
    // silently.
    if (!guarded(this,
                 [&] {
                     row = itemRow(db(), m_kind, id);
                     refusal = openLoanRefusal(db(), m_kind, id);
                 }) ||
        !row)
        return false;
    // A lent item is refused at once, naming its reader, before any question; the deletion
    // itself checks again.
    if (refusal) {
        showNotice(this, *refusal);
        return false;
    }
    const QVariantMap& book = *row;
    // The out-of-shelf question is asked only when the view defines one and the item counts as
    // out.
    if (!view().outQuestion.isEmpty() && isBookOut(book, m_settings.oneToOne, m_kind) &&
        !askYesNo(this, view().outQuestion, view().questionTitle))
        return false;
    QString question = view().deleteQuestion;
    // When the question has a %1 placeholder, it is filled with the item's title column.
    if (question.contains(QStringLiteral("%1")))
        question = question.arg(book.value(m_kind.titleColumn).toString());
    if (!askYesNo(this, question, view().questionTitle))
        return false;
    WithdrawalResult r;
    if (!guarded(this, [&] {
            // With withdrawOnDelete the row is filed as withdrawn, with today's date and the
            // operator's name; otherwise it is deleted outright.
            if (view().withdrawOnDelete)
                r = withdrawItems(db(), m_kind, {id}, deletionNote(db(), m_settings.operatorName));
            else
                r = deleteItems(db(), m_kind, {id});
        }))
        return false;
    if (!r.outcome.ok) {
        showNotice(this, r.outcome.message);
        return false;
    }
    // The last listing is repeated so the removed row leaves the grid.
    return list(m_condition, m_order);
}

void CatalogueWindow::beforeDeleteMarked(Database& db) {
    // A marked item still on loan becomes a DatabaseError whose message is the refusal text.
    if (const auto refusal = markedOnLoanRefusal(db, m_kind))
        throw DatabaseError(*refusal, {});
}

// The IDs are read once: exactly the rows counted go, copied whole, all of them or none.
bool CatalogueWindow::deleteMarked() {
    if (view().editInGrid && !storePendingRow())
        return false;
    // Without counted deletion the base class does the work, and paged views then list all rows
    // again.
    if (!view().countedBatchDelete) {
        const bool deleted = ListWindow::deleteMarked();
        if (deleted && view().paged)
            showAll();
        return deleted;
    }
    QList<qint64> ids;
    if (!guarded(this, [&] { ids = markedIds(db(), m_kind); }))
        return false;
    if (ids.isEmpty()) {
        showNotice(this, marking::kNoneMarked);
        return false;
    }
    const int n = int(ids.size());
    // Both questions show the count n, and both must be answered yes.
    if (!askYesNo(this, marking::confirmFirstCounted(n), QStringLiteral("提示")) ||
        !askYesNo(this, marking::confirmSecondCounted(n), QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行删除操作... 0"));
    WithdrawalResult r;
    bool ok = guarded(this, [&] {
        r = withdrawItems(db(), m_kind, ids, deletionNote(db(), m_settings.operatorName),
                          &progress);
    });
    // A refusal from the withdrawal closes the progress window before the notice and skips
    // relisting.
    if (ok && !r.outcome.ok) {
        progress.finish();
        showNotice(this, r.outcome.message);
        return false;
    }
    if (ok)
        progress.setLabel(QStringLiteral("删除成功！ "));
    progress.finish();
    // All rows are listed again even when the guarded call failed.
    showAll();
    return ok;
}

QList<QVariantMap> CatalogueWindow::pageRows() const {
    if (!view().paged)
        return grid()->model()->listedRows();
    // For paged views the page's rows are read afresh by the pager's IDs, not taken from the grid.
    return itemRows(db(), m_kind, m_pager->ids());
}

void CatalogueWindow::printLabels(const QString& templateName) {
    previewLabels(templateName);
}

void CatalogueWindow::previewLabels(const QString& templateName) {
    QList<QVariantMap> rows;
    if (!guarded(this, [&] { rows = pageRows(); }))
        return;
    report::ReportPreviewWindow::showTemplate(this, home().reportFolder(), templateName, rows);
}

void CatalogueWindow::designLabels(const QString& templateName) {
    const QString path = report::findTemplateFile(home().reportFolder(), templateName);
    report::ReportDesigner designer(this);
    QString error;
    // A missing file and a template that fails to open share one notice; the designer's error text
    // is used when it gave one.
    if (path.isEmpty() || !designer.openTemplate(path, &error)) {
        showNotice(this, error.isEmpty() ? QStringLiteral("模板文件不存在！") : error);
        return;
    }
    try {
        designer.setRows(pageRows());
    } catch (const DatabaseError&) {
        // The designer opens without sample rows.
    }
    designer.exec();
}

void CatalogueWindow::addThrough(RecordEditor& editor, RecordEditSession& session) {
    session.beginInsert();
    editor.setWindowTitle(editor.form().addTitle);
    editor.exec();
    // A save relists the last condition from its first page, whereas changeThrough only reloads
    // the page shown.
    if (session.saved())
        list(m_condition, m_order);
}

void CatalogueWindow::changeThrough(RecordEditor& editor, RecordEditSession& session) {
    const qint64 id = currentId();
    bool opened = false;
    // No current row, a failed read or a refused open leaves the editor closed.
    if (id == 0 || !guarded(this, [&] { opened = session.beginEdit(id); }) || !opened)
        return;
    editor.setWindowTitle(editor.form().changeTitle);
    editor.exec();
    // refreshPage keeps the page that is shown, unlike the relist after an add.
    if (session.saved())
        refreshPage();
}

} // namespace cangshu
