/*
 * Manages reader records as a ListWindow whose columns, search fields, commands and grid menu come
 * from the spec built by declaration(). The lambdas in that spec capture the window pointer and
 * only use it when run. A tree of reader types filters the list. A detail panel shows the current
 * reader's photo and one loan grid per LoanTab, and it is refreshed by followCurrent whenever the
 * current row changes or the grid loads. A single ReaderEditor is created on first use and reused
 * for adding and editing; after each session the list is reloaded and the reader is reselected by
 * number.
 */
#include "ReaderWindow.h"

#include "core/ItemKind.h"
#include "core/LoanJoin.h"
#include "readers/Photos.h"
#include "readers/ReaderStatus.h"
#include "readers/ReaderTypes.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"
#include "widgets/WindowOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// Caption of the tree's root item; clicking the root shows every reader, not one type.
const QString allReaders = QStringLiteral("全部读者");

// The book loan queries that show a reader's open or returned loans ("查询正在借阅的书籍").
QString loanQueryKey(bool returned) {
    // Picks the book kind's open-loan or returned-loan query window key; returned=true selects the
    // history query.
    return ItemKind::books().windowKey(returned ? "ReturnFind" : "LendFind");
}

// The reader's open loans of every kind that lists them, then the histories.
QList<LoanTab> loanTabList() {
    // All open-loan tabs come first, then all history tabs. Both passes skip a kind whose
    // loansCaption is empty. With two listing kinds A and B, the tabs are A open, B open, A
    // history, B history.
    QList<LoanTab> tabs;
    for (bool history : {false, true})
        for (const ItemKind* k : ItemKind::all())
            if (!k->readerLoans.loansCaption.isEmpty())
                tabs.append({k, history});
    return tabs;
}

// The loans of one reader: the item, the reader and the loan row joined.
ListQuery loanSource(const LoanTab& t, const QString& number) {
    // Only the fields the tab displays are requested, in its column order.
    QStringList fields;
    for (const GridColumn& c : t.columns())
        fields << c.field;
    return loansOfReader(*t.kind, t.history, fields, number);
}

} // namespace

// Static so it can run in the constructor's initializer list. self is only dereferenced when a
// command or menu entry is invoked.
ListWindowSpec ReaderWindow::declaration(ReaderWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = QStringLiteral("读者资料管理");
    s.table = QStringLiteral("读者资料");
    s.orderBy = QStringLiteral("[读者编号]");
    s.rowNumbers = true;
    s.columns = {ListColumn::of(u"选中"_s, 40),
                 ListColumn::of(u"读者状态"_s, 70, FooterKind::Label),
                 ListColumn::of(u"读者编号"_s, 100, FooterKind::Count),
                 ListColumn::of(u"读者姓名"_s, 80),
                 ListColumn::of(u"读者性别"_s, 60),
                 ListColumn::of(u"读者类型"_s, 80),
                 ListColumn::of(u"单位部门"_s, 110),
                 ListColumn::of(u"押金金额"_s, 80, FooterKind::Sum).looking(ColumnLook::RedMoney),
                 ListColumn::of(u"身份证号"_s, 150),
                 ListColumn::of(u"出生日期"_s),
                 ListColumn::of(u"办证日期"_s),
                 ListColumn::of(u"截止日期"_s),
                 ListColumn::of(u"联系电话"_s, 110),
                 ListColumn::of(u"电子邮件"_s, 140),
                 ListColumn::of(u"联系地址"_s, 180),
                 ListColumn::of(u"借阅次数"_s, 70, FooterKind::Sum),
                 ListColumn::of(u"无限制"_s, 60)};
    s.searchFields = {{QStringLiteral("按读者编号"), QStringLiteral("读者编号")},
                      {QStringLiteral("按姓名拼音"), QStringLiteral("拼音")},
                      {QStringLiteral("按读者姓名"), QStringLiteral("读者姓名")}};
    // The card-reading search command fills the search box from the IC card and then searches (see
    // readCardSearch).
    s.searchCommands = {ListCommand::own(u"读卡"_s, [self] { self->readCardSearch(); })};
    s.markNumberColumn = QStringLiteral("读者编号");
    s.layoutName = QStringLiteral("reader");
    s.reportTitle = QStringLiteral("读者资料报表");
    s.editCells = false; // only the mark; the rest goes through the editor
    s.relistOnShow = true;
    s.freshSearchOnShow = true;
    s.commandsOnTop = true;
    s.compactCommands = true; // fourteen commands within a 1024-pixel screen
    // Builds a pair of menu entries that call run with the template name 'readerCode' for barcodes
    // or 'reader' for cards. The same pair serves both printing and designing.
    const auto templates = [self](const QString& verb, void (ReaderWindow::*run)(const QString&)) {
        return QList<ListMenuEntry>{
            {verb + u"读者条形码"_s, [self, run] { (self->*run)(u"readerCode"_s); }},
            {verb + u"读者借阅证"_s, [self, run] { (self->*run)(u"reader"_s); }}};
    };
    s.commands = {
        ListCommand::standard(K::ChooseColumns),
        ListCommand::own(u"添加读者"_s, [self] { self->addReader(); }),
        ListCommand::own(u"修改资料"_s, [self] { self->editReader(); }),
        ListCommand::own(u"删除读者"_s, [self] { self->deleteCurrent(); }),
        ListCommand::standard(K::DeleteMarked),
        {K::Marking,
         {},
         {},
         {{u"【批量获取读者姓名拼音简码】"_s, [self] { self->refreshPinyin(); }}}},
        ListCommand::standard(K::AdvancedQuery),
        ListCommand::own(u"到期查询"_s, [self] { self->listExpired(); }),
        ListCommand::standard(K::ShowAll),
        ListCommand::dropDown(u"打印条码"_s, templates(u"打印"_s, &ReaderWindow::printCards)),
        ListCommand::dropDown(u"条码设计"_s, templates(u"设计"_s, &ReaderWindow::designCards)),
        ListCommand::standard(K::Print),
        ListCommand::standard(K::Export),
        ListCommand::standard(K::Stretch),
        ListCommand::standard(K::Quit, u"退出操作"_s)};
    // The two loan queries are tied to canOpenWindow for their window keys.
    s.gridMenu = {{u"查看照片"_s, [self] { self->showPhoto(); }, true},
                  {u"查询正在借阅的书籍"_s, [self] { self->showBookLoans(false); }, false,
                   canOpenWindow(loanQueryKey(false))},
                  {u"查询历史借阅记录"_s, [self] { self->showBookLoans(true); }, false,
                   canOpenWindow(loanQueryKey(true))}};
    return s;
}

