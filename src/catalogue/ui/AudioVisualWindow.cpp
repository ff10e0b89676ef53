/*
 * Builds the audio-visual list window. A declaration handed to ListWindow sets the table, columns,
 * searches and commands, and the constructor adds a left panel with the current item's picture
 * above the class tree. Clicking a class lists its items, and a new current row or a reloaded grid
 * refreshes the picture. Adding and changing go through one RecordEditSession and one
 * RecordEditor; both are created on first use and discarded when the 一对一 setting changes, so they
 * are rebuilt with the new setting. A single deletion checks for open loans before asking, and a
 * marked deletion is checked in beforeDeleteMarked.
 */
#include "AudioVisualWindow.h"

#include "AudioVisualForm.h"
#include "CatalogueWindow.h"
#include "ClassTreeWidget.h"
#include "catalogue/AudioVisualRecords.h"
#include "catalogue/BookList.h"
#include "catalogue/ClassTree.h"
#include "catalogue/Withdrawal.h"
#include "report/PrintJob.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// Every table, key, number, title, picture and class lookup in this window comes from this one
// ItemKind.
const ItemKind& kind() {
    return ItemKind::audioVisual();
}

const QString kStatus = u"在馆状态"_s;
// The same template name serves both label printing and label design.
const QString kLabelTemplate = u"yxCode"_s;

// The status column is hidden rather than left out, so the list has the same 24 entries in both
// settings. The footers count 名称, sum 价格 as money and sum both quantity columns.
QList<GridColumn> columns(bool oneToOne) {
    ListColumn status = ListColumn::of(kStatus, 60);
    return {
        ListColumn::of(u"选中"_s, 40),
        oneToOne ? status : status.hidden(),
        ListColumn::of(u"编号"_s, 90, FooterKind::Label),
        ListColumn::of(u"名称"_s, 180, FooterKind::Count),
        ListColumn::of(u"ISBN"_s, 110),
        ListColumn::of(u"密级"_s, 50),
        ListColumn::of(u"主演"_s, 90),
        ListColumn::of(u"导演"_s, 90),
        ListColumn::of(u"价格"_s, 80, FooterKind::Sum).looking(ColumnLook::Money),
        ListColumn::of(u"分类号"_s, 70),
        ListColumn::of(u"分类名称"_s, 90),
        ListColumn::of(u"商品类型"_s, 70),
        ListColumn::of(u"总数量"_s, 60, FooterKind::Sum),
        ListColumn::of(u"剩余数量"_s, 60, FooterKind::Sum),
        ListColumn::of(u"出版社名"_s, 120),
        ListColumn::of(u"出版地点"_s, 60),
        ListColumn::of(u"出版日期"_s, 70),
        ListColumn::of(u"存放位置"_s, 70),
        ListColumn::of(u"所属语种"_s, 60),
        ListColumn::of(u"配送物品"_s, 60),
        ListColumn::of(u"区域类型"_s, 60),
        ListColumn::of(u"印刷版面"_s, 60),
        ListColumn::of(u"入库时间"_s, 80),
        ListColumn::of(u"备注信息"_s, 100),
    };
}

} // namespace

// setMode shows or hides the buttons with these captions; a caption with no matching button is
// skipped.
QStringList AudioVisualWindow::editingCommands() {
    return {u"添加资料"_s, u"修改资料"_s, u"删除资料"_s, u"删除选中"_s, u"选中操作"_s};
}

// This is static because it runs in the base-class initialiser before the window exists. The
// command lambdas capture self but use it only when a command fires, by which time the window is
// fully built.
ListWindowSpec AudioVisualWindow::declaration(AudioVisualWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = u"音像制品管理"_s;
    s.table = kind().itemTable;
    s.keyColumn = kind().keyColumn;
    s.orderBy = u"[编号]"_s;
    // The list starts with the 一对一 columns to match the default m_oneToOne of true; setOneToOne
    // replaces them.
    s.columns = columns(true);
    s.markNumberColumn = kind().numberColumn;
    s.markingButton = true;
    s.reportTitle = u"音像资料报表"_s;
    s.searchShape = SearchShape::PerField;
    s.searchBoxes = {{u"编号："_s, u"number"_s, u"编号"_s, false},
                     {u"名称："_s, u"title"_s, u"名称"_s, true, 180}};
    s.fieldConditions = FieldConditions{
        u"音像制品、电子出版物、物品查询"_s,
        {u"编号"_s, u"名称"_s, u"ISBN"_s, u"密级"_s, u"主演"_s, u"导演"_s, u"商品类型"_s,
         u"分类号"_s, u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"存放位置"_s,
         u"所属语种"_s, u"区域类型"_s, u"配送物品"_s, u"印刷版面"_s},
        {u"总数量"_s, u"剩余数量"_s},
        {u"入库时间"_s}};
    s.rowPainter = outOfShelfRows(kind());
    s.commandsOnTop = true;
    s.compactCommands = true;
    s.searchOverGridOnly = true;
    s.relistOnShow = true;
    s.freshSearchOnShow = true;
    s.editCells = false;
    // The 隐藏类型树 caption must match the one the constructor looks up for m_treeButton, whose text
    // toggleClassTree then switches.
    s.commands = {ListCommand::own(u"隐藏类型树"_s, [self] { self->toggleClassTree(); }),
                  ListCommand::own(u"添加资料"_s, [self] { self->addRecord(); }),
                  ListCommand::own(u"修改资料"_s, [self] { self->changeRecord(); }),
                  ListCommand::own(u"删除资料"_s, [self] { self->deleteCurrent(); }),
                  ListCommand::standard(K::DeleteMarked),
                  ListCommand::standard(K::Marking),
                  ListCommand::standard(K::AdvancedQuery),
                  ListCommand::standard(K::ShowAll),
                  ListCommand::standard(K::ChooseColumns, u"选择输出列"_s),
                  ListCommand::own(u"打印条码"_s, [self] { self->printLabels(); }),
                  ListCommand::own(u"条码设计"_s, [self] { self->designLabels(); }),
                  ListCommand::standard(K::Print),
                  ListCommand::standard(K::Export),
                  ListCommand::standard(K::Stretch),
                  ListCommand::standard(K::Quit, u"退出操作"_s)};
    return s;
}

