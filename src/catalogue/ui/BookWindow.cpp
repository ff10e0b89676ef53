#include "BookWindow.h"

#include "ItemDetailPanel.h"
#include "SpineLabelRangeDialog.h"
#include "catalogue/ItemRows.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/EnlargedPicture.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"
#include "widgets/WindowOpener.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// Label templates: the print and the design menu items share them.
struct LabelTemplate {
    const char16_t* name;
    const char16_t* print;
    const char16_t* design;
};
const LabelTemplate kLabels[] = {
    {u"bookCode", u"打印书籍条形码", u"设计书籍条形码"},
    {u"suoshuhao", u"打印书标--方案1--分类号/种次号", u"设计书标--方案1--分类号/种次号"},
    {u"fenlei_bianhao", u"打印书标--方案2--分类号/种次号/书籍编号_A",
     u"设计书标--方案2--分类号/种次号/书籍编号_A"},
    {u"fenlei_bianhao_b", u"打印书标--方案2--分类号/种次号/书籍编号_B",
     u"设计书标--方案2--分类号/种次号/书籍编号_B"},
    {u"fenlei_name", u"打印书标--方案3--分类号/种次号/书籍名称",
     u"设计书标--方案3--分类号/种次号/书籍名称"},
    {u"fenlei_zdy", u"自定义书标方案", u"设计自定义书标方案"},
};

} // namespace

QList<GridColumn> BookWindow::editionColumns() {
    return {ListColumn::of(u"书籍开本"_s, 60), ListColumn::of(u"所属语种"_s, 60),
            ListColumn::of(u"配送物品"_s, 60), ListColumn::of(u"书籍版次"_s, 60),
            ListColumn::of(u"所属丛书"_s, 90), ListColumn::of(u"印刷版面"_s, 60)};
}