ReaderWindow::ReaderWindow(const ReadersUiContext& context, QWidget* parent)
    : ListWindow(*context.db, context.home, declaration(this), ListMode::Management, parent),
      m_context(context), m_tree(new QTreeWidget(this)) {
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(130);
    // A parentless item is the root and shows every reader; a child lists the readers of its type
    // by the item's text.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent() == nullptr)
            showAll();
        else
            listType(item->text(0));
    });
    // The detail panel must exist before it is added as a panel.
    buildDetail();
    addPanel(m_tree, true);
    addPanel(m_detail, false);
    // Initial widths for the three sections: the type tree, the list and the detail panel.
    body()->setSizes({150, 760, 380});

    // Double-clicking a row opens the editor on it; editing cells in place is turned off in the
    // spec.
    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, &ReaderWindow::editReader);
    connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReaderWindow::followCurrent);
    // After each load, a grid that has rows but no current cell gets the first row's column 2 as
    // current. The detail panel then follows, even when the row did not change.
    connect(grid(), &DataGrid::loaded, this, [this] {
        if (grid()->model()->rowCount() > 0 && !grid()->view()->currentIndex().isValid())
            grid()->view()->setCurrentIndex(grid()->model()->index(0, 2));
        followCurrent();
    });
    resize(1280, 700);
}

// m_loanTabs and m_loanGrids are filled in step, so index i of one always matches index i of the
// other; followCurrent relies on this.
void ReaderWindow::buildDetail() {
    m_detail = new QWidget(this);
    m_photo = new QLabel(m_detail);
    m_photo->setFixedSize(120, 160);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFrameShape(QFrame::Box);
    m_tabs = new QTabWidget(m_detail);
    m_loanTabs = loanTabList();
    // The tabs' caption and columns both switch on history, so each grid shows either the open
    // loans or the history of its kind.
    for (const LoanTab& t : std::as_const(m_loanTabs)) {
        auto* grid = new DataGrid(db(), m_tabs);
        grid->setColumns(t.columns());
        m_tabs->addTab(grid, t.caption());
        m_loanGrids << grid;
    }
    auto* layout = new QVBoxLayout(m_detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_photo, 0, Qt::AlignHCenter);
    layout->addWidget(m_tabs, 1);
    // The panel is built in every view mode; only its visibility depends on the mode.
    m_detail->setMinimumWidth(360);
    // Reduced display: no photo and no loans beside the list.
    m_detail->setVisible(m_context.viewMode != QStringLiteral("0"));
}

void ReaderWindow::showEvent(QShowEvent* event) {
    // The tree is rebuilt before the base class re-lists, so type changes made elsewhere show up
    // on each showing.
    fillTree();
    ListWindow::showEvent(event);
}