AudioVisualWindow::AudioVisualWindow(Database& db, const Home& home, QWidget* parent)
    : ListWindow(db, home, declaration(this), ListMode::Management, parent),
      m_tree(new ClassTreeWidget(this)), m_picture(new QLabel(this)),
      m_treePanel(new QWidget(this)) {
    m_picture->setObjectName(u"picture"_s);
    m_picture->setFixedSize(180, 150);
    m_picture->setAlignment(Qt::AlignCenter);
    // The picture stays hidden until showCurrentPicture finds a file name for the current row.
    m_picture->hide();
    auto* left = new QVBoxLayout(m_treePanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_picture, 0, Qt::AlignHCenter);
    left->addWidget(m_tree, 1);
    m_tree->setMinimumWidth(180);
    addPanel(m_treePanel, true);
    m_treeButton = button(u"隐藏类型树"_s);
    body()->setSizes({220, 900});
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { classClicked(item); });
    // A double-click edits only in management mode; in query mode it does nothing.
    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_management)
            changeRecord();
    });
    // The selection model is renewed with every list.
    connect(grid(), &DataGrid::loaded, this, [this] {
        // UniqueConnection keeps a reload on an unchanged selection model from connecting the slot
        // twice. The picture is refreshed at once because the new list may start on a different
        // row.
        connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &AudioVisualWindow::showCurrentPicture, Qt::UniqueConnection);
        showCurrentPicture();
    });
    resize(1200, 700);
}

void AudioVisualWindow::setMode(ListMode mode) {
    // Only the flag and the buttons change here; addRecord, changeRecord and deleteCurrent check
    // m_management themselves, so they also refuse when called directly.
    m_management = mode == ListMode::Management;
    for (const QString& caption : editingCommands())
        if (QPushButton* b = button(caption))
            b->setVisible(m_management);
}

void AudioVisualWindow::setOneToOne(bool oneToOne) {
    // An unchanged value returns early and keeps the editor and session. A change swaps the
    // columns and discards both, since the session was built with the old flag; the next editor()
    // or session() call rebuilds them.
    if (oneToOne == m_oneToOne)
        return;
    m_oneToOne = oneToOne;
    grid()->setColumns(columns(oneToOne));
    m_session.reset();
    delete m_editor;
    m_editor = nullptr;
}

RecordEditSession& AudioVisualWindow::session() {
    // The session is built with the 一对一 flag and kind condition as they are now; a later
    // setKindCondition does not reach a session that already exists.
    if (!m_session)
        m_session = std::make_unique<RecordEditSession>(db(), kind(), audioVisualRules(),
                                                        m_oneToOne, m_kindCondition);
    return *m_session;
}

RecordEditor* AudioVisualWindow::editor() {
    if (!m_editor)
        m_editor = new RecordEditor(db(), home(), session(), audioVisualForm(), {}, this);
    return m_editor;
}

void AudioVisualWindow::showEvent(QShowEvent* event) {
    try {
        // The class tree is reloaded on every show. A database error is reported, but the list is
        // still shown.
        m_tree->setClasses(loadClassTreeForDisplay(db(), home(), kind().classScheme));
    } catch (const DatabaseError& e) {
        showError(this, e.message());
    }
    ListWindow::showEvent(event);
}

void AudioVisualWindow::toggleClassTree() {
    // The panel's current visibility decides the new state; the button text only follows it.
    const bool shown = !m_treePanel->isVisible();
    m_treePanel->setVisible(shown);
    m_treeButton->setText(shown ? u"隐藏类型树"_s : u"显示类型树"_s);
}

bool AudioVisualWindow::classClicked(QTreeWidgetItem* item) {
    if (!item)
        return false;
    // The node's text is split and its number gives the class condition; the result is whatever
    // listWhere returns, or false for a null item.
    const ListCondition c = classCondition(db(), kind(), splitNodeText(item->text(0)).number);
    return listWhere(c.predicate, c.params);
}

