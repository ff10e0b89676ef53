/*
 * Lists the articles of the contents table, sorted by periodical and issue, and sends the add,
 * change and delete commands to a modal ArticleEditor. The spec turns listOnShow off, so the
 * caller fills the list with listIssue() or showAll() before the window is shown. listIssue() also
 * keeps the periodical and issue, so that an add into a list that is still empty knows where the
 * article belongs. Every action works on currentId(). The grid is reloaded only after something
 * was stored or removed.
 */
#include "PeriodicalContentsWindow.h"

#include "ArticleEditor.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QAbstractItemView>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// self is the window still under construction; the command lambdas only keep the pointer and call
// it later, when a command is triggered.
ListWindowSpec contentsSpec(PeriodicalContentsWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = u"期刊目录管理"_s;
    s.table = contents::kTable;
    s.orderBy = u"[期刊名称],[期刊刊次]"_s;
    s.columns = {ListColumn::of(u"期刊名称"_s, 150, FooterKind::Label),
                 ListColumn::of(u"期刊刊次"_s, 80, FooterKind::Count),
                 ListColumn::of(u"标题"_s, 220),
                 ListColumn::of(u"关键词"_s, 120),
                 ListColumn::of(u"作者"_s, 90),
                 ListColumn::of(u"备注"_s, 160)};
    // Each pair is a search choice's caption and the column it searches; for example, "按刊次"
    // searches [期刊刊次].
    s.searchFields = {{u"按标题"_s, u"标题"_s},
                      {u"按关键词"_s, u"关键词"_s},
                      {u"按作者"_s, u"作者"_s},
                      {u"按刊次"_s, u"期刊刊次"_s}};
    s.reportTitle = u"期刊目录报表"_s;
    s.allExportFormats = false;
    s.editCells = false;
    s.selectRows = true;
    s.freshSearchOnShow = true;
    s.commands = {ListCommand::own(u"添加目录"_s, [self] { self->addArticle(); }),
                  ListCommand::own(u"修改资料"_s, [self] { self->changeArticle(); }),
                  ListCommand::own(u"删除目录"_s, [self] { self->deleteArticle(); }),
                  ListCommand::standard(K::AdvancedQuery),
                  ListCommand::standard(K::ShowAll),
                  ListCommand::standard(K::Print),
                  ListCommand::standard(K::Export),
                  ListCommand::standard(K::Stretch),
                  ListCommand::standard(K::Quit, u"退出操作"_s)};
    // The caller sets the list before the first showing.
    s.listOnShow = false;
    return s;
}

} // namespace

PeriodicalContentsWindow::PeriodicalContentsWindow(Database& db, const Home& home, QWidget* parent)
    : ListWindow(db, home, contentsSpec(this), ListMode::Management, parent) {
    // A double-click does the same as "修改资料", so it also does nothing on an empty list.
    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, [this] { changeArticle(); });
    resize(900, 560);
}

bool PeriodicalContentsWindow::listIssue(const QString& periodical, const QString& issue) {
    m_periodical = periodical;
    m_issue = issue;
    // The two values bind to the placeholders in order. The periodical and issue are kept even
    // when listWhere() returns false.
    return listWhere(u"[期刊名称]=? and [期刊刊次]=?"_s, {periodical, issue});
}

qint64 PeriodicalContentsWindow::currentId() const {
    const QModelIndex index = grid()->view()->currentIndex();
    // Without a current index the first row is used: with 3 rows and nothing current, row 0 is
    // used; with no rows the row is -1 and the result is 0. Callers treat 0 as "no article".
    const int row = index.isValid() ? index.row() : (grid()->model()->rowCount() > 0 ? 0 : -1);
    if (row < 0)
        return 0;
    return grid()->model()->fieldValue(row, u"ID"_s).toLongLong();
}

void PeriodicalContentsWindow::runEditor(ArticleEditor& editor) {
    // The hook lets a caller drive the editor instead of showing it modally.
    if (editorShown)
        editorShown(editor);
    else
        editor.exec();
    // A cancelled editor stores nothing, so the list and its position are left as they are.
    if (editor.storedCount() > 0)
        grid()->reload();
}

void PeriodicalContentsWindow::addArticle() {
    // A non-zero currentId() means the list has rows. Its row choice, the current index or else
    // row 0, is repeated here, so a new article joins the highlighted article's issue. After
    // showAll() that issue can differ from the one listIssue() kept.
    QString periodical = m_periodical, issue = m_issue;
    if (currentId() != 0) {
        const QModelIndex index = grid()->view()->currentIndex();
        const int row = index.isValid() ? index.row() : 0;
        periodical = grid()->model()->fieldValue(row, u"期刊名称"_s).toString();
        issue = grid()->model()->fieldValue(row, u"期刊刊次"_s).toString();
    }
    addArticleOf(periodical, issue);
}

void PeriodicalContentsWindow::addArticleOf(const QString& periodical, const QString& issue) {
    ArticleEditor editor(db(), this);
    editor.beginAdd(periodical, issue);
    runEditor(editor);
}

void PeriodicalContentsWindow::changeArticle() {
    const qint64 id = currentId();
    if (id == 0)
        return;
    ArticleEditor editor(db(), this);
    // An empty optional from the guarded call counts as false, so the editor is shown only when
    // beginChange() returned true.
    if (guardedValue(this, [&] { return editor.beginChange(id); }).value_or(false))
        runEditor(editor);
}

bool PeriodicalContentsWindow::deleteArticle() {
    const qint64 id = currentId();
    // The question is asked only when there is an article to delete.
    if (id == 0 || !askYesNo(this, u"是否确定删除当前目录？"_s, u"提示"_s))
        return false;
    // When the removal fails, the list is not reloaded and the result is false.
    if (!guarded(this, [&] { contents::remove(db(), id); }))
        return false;
    grid()->reload();
    return true;
}

} // namespace cangshu
