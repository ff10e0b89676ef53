/*
 * Fits the catalogue window to periodicals. extras() wires the pinyin repair, the "期刊目录" command
 * and the grid menu. makeSession() and makeEditor() give the base a periodical session and editor,
 * and session() and editor() cast the base's objects back to those types. The contents actions
 * build a PeriodicalContentsWindow on the stack and either show it modally or hand it to
 * contentsOpened.
 */
#include "PeriodicalWindow.h"

#include "PeriodicalContentsWindow.h"
#include "catalogue/ItemRows.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

namespace cangshu {

using namespace Qt::StringLiterals;

CatalogueExtras PeriodicalWindow::extras(PeriodicalWindow* self) {
    CatalogueExtras e;
    // extras() runs before the base is constructed, so the lambdas only keep self for later.
    e.markingEntries = {{u"【批量获取期刊名称拼音简码】"_s, [self] { self->repairPinyin(); }}};
    e.extraCommands = {ListCommand::own(u"期刊目录"_s, [self] { self->showAllContents(); })};
    e.gridMenu = {{u"添加目录"_s, [self] { self->addContents(); }},
                  {u"目录管理"_s, [self] { self->manageContents(); }}};
    return e;
}

PeriodicalWindow::PeriodicalWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, ItemKind::periodicals(), extras(this), parent) {}

std::unique_ptr<RecordEditSession> PeriodicalWindow::makeSession() {
    return std::make_unique<PeriodicalEditSession>(db(), settings().oneToOne,
                                                   settings().kindCondition);
}

RecordEditor* PeriodicalWindow::makeEditor(RecordEditSession& session) {
    // The cast assumes the session is a PeriodicalEditSession, as makeSession() creates.
    return new PeriodicalEditor(db(), home(), static_cast<PeriodicalEditSession&>(session),
                                editorSettings(), this);
}

PeriodicalEditSession& PeriodicalWindow::session() {
    return static_cast<PeriodicalEditSession&>(CatalogueWindow::session());
}

PeriodicalEditor* PeriodicalWindow::editor() {
    return static_cast<PeriodicalEditor*>(CatalogueWindow::editor());
}

bool PeriodicalWindow::repairPinyin(bool ask) {
    // An empty question string runs the repair without asking.
    return runRepair(ask ? u"是否确定执行【批量获取期刊名称拼音简码】？"_s : QString(),
                     [](Database& db, ProgressSink& progress) {
                         return repairTitlePinyin(db, progress, ItemKind::periodicals());
                     });
}

std::optional<std::pair<QString, QString>> PeriodicalWindow::currentIssue() {
    const qint64 id = currentId();
    if (id == 0)
        return std::nullopt;
    const QString title = kind().titleColumn;
    // An empty outer optional (the guarded call failed) and an empty row (no such item) both give
    // no issue.
    const auto r = guardedValue(
        this, [&] { return itemRow(db(), kind(), id, u"[%1],[期刊刊次]"_s.arg(title)); });
    if (!r || !*r)
        return std::nullopt;
    return std::pair{(*r)->value(title).toString(), (*r)->value(u"期刊刊次"_s).toString()};
}

void PeriodicalWindow::openContents(const std::function<void(PeriodicalContentsWindow&)>& prepare) {
    PeriodicalContentsWindow window(db(), home(), this);
    // prepare runs before the hook, so contentsOpened sees the window with its list already set.
    // The window is destroyed when this returns.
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
    // Here the hook runs before the list is set and before the editor opens. Without a hook, the
    // contents window itself is never shown, only its editor.
    if (contentsOpened)
        contentsOpened(window);
    window.listIssue(issue->first, issue->second);
    window.addArticleOf(issue->first, issue->second);
}

void PeriodicalWindow::manageContents() {
    const auto issue = currentIssue();
    if (!issue)
        return;
    // Capturing by reference works because prepare runs before openContents() returns.
    openContents([&](PeriodicalContentsWindow& w) { w.listIssue(issue->first, issue->second); });
}

} // namespace cangshu