void ReaderWindow::fillTree() {
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {allReaders});
    // The root is added outside the guard, so the tree always has at least the '全部读者' item, even
    // if reading the type names fails.
    guarded(this, [&] {
        for (const QString& name : readerTypeNames(db()))
            new QTreeWidgetItem(root, {name});
    });
    m_tree->expandAll();
}

QString ReaderWindow::currentNumber() const {
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return {};
    // Empty when no row is current; callers treat an empty number as 'no reader'.
    return grid()->model()->fieldValue(current.row(), QStringLiteral("读者编号")).toString();
}

// Scans row by row and fetches another batch only when the scan reaches the loaded end. For
// example, with 100 rows loaded and a match at row 150, one fetchMore brings it in. The method
// returns false when no more can be fetched or a fetch adds no rows.
bool ReaderWindow::selectNumber(const QString& number) {
    GridModel* model = grid()->model();
    for (int row = 0;; ++row) {
        if (row >= model->rowCount()) {
            if (!model->canFetchMore())
                return false;
            model->fetchMore();
            if (row >= model->rowCount())
                return false;
        }
        if (model->fieldValue(row, QStringLiteral("读者编号")).toString() == number) {
            grid()->view()->setCurrentIndex(model->index(row, 2));
            return true;
        }
    }
}

void ReaderWindow::followCurrent() {
    // Only the full display follows the reader; other values keep the panel as it is.
    if (m_context.viewMode != QStringLiteral("61730") || !m_detail->isVisible())
        return;
    const QModelIndex current = grid()->view()->currentIndex();
    // With no current reader, the photo and every loan grid are emptied, so no earlier reader's
    // data remains.
    if (!current.isValid()) {
        m_photo->clear();
        for (DataGrid* g : m_loanGrids)
            g->model()->clear();
        return;
    }
    // A missing or undecodable image clears the label; otherwise the photo is scaled to fit the
    // 120×160 frame with its aspect ratio kept.
    const QImage photo = photoImage(
        grid()->model()->fieldValue(current.row(), QStringLiteral("Image")).toByteArray());
    m_photo->setPixmap(photo.isNull()
                           ? QPixmap()
                           : QPixmap::fromImage(photo).scaled(m_photo->size(), Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation));
    const QString number = currentNumber();
    // Each tab's grid is reloaded for the current reader number, using the tab at the same index.
    for (qsizetype i = 0; i < m_loanGrids.size(); ++i) {
        if (!m_loanGrids[i]->load(loanSource(m_loanTabs[i], number)))
            m_loanGrids[i]->model()->clear(); // a library without that table shows nothing
    }
}

// Created once, parented to this window and reused, so its state carries over between sessions
// until startNew or startEdit resets it.
ReaderEditor* ReaderWindow::editor() {
    if (!m_editor)
        m_editor = new ReaderEditor(m_context, this);
    return m_editor;
}

// Reloads first so that a new or renumbered reader is present before it is reselected; an empty
// number only reloads.
void ReaderWindow::afterEditor(const QString& number) {
    grid()->reload();
    if (!number.isEmpty())
        selectNumber(number);
}

void ReaderWindow::addReader() {
    ReaderEditor* e = editor();
    // The editor is reset for a new record before it is shown; the list is reloaded however the
    // dialog ends.
    e->startNew();
    e->exec();
    afterEditor(e->savedNumber());
}

void ReaderWindow::editReader() {
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    ReaderEditor* e = editor();
    // A false return means the reader is no longer found. The list is reloaded so the missing row
    // disappears.
    if (!e->startEdit(number)) {
        showNotice(this, QStringLiteral("没有找到该读者，请重新输入读者编号！"));
        grid()->reload();
        return;
    }
    e->exec();
    // An accepted edit may have changed the number, so the saved number is reselected; a cancelled
    // one returns to the original.
    afterEditor(e->result() == QDialog::Accepted ? e->savedNumber() : number);
}

bool ReaderWindow::deleteCurrent() {
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return false;
    const QString number = currentNumber();
    const QString name =
        grid()->model()->fieldValue(current.row(), QStringLiteral("读者姓名")).toString();
    const bool deleted =
        guardedValue(this, [&] {
            // A reader with open loans is refused before the confirmation is shown.
            const QString refusal = openLoansRefusal(db(), number);
            if (!refusal.isEmpty()) {
                showNotice(this, refusal);
                return false;
            }
            if (!askYesNo(this, QStringLiteral("是否确定删除读者：《%1》？").arg(name)))
                return false;
            const Outcome o = deleteReader(db(), number);
            if (!o.ok)
                showNotice(this, o.message);
            return o.ok;
        }).value_or(false);
    if (!deleted)
        return false;
    // The list is reloaded only after a real delete; refusals and cancels leave the list as it is.
    grid()->reload();
    return true;
}

