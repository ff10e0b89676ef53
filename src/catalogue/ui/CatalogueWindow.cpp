#include "CatalogueWindow.h"

#include "ClassTreeWidget.h"
#include "ItemDetailPanel.h"
#include "RecordEditor.h"
#include "catalogue/CatalogueLookups.h"
#include "catalogue/Withdrawal.h"
#include "listtools/Marking.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace cangshu {

namespace {

QString counterValue(const std::optional<qint64>& v) {
    return v ? QString::number(*v) : QString();
}

// The circulation state is the desks' to change; the copy counts are an operator's only when
// a row stands for a whole title.
QStringList deskFields(const ItemKind& t, bool oneToOne) {
    QStringList fields{t.statusColumn, t.lendCountColumn, QStringLiteral("收藏次数")};
    if (oneToOne)
        fields << t.totalColumn << t.stockColumn;
    return fields;
}

} // namespace

// The list window's part of a catalogue window's definition.
ListWindowSpec CatalogueWindow::listSpec(const CatalogueWindowSpec& s, CatalogueWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec l;
    l.title = s.title;
    l.table = s.kind->itemTable;
    l.keyColumn = s.kind->keyColumn;
    l.columns = s.columns;
    l.rowNumbers = s.rowNumbers;
    l.searchFields = s.searchFields;
    l.markNumberColumn = s.kind->numberColumn;
    l.countedDeleteConfirm = s.countedBatchDelete;
    l.layoutName = s.layoutName.isEmpty() ? s.kind->captions.layoutName : s.layoutName;
    l.reportTitle = s.reportTitle;
    l.markingButton = true;
    l.commandsOnTop = true;
    l.compactCommands = true;
    l.searchOverGridOnly = true;
    l.relistOnShow = true;
    l.freshSearchOnShow = true;
    l.rowPainter = outOfShelfRows(*s.kind);
    l.gridMenu = s.gridMenu;
    l.footerLabel = s.footerLabel;
    l.orderBy = s.orderBy;
    if (s.columnChoice)
        l.commands << ListCommand::standard(K::ChooseColumns);
    l.commands << ListCommand::own(s.addCaption, [self] { self->addRecord(); });
    if (!s.changeCaption.isEmpty())
        l.commands << ListCommand::own(s.changeCaption, [self] { self->changeRecord(); });
    l.commands << ListCommand::own(s.deleteCaption, [self] { self->deleteCurrent(); })
               << ListCommand::standard(K::DeleteMarked)
               << ListCommand{K::Marking, {}, {}, s.markingEntries}
               << ListCommand::standard(K::AdvancedQuery) << ListCommand::standard(K::ShowAll)
               << s.labelCommands << ListCommand::standard(K::Print)
               << ListCommand::standard(K::Export) << ListCommand::standard(K::Stretch)
               << ListCommand::standard(K::Quit, QStringLiteral("退出操作")) << s.extraCommands;
    return l;
}

CatalogueWindow::CatalogueWindow(Database& db, const Home& home, CatalogueWindowSpec definition,
                                 QWidget* parent)
    : ListWindow(db, home, listSpec(definition, this), ListMode::Management, parent),
      m_spec(std::move(definition)) {
    m_pager = std::make_unique<BookPager>(db, *m_spec.kind);
    m_tree = new ClassTreeWidget(this);
    // The classes stay readable on a 1024-pixel screen; deeper names scroll into view.
    m_tree->setMinimumWidth(160);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { classClicked(item); });
    searchBar()->chooseField(m_spec.defaultSearchField);

    DataGrid* g = grid();
    g->model()->setReadOnlyFields(deskFields(*m_spec.kind, m_settings.oneToOne));
    if (m_spec.editInGrid) {
        g->model()->setRowBuffered(true);
        g->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Enter past the last column starts the next row.
        connect(g, &DataGrid::enterPastLastColumn, this, [this] { addRecord(); });
    } else {
        connect(g->view(), &QAbstractItemView::doubleClicked, this, [this] { changeRecord(); });
    }
    connect(g, &DataGrid::loaded, this, [this] {
        watchRows(grid()->view()->selectionModel());
        currentRowChanged(currentId());
    });

    if (m_spec.paged) {
        gridColumn()->addLayout(pagingBar());
        gridColumn()->addWidget(counterBar());
    }
    addPanel(m_tree, true);
    if (!m_spec.borrowerColumns.isEmpty()) {
        m_detail = new ItemDetailPanel(db, home, *m_spec.kind, m_spec.borrowerColumns,
                                       m_spec.returnColumns, this);
        addPanel(m_detail, false);
    }
    body()->setSizes({200, 820, 280});
    resize(1300, 720);
}