CatalogueWindowSpec BookWindow::declaration(BookWindow* self) {
    CatalogueWindowSpec s;
    s.title = QStringLiteral("书籍资料管理");
    s.kind = &ItemKind::books();
    s.allClassesText = QStringLiteral("全部图书");
    s.rowNumbers = true;
    s.columns = {
        ListColumn::of(u"选中"_s, 40),
        ListColumn::of(u"在馆状态"_s, 60),
        ListColumn::of(u"书籍编号"_s, 90, FooterKind::Label),
        ListColumn::of(u"书籍名称"_s, 180, FooterKind::Count),
        ListColumn::of(u"当前本数"_s, 60, FooterKind::None, u"卷册号"_s),
        ListColumn::of(u"标准ISBN"_s, 110),
        ListColumn::of(u"作者信息"_s, 110),
        ListColumn::of(u"中图分类"_s, 70, FooterKind::None, u"分类号"_s),
        ListColumn::of(u"分类名称"_s, 90),
        ListColumn::of(u"种次号"_s, 50),
        ListColumn::of(u"索书号"_s, 80),
        ListColumn::of(u"书籍价格"_s, 80, FooterKind::Sum).looking(ColumnLook::Money),
        ListColumn::of(u"藏书总量"_s, 60, FooterKind::Sum),
        ListColumn::of(u"馆内剩余"_s, 60, FooterKind::Sum),
        ListColumn::of(u"出版社名"_s, 120),
        ListColumn::of(u"出版地点"_s, 60),
        ListColumn::of(u"出版日期"_s, 70),
        ListColumn::of(u"书籍页码"_s, 60),
        ListColumn::of(u"密级"_s, 50),
        ListColumn::of(u"馆藏地"_s, 70),
        ListColumn::of(u"存放位置"_s, 70),
    };
    s.columns << editionColumns();
    s.columns << QList<GridColumn>{
        ListColumn::of(u"借出次数"_s, 60),
        ListColumn::of(u"入库时间"_s, 80),
        ListColumn::of(u"备注信息"_s, 100),
        ListColumn::of(u"内容简介"_s, 100).hidden(),
    };
    s.searchFields = {{QStringLiteral("按书籍编号"), QStringLiteral("书籍编号")},
                      {QStringLiteral("按书名拼音"), QStringLiteral("拼音")},
                      {QStringLiteral("按书籍名称"), QStringLiteral("书籍名称")},
                      {QStringLiteral("按ISBN"), QStringLiteral("标准ISBN")}};
    s.defaultSearchField = 3;
    s.reducedColumns = QStringLiteral(
        "[书籍编号],[书籍名称],[标准ISBN],[作者信息],[书籍价格],[中图分类],[当前本数],[分类名称],"
        "[出版社名],[出版地点],[出版日期],[书籍页码],[藏书总量],[馆内剩余],[存放位置],[书籍开本],"
        "[所属语种],[配送物品],[书籍版次],[所属丛书],[印刷版面],[入库时间],[备注信息],[在馆状态],"
        "[书籍流水],[借出次数],[内容简介],[图片],[密级],[索书号],[种次号],[拼音],[选中],[馆藏地],["
        "ID]");
    s.reportTitle = QStringLiteral("书籍资料报表");
    s.addCaption = QStringLiteral("添加新书");
    s.changeCaption = QStringLiteral("修改资料");
    s.deleteCaption = QStringLiteral("删除书籍");
    s.counters = {u"总行数："_s,   u"馆藏总量："_s, u"借出数量："_s,
                  u"剩余数量："_s, u"书籍种类:"_s,  u"图书总价："_s};
    s.outQuestion = u"此书已经被借出！是否继续删除？"_s;
    s.deleteQuestion = u"是否确定继续删除图书：《%1》？"_s;
    s.markingEntries = {{u"【批量获取书籍名称拼音简码】"_s, [self] { self->repairPinyin(); }},
                        {u"【批量修改ISBN为标准13位】"_s, [self] { self->repairIsbns(); }}};
    QList<ListMenuEntry> print, design;
    for (const LabelTemplate& t : kLabels) {
        const QString name = QString::fromUtf16(t.name);
        print.append({QString::fromUtf16(t.print), [self, name] { self->printLabels(name); }});
        design.append({QString::fromUtf16(t.design), [self, name] { self->designLabels(name); }});
    }
    s.labelCommands = {ListCommand::dropDown(u"打印条码"_s, print),
                       ListCommand::dropDown(u"条码设计"_s, design)};
    s.gridMenu = {{u"查看图片"_s, [self] { self->showCoverEnlarged(); }},
                  {u"查询借阅者"_s, [self] { self->showBorrowers(); }},
                  {u"查询历史借阅记录"_s, [self] { self->showReturns(); }},
                  {u"统计汇总"_s, [self] { self->showSummary(); }}};
    s.footerLabel = u"本页合计"_s;
    const auto columns = [](std::initializer_list<const char16_t*> fields) {
        QList<GridColumn> c;
        for (const char16_t* f : fields)
            c << ListColumn::of(QString::fromUtf16(f), 90);
        return c;
    };
    s.borrowerColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"应还日期", u"书籍价格",
                 u"作者信息", u"分类名称", u"出版社名", u"出版日期", u"书籍页码", u"操作员"});
    s.returnColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"书籍编号", u"书籍名称", u"中图分类",
                 u"借阅日期", u"归还日期", u"书籍价格", u"作者信息", u"分类名称", u"出版社名",
                 u"出版日期", u"书籍页码", u"超期天数", u"罚款金额", u"操作员"});
    return s;
}

BookWindow::BookWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, declaration(this), parent) {}

DataGrid* BookWindow::borrowers() const {
    return detailPanel()->borrowers();
}

DataGrid* BookWindow::history() const {
    return detailPanel()->history();
}

QLabel* BookWindow::cover() const {
    return detailPanel()->cover();
}

