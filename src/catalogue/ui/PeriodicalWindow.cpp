#include "PeriodicalWindow.h"

#include "PeriodicalContentsWindow.h"
#include "catalogue/ItemRows.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

namespace cangshu {

using namespace Qt::StringLiterals;

CatalogueWindowSpec PeriodicalWindow::declaration(PeriodicalWindow* self) {
    CatalogueWindowSpec s;
    s.title = u"期刊资料管理"_s;
    s.kind = &ItemKind::periodicals();
    s.allClassesText = u"全部期刊"_s;
    s.rowNumbers = true;
    s.columns = {
        ListColumn::of(u"选中"_s, 40),
        ListColumn::of(u"在馆状态"_s, 60),
        ListColumn::of(u"期刊编号"_s, 90, FooterKind::Label),
        ListColumn::of(u"期刊名称"_s, 160, FooterKind::Count),
        ListColumn::of(u"标准ISSN"_s, 90),
        ListColumn::of(u"主编信息"_s, 90),
        ListColumn::of(u"期刊价格"_s, 80, FooterKind::Sum).looking(ColumnLook::Money),
        ListColumn::of(u"中图分类"_s, 70),
        ListColumn::of(u"分类名称"_s, 90),
        ListColumn::of(u"馆藏总量"_s, 60, FooterKind::Sum),
        ListColumn::of(u"馆内剩余"_s, 60, FooterKind::Sum),
        ListColumn::of(u"期刊刊次"_s, 70),
        ListColumn::of(u"出版社名"_s, 120),
        ListColumn::of(u"出版地点"_s, 60),
        ListColumn::of(u"所属语种"_s, 60),
        ListColumn::of(u"配送物品"_s, 60),
        ListColumn::of(u"存放位置"_s, 70),
        ListColumn::of(u"期刊开本"_s, 60),
        ListColumn::of(u"期刊刊期"_s, 60),
        ListColumn::of(u"总刊次数"_s, 60),
        ListColumn::of(u"期刊页数"_s, 60),
        ListColumn::of(u"借出次数"_s, 60, FooterKind::Sum),
        ListColumn::of(u"入库时间"_s, 80),
        ListColumn::of(u"备注信息"_s, 100),
    };
    s.searchFields = {{u"按期刊编号"_s, u"期刊编号"_s},
                      {u"按期刊拼音"_s, u"拼音"_s},
                      {u"按期刊名称"_s, u"期刊名称"_s}};
    s.defaultSearchField = 0;
    s.reportTitle = u"期刊资料报表"_s;
    s.addCaption = u"添加期刊"_s;
    s.changeCaption = u"修改资料"_s;
    s.deleteCaption = u"删除期刊"_s;
    s.counters = {u"总行数："_s,  u"馆藏总量："_s, u"借出数量："_s, u"剩余数量："_s, {},
                  u"期刊总价："_s};
    // A periodical is deleted outright; its withdrawal is a desk of its own.
    s.withdrawOnDelete = false;
    s.outQuestion = u"此期刊已经被借出！是否继续删除？"_s;
    s.deleteQuestion = u"是否确定删除期刊：《%1》？"_s;
    s.countedBatchDelete = false;
    s.markingEntries = {{u"【批量获取期刊名称拼音简码】"_s, [self] { self->repairPinyin(); }}};
    s.labelCommands = {
        ListCommand::own(u"打印条码"_s, [self] { self->previewLabels(u"qikanCode"_s); }),
        ListCommand::own(u"条码设计"_s, [self] { self->designLabels(u"qikanCode"_s); })};
    s.extraCommands = {ListCommand::own(u"期刊目录"_s, [self] { self->showAllContents(); })};
    s.gridMenu = {{u"添加目录"_s, [self] { self->addContents(); }},
                  {u"目录管理"_s, [self] { self->manageContents(); }}};
    const auto columns = [](std::initializer_list<const char16_t*> fields) {
        QList<GridColumn> c;
        for (const char16_t* f : fields)
            c << ListColumn::of(QString::fromUtf16(f), 90);
        return c;
    };
    s.borrowerColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"应还日期", u"期刊价格",
                 u"主编信息", u"分类名称", u"出版社名", u"期刊刊次", u"期刊页数", u"操作员"});
    s.returnColumns = columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"归还日期",
                               u"期刊价格", u"主编信息", u"分类名称", u"出版社名", u"期刊刊次",
                               u"期刊页数", u"超期天数", u"罚款金额", u"操作员"});
    return s;
}

PeriodicalWindow::PeriodicalWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, declaration(this), parent) {}

void PeriodicalWindow::showEvent(QShowEvent* event) {
    // The copy mode may have changed since the last showing: a fresh session and editor.
    m_session = std::make_unique<PeriodicalEditSession>(db(), settings().oneToOne,
                                                        settings().kindCondition);
    delete m_editor;
    m_editor = nullptr;
    CatalogueWindow::showEvent(event);
}

PeriodicalEditSession& PeriodicalWindow::session() {
    if (!m_session)
        m_session = std::make_unique<PeriodicalEditSession>(db(), settings().oneToOne,
                                                            settings().kindCondition);
    return *m_session;
}

PeriodicalEditor* PeriodicalWindow::editor() {
    if (!m_editor)
        m_editor = new PeriodicalEditor(db(), home(), session(), m_editorSettings, this);
    return m_editor;
}

void PeriodicalWindow::addRecord() {
    PeriodicalEditor* e = editor();
    addThrough(*e, *m_session);
}

void PeriodicalWindow::changeRecord() {
    PeriodicalEditor* e = editor();
    changeThrough(*e, *m_session);
}

bool PeriodicalWindow::repairPinyin(bool ask) {
    return runRepair(ask ? u"是否确定执行【批量获取期刊名称拼音简码】？"_s : QString(),
                     [](Database& db, ProgressSink& progress) {
                         return repairTitlePinyin(db, progress, ItemKind::periodicals());
                     });
}

std::optional<std::pair<QString, QString>> PeriodicalWindow::currentIssue() {
    const qint64 id = currentId();
    if (id == 0)
        return std::nullopt;
    const auto r = guardedValue(this, [&] {
        return itemRow(db(), ItemKind::periodicals(), id, u"[期刊名称],[期刊刊次]"_s);
    });
    if (!r || !*r)
        return std::nullopt;
    return std::pair{(*r)->value(u"期刊名称"_s).toString(), (*r)->value(u"期刊刊次"_s).toString()};
}

void PeriodicalWindow::openContents(const std::function<void(PeriodicalContentsWindow&)>& prepare) {
    PeriodicalContentsWindow window(db(), home(), this);
    prepare(window);
    if (contentsOpened)
        contentsOpened(window);
    else
        window.exec();
}

void PeriodicalWindow::showAllContents() {
    openContents([](PeriodicalContentsWindow& w) { w.showAll(); });
}

// Only the contents editor is shown, over the issue's list.
void PeriodicalWindow::addContents() {
    const auto issue = currentIssue();
    if (!issue)
        return;
    PeriodicalContentsWindow window(db(), home(), this);
    if (contentsOpened)
        contentsOpened(window);
    window.listIssue(issue->first, issue->second);
    window.addArticleOf(issue->first, issue->second);
}

void PeriodicalWindow::manageContents() {
    const auto issue = currentIssue();
    if (!issue)
        return;
    openContents([&](PeriodicalContentsWindow& w) { w.listIssue(issue->first, issue->second); });
}

} // namespace cangshu