QLayout* CatalogueWindow::pagingBar() {
    auto* paging = new QHBoxLayout;
    paging->addWidget(new QLabel(QStringLiteral("页数："), this));
    m_pageLabel = new QLabel(QStringLiteral("0/0"), this);
    paging->addWidget(m_pageLabel);
    const std::pair<const char16_t*, void (CatalogueWindow::*)()> steps[] = {
        {u"第一页", &CatalogueWindow::firstPage},
        {u"上一页", &CatalogueWindow::previousPage},
        {u"下一页", &CatalogueWindow::nextPage},
        {u"最后一页", &CatalogueWindow::lastPage}};
    for (const auto& [caption, step] : steps) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QString::fromUtf16(caption));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, step);
        paging->addWidget(b);
        m_pagingButtons << b;
    }
    m_totalRows = new QLabel(this);
    paging->addWidget(m_totalRows);
    paging->addStretch();
    const QString total = m_spec.counters.totalValue;
    paging->addWidget(new QLabel(total, this));
    m_totalValue = new QLabel(this);
    m_totalValue->setObjectName(total.chopped(total.isEmpty() ? 0 : 1));
    paging->addWidget(m_totalValue);
    return paging;
}

QWidget* CatalogueWindow::counterBar() {
    m_counters = new QWidget(this);
    auto* counters = new QHBoxLayout(m_counters);
    counters->setContentsMargins(0, 0, 0, 0);
    const CatalogueCounterCaptions& c = m_spec.counters;
    for (const QString& caption : {c.rows, c.holdings, c.lent, c.remaining, c.kinds}) {
        if (caption.isEmpty())
            continue;
        counters->addWidget(new QLabel(caption, m_counters));
        auto* value = new QLabel(m_counters);
        value->setMinimumWidth(60);
        counters->addWidget(value);
        m_counterLabels.insert(caption, value);
    }
    counters->addStretch();
    return m_counters;
}

void CatalogueWindow::setSettings(const CatalogueSettings& settings) {
    m_settings = settings;
    grid()->model()->setReadOnlyFields(deskFields(*m_spec.kind, settings.oneToOne));
    m_pager = std::make_unique<BookPager>(
        db(), *m_spec.kind, settings.fullMode ? QStringLiteral("*") : m_spec.reducedColumns);
    applyMode();
}

void CatalogueWindow::watchRows(QItemSelectionModel* selection) {
    if (selection == m_watchedSelection)
        return;
    m_watchedSelection = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int pending = grid()->model()->pendingRow();
                if (m_spec.editInGrid && pending >= 0 && previous.row() == pending &&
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
    if (!storePendingRow())
        return false;
    GridModel* model = grid()->model();
    const int row = model->appendRow(values);
    if (row < 0)
        return false;
    const int column = std::max(0, model->columnOfField(m_spec.editStartColumn));
    const QModelIndex at = model->index(row, column);
    grid()->view()->setCurrentIndex(at);
    grid()->view()->scrollTo(at);
    grid()->view()->setFocus();
    grid()->view()->edit(at);
    return true;
}

void CatalogueWindow::applyMode() {
    if (!m_spec.paged)
        return;
    const bool full = m_settings.fullMode;
    m_counters->setVisible(full);
    m_totalValue->setVisible(full);
    if (m_detail)
        m_detail->setVisible(full);
    m_totalRows->setVisible(!full);
}

bool CatalogueWindow::guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DatabaseError& e) {
        QApplication::restoreOverrideCursor();
        showError(this, e.message());
        return false;
    }
}

// Every showing rebuilds the tree and rereads the page size before the base lists all rows.
void CatalogueWindow::showEvent(QShowEvent* event) {
    applyMode();
    guarded([this] {
        auto* all = new QTreeWidgetItem;
        all->setText(0, m_spec.allClassesText);
        m_tree->setClasses(loadClassTreeForDisplay(db(), home(), m_spec.kind->classScheme));
        // The classes hang below the "all" node.
        QList<QTreeWidgetItem*> top;
        while (m_tree->topLevelItemCount() > 0)
            top << m_tree->takeTopLevelItem(0);
        all->addChildren(top);
        m_tree->addTopLevelItem(all);
        m_tree->expandAll();
        m_pageSize =
            db().scalar(QStringLiteral("select [分页记录] from [参数设置]"), {}, 100).toInt();
    });
    ListWindow::showEvent(event);
}

