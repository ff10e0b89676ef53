/*
 * Shows one result list of a stocktake as a ListWindow. Its query, columns and titles come from
 * the StocktakeList it is given. declaration chooses the searched table, the quick-search fields,
 * the row colouring and any extra commands by list kind. The constructor opens the missing-items
 * list of an open stocktake in management mode and every other list in query mode. The acting
 * commands re-read the stocktake through current() before they write, and reload the grid
 * afterwards.
 */
#include "StocktakeResultWindow.h"

#include "ScanColours.h"
#include "stocktake/StocktakeSettle.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"
#include "widgets/WindowOpener.h"

namespace cangshu {

using namespace Qt::StringLiterals;

ListWindowSpec StocktakeResultWindow::declaration(const StocktakeInfo& stocktake,
                                                  const StocktakeList& list,
                                                  StocktakeResultWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = list.title + u" - "_s + stocktake.name;
    s.columns = list.columns;
    s.reportTitle = list.reportTitle;
    // The order terms are joined with commas, so for example {"a","b"} becomes "a,b".
    s.orderBy = list.query.order.join(u',');
    // The quick search's columns are checked against the table whose rows the list shows.
    const bool numbers =
        list.kind == StocktakeListKind::Unknown || list.kind == StocktakeListKind::Scans;
    s.table = numbers ? u"清点记录"_s : u"清点项目"_s;
    if (numbers)
        s.searchFields = {{u"按条码"_s, u"条码"_s}};
    else if (list.kind == StocktakeListKind::Summary)
        s.searchFields = {{u"按名称"_s, u"名称"_s}};
    else
        s.searchFields = {{u"按编号"_s, u"编号"_s}, {u"按名称"_s, u"名称"_s}};
    s.selectRows = true;
    s.editCells = false;
    // Only the scans list is coloured. A 结果 text that scanOutcomeOf does not recognise leaves its
    // row uncoloured.
    if (list.kind == StocktakeListKind::Scans)
        s.rowPainter = [](const GridModel& model, int row) -> std::optional<QColor> {
            if (const auto o = scanOutcomeOf(model.fieldValue(row, u"结果"_s).toString()))
                return scanColour(*o);
            return std::nullopt;
        };
    // These branches assign the kind-specific commands. The standard commands are then appended,
    // so every list ends with the same tail. The missing list of a closed stocktake gets only that
    // tail.
    if (list.kind == StocktakeListKind::Missing && !stocktake.isClosed())
        s.commands = {ListCommand::own(u"全部选中"_s, [self] { self->markMissing(true); }),
                      ListCommand::own(u"全部不选"_s, [self] { self->markMissing(false); }),
                      ListCommand::own(u"注销选中"_s, [self] { self->settleMarked(); })};
    if (list.kind == StocktakeListKind::Lent)
        s.commands = {ListCommand::own(u"归还"_s, [self] { self->returnCurrent(); })};
    s.commands << ListCommand::standard(K::ShowAll) << ListCommand::standard(K::ChooseColumns)
               << ListCommand::standard(K::Export) << ListCommand::standard(K::Print)
               << ListCommand::standard(K::Stretch) << ListCommand::standard(K::Quit);
    return s;
}

StocktakeResultWindow::StocktakeResultWindow(Database& db, const Home& home,
                                             const StocktakeInfo& stocktake, StocktakeList list,
                                             const QString& operatorName, QWidget* parent)
    : ListWindow(db, home, declaration(stocktake, list, this),
                 // The marks of the missing items are written as they are ticked.
                 list.kind == StocktakeListKind::Missing && !stocktake.isClosed()
                     ? ListMode::Management
                     : ListMode::Query,
                 parent),
      m_stocktake(stocktake), m_list(std::move(list)), m_operator(operatorName) {}

ListQuery StocktakeResultWindow::listQuery() const {
    return m_list.query;
}

// Falls back to the copy taken when the window opened if the stocktake can no longer be loaded.
StocktakeInfo StocktakeResultWindow::current() const {
    return loadStocktake(db(), m_stocktake.id).value_or(m_stocktake);
}

// The grid is reloaded even when the marking threw, so it shows whatever is now in the database.
void StocktakeResultWindow::markMissing(bool marked) {
    guarded(this, [&] { markAllMissing(db(), current(), marked); });
    grid()->reload();
}

// Runs in this order: reload the stocktake, read the marked rows from the database rather than
// from the grid, refuse when none are marked, confirm with their count, then settle. Any step that
// throws ends the method with false.
bool StocktakeResultWindow::settleMarked() {
    const std::optional<StocktakeInfo> s = guardedValue(this, [this] { return current(); });
    if (!s)
        return false;
    const std::optional<QList<qint64>> rows =
        guardedValue(this, [&] { return markedRows(db(), *s); });
    if (!rows)
        return false;
    if (rows->isEmpty()) {
        showNotice(this, stocktake::kNothingMarked);
        return false;
    }
    if (!askYesNo(this, u"是否确定注销选中的%1条未见馆藏？注销原因为“%2”。"_s.arg(rows->size())
                            .arg(stocktake::kSettleReason)))
        return false;
    // The progress window lives only inside the guarded call. If settleMissing throws, finish() is
    // skipped and the window is destroyed as the stack unwinds.
    const std::optional<SettleResult> done = guardedValue(this, [&] {
        ProgressWindow progress(this);
        progress.start(u"系统正在执行注销操作..."_s);
        SettleResult settled =
            settleMissing(db(), *s, *rows, stocktake::kSettleReason, m_operator, &progress);
        progress.finish();
        return settled;
    });
    // Reloaded before the outcome is checked, so the grid is refreshed after a refusal or an
    // exception as well as after success.
    grid()->reload();
    if (!done)
        return false;
    if (!done->ok) {
        showNotice(this, done->message);
        return false;
    }
    showSuccess(this, done->message);
    return true;
}

// Reads the kind from 类别代码 and the copy from 项目索引 in the current row, then opens that kind's
// "Return" window with itemId. An unknown kind and a window that fails to open get the same
// notice.
bool StocktakeResultWindow::returnCurrent() {
    const QModelIndex at = grid()->view()->currentIndex();
    if (!at.isValid()) {
        showNotice(this, u"请先选择要归还的馆藏！"_s);
        return false;
    }
    const GridModel* m = grid()->model();
    const ItemKind* kind = ItemKind::named(m->fieldValue(at.row(), u"类别代码"_s).toString());
    const qint64 item = m->fieldValue(at.row(), u"项目索引"_s).toLongLong();
    if (!kind || !openWindow(kind->windowKey("Return"), QVariantMap{{u"itemId"_s, item}}, this)) {
        showNotice(this, u"无法打开归还窗口！"_s);
        return false;
    }
    grid()->reload();
    return true;
}

} // namespace cangshu