// The row the operator is on; the first row before the operator picks one.
int AudioVisualWindow::currentRow() const {
    const QModelIndex current = grid()->view()->currentIndex();
    if (current.isValid())
        return current.row();
    // An empty list gives -1, which currentId turns into 0 and showCurrentPicture into no picture.
    return grid()->model()->rowCount() > 0 ? 0 : -1;
}

qint64 AudioVisualWindow::currentId() const {
    const int row = currentRow();
    // An id of 0 means no current item, and changeRecord and deleteCurrent then do nothing.
    return row < 0 ? 0 : grid()->model()->fieldValue(row, kind().keyColumn).toLongLong();
}

// The picture of the current item from the picture folder; the placeholder "no.jpg" when its
// file cannot be read, nothing when it names none.
void AudioVisualWindow::showCurrentPicture() {
    const int row = currentRow();
    const QString name =
        row < 0 ? QString() : grid()->model()->fieldValue(row, kind().pictureFileColumn).toString();
    if (name.isEmpty()) {
        m_picture->clear();
        m_picture->hide();
        return;
    }
    const QDir folder(home().path(kind().pictureFolder));
    // Only the file-name part of the stored name is used, so a stored "x/a.jpg" is looked for as
    // "a.jpg" in the picture folder.
    QPixmap pixmap(folder.filePath(QFileInfo(name).fileName()));
    // no.jpg is tried when the named file cannot be loaded; if that fails as well, an empty pixmap
    // is set and the label is still shown.
    if (pixmap.isNull())
        pixmap.load(folder.filePath(u"no.jpg"_s));
    // The pixmap is scaled to the label's fixed 180×150 size, keeping its aspect ratio.
    m_picture->setPixmap(pixmap.isNull() ? QPixmap()
                                         : pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    m_picture->show();
}

void AudioVisualWindow::openEditor(const QString& title) {
    RecordEditor* e = editor();
    e->setWindowTitle(title);
    // The picture is hidden while the modal editor runs, and the grid is reloaded afterwards so
    // saved rows appear in the list.
    m_picture->hide();
    e->exec();
    grid()->reload();
}

void AudioVisualWindow::addRecord() {
    if (!m_management)
        return;
    // The editor is created first, on this session, so it exists before the session begins the
    // insert.
    editor();
    session().beginInsert();
    openEditor(audioVisualForm().addTitle);
}

void AudioVisualWindow::changeRecord() {
    const qint64 id = currentId();
    if (!m_management || id == 0)
        return;
    editor();
    try {
        // A false result from beginEdit opens nothing, and a database error is shown instead of
        // the editor.
        if (!session().beginEdit(id))
            return;
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return;
    }
    openEditor(audioVisualForm().changeTitle);
}

bool AudioVisualWindow::deleteCurrent() {
    const qint64 id = currentId();
    if (!m_management || id == 0)
        return false;
    // A lent item is refused at once, naming its reader, before any question.
    std::optional<QString> refusal;
    try {
        refusal = openLoanRefusal(db(), kind(), id);
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
    if (refusal) {
        showNotice(this, *refusal);
        return false;
    }
    // The title is read from the current row only for the confirmation question.
    const QString title = grid()->model()->fieldValue(currentRow(), kind().titleColumn).toString();
    if (!askYesNo(this, u"是否确定删除：《%1》？"_s.arg(title), u"确认"_s))
        return false;
    WithdrawalResult r;
    try {
        // deleteItems checks open loans again inside its own transaction, so a loan opened after
        // the first check still refuses the deletion.
        r = deleteItems(db(), kind(), {id});
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
    if (!r.outcome.ok) {
        showNotice(this, r.outcome.message);
        return false;
    }
    // The return value reports whether the reload succeeded.
    return grid()->reload();
}

void AudioVisualWindow::beforeDeleteMarked(Database& db) {
    // The refusal is raised as a DatabaseError from inside the caller's deletion, carrying the
    // text for the first marked item with open loans.
    if (const auto refusal = markedOnLoanRefusal(db, kind()))
        throw DatabaseError(*refusal, {});
}

QList<QVariantMap> AudioVisualWindow::listedRows() {
    // The grid's current SQL and parameters are run again, so labels cover every listed row, not
    // only the marked ones.
    QSqlQuery q = db().run(grid()->model()->currentSql(), grid()->model()->source().params);
    return report::rowsOf(q);
}

void AudioVisualWindow::printLabels() {
    try {
        // Database errors while fetching the rows are shown, and no preview opens.
        report::ReportPreviewWindow::showTemplate(this, home().reportFolder(), kLabelTemplate,
                                                  listedRows());
    } catch (const DatabaseError& e) {
        showError(this, e.message());
    }
}

void AudioVisualWindow::designLabels() {
    try {
        report::ReportDesigner::design(this, home().reportFolder(), kLabelTemplate, listedRows());
    } catch (const DatabaseError& e) {
        showError(this, e.message());
    }
}

} // namespace cangshu