// Pages are cut by ID, so a list keeps only the condition of what it is asked for (not the
// builder's sort terms); the condition is wrapped before paging.
bool CatalogueWindow::listRows(const QString& whereText, const QVariantList& params,
                               const QString& orderBy) {
    if (!m_spec.paged) {
        // A row being typed is stored first, or stays with the list when it cannot be.
        if (m_spec.editInGrid && !storePendingRow())
            return false;
        m_condition = ListCondition::fromWhere(whereText, params);
        return ListWindow::listRows(whereText, params, orderBy);
    }
    return list(ListCondition::fromWhere(whereText, params));
}

bool CatalogueWindow::list(const ListCondition& condition) {
    if (!m_spec.paged)
        return listRows(condition.where(), condition.params, {});
    m_condition = condition;
    return guarded([this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pager->reset(m_condition, m_pageSize);
        updateCounters();
        for (QPushButton* b : m_pagingButtons)
            b->setEnabled(m_pager->canPage());
        showPage(m_pager->first());
        QApplication::restoreOverrideCursor();
    });
}

void CatalogueWindow::updateCounters() {
    m_totalRows->setText(QStringLiteral("总行数：%1").arg(m_pager->total()));
    if (!m_settings.fullMode)
        return;
    const BookCounters c = bookCounters(db(), m_condition, m_settings.oneToOne,
                                        m_settings.kindCondition, *m_spec.kind);
    const CatalogueCounterCaptions& captions = m_spec.counters;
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
    if (m_totalValue && caption == m_totalValue->objectName())
        return m_totalValue->text();
    QLabel* l = m_counterLabels.value(caption);
    return l ? l->text() : QString();
}

void CatalogueWindow::showPage(const QList<QVariantMap>& rows) {
    QStringList marks;
    QVariantList ids;
    for (const QVariantMap& r : rows) {
        marks << QStringLiteral("?");
        ids << r.value(QStringLiteral("ID"));
    }
    const QString columns = m_pager->columnList();
    GridSource source{
        QStringLiteral("select %1 from [%2] where ").arg(columns, m_spec.kind->itemTable) +
            (ids.isEmpty() ? QStringLiteral("1=0")
                           : QStringLiteral("[ID] in (%1)").arg(marks.join(u','))),
        ids, QStringLiteral("[ID]")};
    if (!grid()->load(source))
        showError(this, grid()->lastError());
    if (m_pageLabel)
        m_pageLabel->setText(m_pager->pageLabel());
}

void CatalogueWindow::refreshPage() {
    if (!m_spec.paged) {
        if (!grid()->reload())
            showError(this, grid()->lastError());
        return;
    }
    guarded([this] { showPage(m_pager->go(m_pager->page())); });
}

void CatalogueWindow::firstPage() {
    guarded([this] { showPage(m_pager->first()); });
}

void CatalogueWindow::previousPage() {
    guarded([this] { showPage(m_pager->previous()); });
}

void CatalogueWindow::nextPage() {
    guarded([this] { showPage(m_pager->next()); });
}

void CatalogueWindow::lastPage() {
    guarded([this] { showPage(m_pager->last()); });
}

bool CatalogueWindow::classClicked(QTreeWidgetItem* item) {
    if (!item)
        return false;
    if (item->text(0) == m_spec.allClassesText)
        return showAll();
    const ClassParts parts = splitNodeText(item->text(0));
    return list(classCondition(db(), *m_spec.kind, parts.number));
}

void CatalogueWindow::currentRowChanged(qint64 id) {
    if (m_settings.fullMode && m_detail)
        m_detail->showItem(id);
}

qint64 CatalogueWindow::currentId() const {
    const QModelIndex index = grid()->view()->currentIndex();
    const int row = index.isValid() ? index.row() : (grid()->model()->rowCount() > 0 ? 0 : -1);
    if (row < 0)
        return 0;
    return grid()->model()->fieldValue(row, QStringLiteral("ID")).toLongLong();
}