bool ReaderWindow::deleteMarkedReaders() {
    if (grid()->model()->rowCount() == 0)
        return false;
    // Both confirmations must be answered yes; the first carries the '提示' title.
    if (!askYesNo(this, marking::kConfirmFirst, QStringLiteral("提示")) ||
        !askYesNo(this, marking::kConfirmSecond))
        return false;
    const std::optional<Outcome> deleted =
        guardedValue(this, [&] { return cangshu::deleteMarkedReaders(db()); });
    if (!deleted)
        return false;
    const Outcome& o = *deleted;
    if (!o.ok) {
        showNotice(this, o.message);
        return false;
    }
    // After a successful delete the full list is shown again, dropping any type or search filter.
    showAll();
    return true;
}

bool ReaderWindow::listType(const QString& typeName) {
    // Lists readers whose type column equals the name, passed as a bound parameter.
    return listWhere(QStringLiteral("[读者类型]=?"), {typeName});
}

bool ReaderWindow::listExpired() {
    // The expiry condition is built against the database's own notion of today.
    const SqlWithParams c = expiredReadersCondition(db().today());
    return listWhere(c.sql, c.params);
}

bool ReaderWindow::readCardSearch() {
    // Without a card context the reader function gets nullptr, and its outcome decides what
    // happens next.
    const IcCardRead r = readIcCard(m_context.cards ? m_context.cards->ic.get() : nullptr);
    if (!r.outcome.ok) {
        showError(this, r.outcome.message);
        return false;
    }
    // The card text replaces the search box contents, and the search runs with the current search
    // field.
    searchBar()->textBox()->setText(r.text);
    return search();
}

void ReaderWindow::refreshPinyin() {
    if (!askYesNo(this, QStringLiteral("是否确定执行【批量获取读者姓名拼音简码】？"),
                  QStringLiteral("提示")))
        return;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行操作..."));
    try {
        // The callback receives the total with each step, so the range is set again on every call.
        refreshReaderPinyin(db(), [&](int position, int count, const QString&) {
            progress.setRange(count);
            progress.setValue(position);
            progress.setLabel(QStringLiteral("系统正在执行操作... %1").arg(position));
        });
    } catch (const DatabaseError& e) {
        // The progress window is closed before the error is shown; the list is not reloaded after
        // a failure.
        progress.finish();
        showError(this, e.message());
        return;
    }
    progress.finish();
    grid()->reload();
}

QList<QVariantMap> ReaderWindow::listedRows() {
    // Whatever rows the list holds now, with the current filter or search applied, not the whole
    // table.
    return grid()->model()->listedRows();
}

void ReaderWindow::printCards(const QString& templateName) {
    guarded(this, [&] {
        // Prints the listed rows through the named template from the report folder; failures are
        // caught by the guard.
        report::ReportPreviewWindow::showTemplate(this, m_context.home.reportFolder(), templateName,
                                                  listedRows());
    });
}

void ReaderWindow::designCards(const QString& templateName) {
    guarded(this, [&] {
        // Opens the designer with the listed rows as sample data for the named template.
        report::ReportDesigner::design(this, m_context.home.reportFolder(), templateName,
                                       listedRows());
    });
}

void ReaderWindow::showBookLoans(bool returned) {
    const QString number = currentNumber();
    // Does nothing without a current reader; otherwise it opens the book loan query filtered by
    // the reader number under the key 'reader'.
    if (!number.isEmpty())
        openWindow(loanQueryKey(returned), QVariantMap{{QStringLiteral("reader"), number}}, this);
}

void ReaderWindow::showPhoto() {
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return;
    const QImage photo = photoImage(
        grid()->model()->fieldValue(current.row(), QStringLiteral("Image")).toByteArray());
    // Silently does nothing when the reader has no photo or it cannot be decoded.
    if (photo.isNull())
        return;
    // A modal dialog showing the image at its full size, unlike the scaled copy in the detail
    // panel.
    QDialog viewer(this);
    viewer.setWindowTitle(QStringLiteral("查看照片"));
    auto* label = new QLabel(&viewer);
    label->setPixmap(QPixmap::fromImage(photo));
    auto* layout = new QVBoxLayout(&viewer);
    layout->addWidget(label);
    viewer.exec();
}

ReaderEditor* newReaderEditor(const ReadersUiContext& context, QWidget* parent) {
    // The caller receives an editor parented to parent, separate from the one a ReaderWindow
    // keeps.
    return new ReaderEditor(context, parent);
}

} // namespace cangshu