void BookWindow::showEvent(QShowEvent* event) {
    m_session =
        std::make_unique<BookEditSession>(db(), settings().oneToOne, settings().kindCondition);
    delete m_editor;
    m_editor = nullptr;
    m_editorSettings.kindCondition = settings().kindCondition;
    CatalogueWindow::showEvent(event);
}

BookEditor* BookWindow::editor() {
    if (!m_session)
        m_session =
            std::make_unique<BookEditSession>(db(), settings().oneToOne, settings().kindCondition);
    if (!m_editor) {
        m_editor = new BookEditor(db(), home(), *m_session, m_editorSettings, this);
    }
    return m_editor;
}

void BookWindow::addRecord() {
    BookEditor* e = editor();
    addThrough(*e, *m_session);
}

void BookWindow::changeRecord() {
    BookEditor* e = editor();
    changeThrough(*e, *m_session);
}

bool BookWindow::showHistoryOf(HistoryKind kind, const QString& bookNumber) {
    const QString key = kind == HistoryKind::BookReturns ? QStringLiteral("BookReturnFind")
                                                         : QStringLiteral("BookLendFind");
    openWindow(key, QVariantMap{{QStringLiteral("item"), bookNumber}}, this);
    return true;
}

std::optional<QVariantMap> BookWindow::currentBook(const QString& columns) {
    const qint64 id = currentId();
    if (id == 0)
        return std::nullopt;
    return guardedValue(this, [&] { return itemRow(db(), *catalogueSpec().kind, id, columns); })
        .value_or(std::nullopt);
}

bool BookWindow::showBorrowers() {
    const auto book = currentBook(QStringLiteral("[书籍编号],[在馆状态],[藏书总量],[馆内剩余]"));
    if (!book)
        return false;
    // With several copies to a row, 在馆状态 stays "在馆" while copies are out: the shelf
    // count tells, as for the deletion.
    if (!isBookOut(*book, settings().oneToOne)) {
        showNotice(this, QStringLiteral("此书正在馆内！"));
        return false;
    }
    return showHistoryOf(HistoryKind::BookLoans,
                         book->value(QStringLiteral("书籍编号")).toString());
}

bool BookWindow::showReturns() {
    const auto book = currentBook(QStringLiteral("[书籍编号]"));
    return book && showHistoryOf(HistoryKind::BookReturns,
                                 book->value(QStringLiteral("书籍编号")).toString());
}

bool BookWindow::showSummary() {
    // The statistics window wraps the condition before it adds its own tests.
    return openWindow(QStringLiteral("BookSummary"),
                      QVariantMap{{QStringLiteral("predicate"), condition().predicate},
                                  {QStringLiteral("params"), condition().params}},
                      this);
}

void BookWindow::showCoverEnlarged() {
    const qint64 id = currentId();
    const QPixmap pixmap = id == 0 ? QPixmap() : detailPanel()->coverOf(id);
    if (!pixmap.isNull())
        showEnlargedPicture(pixmap, this);
}

bool BookWindow::repairPinyin(bool ask) {
    return runRepair(ask ? QStringLiteral("是否确定执行【批量获取书籍名称拼音简码】？") : QString(),
                     cangshu::repairPinyin);
}

bool BookWindow::repairIsbns(bool ask) {
    return runRepair(
        ask ? QStringLiteral("是否确定执行【批量修改ISBN为13位】？") : QString(),
        [](Database& db, ProgressSink& progress) { return cangshu::repairIsbns(db, progress); });
}

void BookWindow::printLabels(const QString& templateName) {
    report::SpineLabelRangeDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !dialog.isConfirmed())
        return;
    QList<QVariantMap> rows;
    if (!guarded(this, [&] {
            if (dialog.useRange()) {
                // The window lists the range it prints.
                list({QStringLiteral("[书籍编号] between ? and ?"), {dialog.from(), dialog.to()}});
                rows = dialog.rangeRows(db());
            } else {
                rows = pageRows();
            }
        }))
        return;
    report::ReportPreviewWindow::showTemplate(this, home().reportFolder(), templateName, rows);
}

} // namespace cangshu