bool CatalogueWindow::runRepair(const QString& question,
                                const std::function<int(Database&, ProgressSink&)>& repair) {
    if (!question.isEmpty() && !askYesNo(this, question, QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行操作... 0"));
    bool ok = true;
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
    GridModel* model = grid()->model();
    const QModelIndex current = grid()->view()->currentIndex();
    if (model->pendingRowIsNew() && current.isValid() && current.row() == model->pendingRow()) {
        // A row not stored yet is only dropped.
        model->discardRow();
        return true;
    }
    const qint64 id = currentId();
    if (id == 0)
        return false;
    std::optional<QSqlRecord> row;
    std::optional<QString> refusal;
    if (!guarded([&] {
            row = db().row(
                QStringLiteral("select * from [%1] where [ID]=?").arg(m_spec.kind->itemTable),
                {id});
            refusal = openLoanRefusal(db(), *m_spec.kind, id);
        }) ||
        !row)
        return false;
    // A lent item is refused at once, naming its reader, before any question; the deletion
    // itself checks again.
    if (refusal) {
        showNotice(this, *refusal);
        return false;
    }
    QVariantMap book;
    for (int i = 0; i < row->count(); ++i)
        book.insert(row->fieldName(i), row->value(i));
    if (!m_spec.outQuestion.isEmpty() && isBookOut(book, m_settings.oneToOne, *m_spec.kind) &&
        !askYesNo(this, m_spec.outQuestion, QStringLiteral("提示")))
        return false;
    QString question = m_spec.deleteQuestion;
    if (question.contains(QStringLiteral("%1")))
        question = question.arg(book.value(m_spec.kind->titleColumn).toString());
    if (!askYesNo(this, question, QStringLiteral("提示")))
        return false;
    WithdrawalResult r;
    if (!guarded([&] {
            if (m_spec.withdrawOnDelete)
                r = withdrawItems(db(), *m_spec.kind, {id},
                                  deletionNote(db(), m_settings.operatorName));
            else
                r = deleteItems(db(), *m_spec.kind, {id});
        }))
        return false;
    if (!r.outcome.ok) {
        showNotice(this, r.outcome.message);
        return false;
    }
    return list(m_condition);
}

void CatalogueWindow::beforeDeleteMarked(Database& db) {
    if (const auto refusal = markedOnLoanRefusal(db, *m_spec.kind))
        throw DatabaseError(*refusal, {});
}

// The IDs are read once: exactly the rows counted go, copied whole, all of them or none.
bool CatalogueWindow::deleteMarked() {
    if (m_spec.editInGrid && !storePendingRow())
        return false;
    if (!m_spec.countedBatchDelete) {
        const bool deleted = ListWindow::deleteMarked();
        if (deleted)
            showAll();
        return deleted;
    }
    QList<qint64> ids;
    if (!guarded([&] { ids = markedIds(db(), *m_spec.kind); }))
        return false;
    if (ids.isEmpty()) {
        showNotice(this, marking::kNoneMarked);
        return false;
    }
    const int n = int(ids.size());
    if (!askYesNo(this, marking::confirmFirstCounted(n), QStringLiteral("提示")) ||
        !askYesNo(this, marking::confirmSecondCounted(n), QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行删除操作... 0"));
    WithdrawalResult r;
    bool ok = guarded([&] {
        r = withdrawItems(db(), *m_spec.kind, ids, deletionNote(db(), m_settings.operatorName),
                          &progress);
    });
    if (ok && !r.outcome.ok) {
        progress.finish();
        showNotice(this, r.outcome.message);
        return false;
    }
    if (ok)
        progress.setLabel(QStringLiteral("删除成功！ "));
    progress.finish();
    showAll();
    return ok;
}

QList<QVariantMap> CatalogueWindow::pageRows() const {
    QList<QVariantMap> rows;
    for (qint64 id : m_pager->ids())
        if (auto r = db().row(
                QStringLiteral("select * from [%1] where [ID]=?").arg(m_spec.kind->itemTable),
                {id}))
            rows.append(recordMap(*r));
    return rows;
}

void CatalogueWindow::previewLabels(const QString& templateName) {
    QList<QVariantMap> rows;
    if (!guarded([&] { rows = pageRows(); }))
        return;
    report::ReportPreviewWindow::showTemplate(this, home().reportFolder(), templateName, rows);
}

void CatalogueWindow::designLabels(const QString& templateName) {
    const QString path = report::findTemplateFile(home().reportFolder(), templateName);
    report::ReportDesigner designer(this);
    QString error;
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
    if (session.saved())
        list(m_condition);
}

void CatalogueWindow::changeThrough(RecordEditor& editor, RecordEditSession& session) {
    const qint64 id = currentId();
    bool opened = false;
    if (id == 0 || !guarded([&] { opened = session.beginEdit(id); }) || !opened)
        return;
    editor.setWindowTitle(editor.form().changeTitle);
    editor.exec();
    if (session.saved())
        refreshPage();
}

} // namespace cangshu
