/*
 * Lists every stocktake in a query-mode grid and runs the stocktake commands on its current row.
 * declaration builds the spec, whose commands only keep the window pointer and run later.
 * listQuery adds a computed 状态 column that both the status column and the row painter read. Each
 * command loads the chosen stocktake afresh through currentStocktake or currentOpenStocktake,
 * opens a modal dialog or the collector flow, and then calls selectStocktake so the relisted grid
 * lands back on that row with its new figures. Double-clicking a row scans an open stocktake or
 * shows the summary of a closed one.
 */
#include "StocktakeListWindow.h"

#include "CollectorLoadFlow.h"
#include "NewStocktakeDialog.h"
#include "StocktakeResultWindow.h"
#include "StocktakeScanWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// The open-state text that listQuery writes into 状态 and the row painter compares against. Both use
// this one constant; if they differed, every row would be painted grey.
const QString kOpenText = u"进行中"_s;

} // namespace

// Called from the constructor's initialiser list, before the derived part exists. It is safe only
// because the lambdas store self and are not run until a command is chosen.
ListWindowSpec StocktakeListWindow::declaration(StocktakeListWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = u"馆藏清点"_s;
    s.table = u"馆藏清点"_s;
    // Newest stocktake first, by key.
    s.orderBy = u"[ID] desc"_s;
    s.reportTitle = u"馆藏清点报表"_s;
    s.columns = {ListColumn::of(u"清点名称"_s, 160, FooterKind::Label),
                 ListColumn::of(u"状态"_s, 60, FooterKind::Count),
                 ListColumn::of(u"范围说明"_s, 240),
                 ListColumn::of(u"建立日期"_s, 90),
                 ListColumn::of(u"结束日期"_s, 90),
                 ListColumn::of(u"应清点数"_s, 70).looking(ColumnLook::Red),
                 ListColumn::of(u"已清点数"_s, 70).looking(ColumnLook::Blue),
                 ListColumn::of(u"扫描次数"_s, 70),
                 ListColumn::of(u"操作员"_s, 80)};
    s.searchFields = {{u"按清点名称"_s, u"清点名称"_s}};
    s.selectRows = true;
    s.editCells = false;
    s.relistOnShow = true;
    // Closed stocktakes in grey.
    s.rowPainter = [](const GridModel& model, int row) -> std::optional<QColor> {
        // Reads the computed 状态 column by its name. Any value other than kOpenText, such as 已结束,
        // gets the grey background.
        if (model.fieldValue(row, u"状态"_s).toString() != kOpenText)
            return QColor(225, 225, 225);
        return std::nullopt;
    };
    // The 清点结果 drop-down has one entry for each kind from stocktakeListKinds(), then the scans
    // list appended last with its extra true flag.
    QList<ListMenuEntry> results;
    for (StocktakeListKind k : stocktakeListKinds())
        results.append({stocktakeListTitle(k), [self, k] { self->showResults(k); }});
    results.append({stocktakeListTitle(StocktakeListKind::Scans),
                    [self] { self->showResults(StocktakeListKind::Scans); }, true});
    s.commands = {ListCommand::own(u"新建清点"_s, [self] { self->newStocktake(); }),
                  ListCommand::own(u"开始清点"_s, [self] { self->scan(); }),
                  ListCommand::own(u"导入采集器数据"_s, [self] { self->loadCollectorFile(); }),
                  ListCommand::dropDown(u"清点结果"_s, results),
                  ListCommand::own(u"结束清点"_s, [self] { self->closeCurrent(); }),
                  ListCommand::standard(K::ShowAll),
                  ListCommand::standard(K::Export),
                  ListCommand::standard(K::Print),
                  ListCommand::standard(K::Stretch),
                  ListCommand::standard(K::Quit)};
    return s;
}

// m_workstation starts as thisWorkstation() and setWorkstation can replace it later. m_operator
// stays empty until setOperatorName is called.
StocktakeListWindow::StocktakeListWindow(Database& db, const Home& home, QWidget* parent)
    : ListWindow(db, home, declaration(this), ListMode::Query, parent),
      m_workstation(thisWorkstation()) {
    // Double-click picks the action from the stocktake as reloaded, not from the grid text. Open
    // goes to scanning, closed goes to the summary. When nothing loads, currentStocktake has
    // already shown its notice.
    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const auto s = currentStocktake();
        if (s && !s->isClosed())
            scan();
        else if (s)
            showResults(StocktakeListKind::Summary);
    });
}

ListQuery StocktakeListWindow::listQuery() const {
    // 状态 is derived in the query, not stored. For example, a row whose 结束日期 is null reads 进行中, and
    // any other row reads 已结束. The order terms come from the spec's orderBy.
    return ListQuery::over(u"select s.*, case when s.[结束日期] is null then '%1' else '已结束' "
                           "end as [状态] from [馆藏清点] s"_s.arg(kOpenText),
                           {}, orderTerms(definition().orderBy));
}

// Takes the current row's ID and loads that stocktake from the database, so the figures and closed
// state are current. No row gives a notice and nullopt. A load that throws gives an empty
// guardedValue and nullopt. A row whose stocktake no longer exists gives the kNotFound notice and
// nullopt; value_or flattens these cases into one optional.
std::optional<StocktakeInfo> StocktakeListWindow::currentStocktake() {
    const QModelIndex at = grid()->view()->currentIndex();
    if (!at.isValid()) {
        showNotice(this, u"请先选择一次清点！"_s);
        return std::nullopt;
    }
    const auto loaded = guardedValue(this, [&] {
        return loadStocktake(db(), grid()->model()->fieldValue(at.row(), u"ID"_s).toLongLong());
    });
    if (loaded && !*loaded)
        showNotice(this, stocktake::kNotFound);
    return loaded.value_or(std::nullopt);
}

std::optional<StocktakeInfo> StocktakeListWindow::currentOpenStocktake() {
    auto s = currentStocktake();
    if (s && s->isClosed()) {
        showNotice(this, stocktake::kClosed);
        return std::nullopt;
    }
    return s;
}

// showAll relists first, then searches the rows linearly for the key. If no row has that ID, the
// current index stays as the relist left it.
void StocktakeListWindow::selectStocktake(qint64 id) {
    showAll();
    const GridModel* m = grid()->model();
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->fieldValue(row, u"ID"_s).toLongLong() == id) {
            grid()->view()->setCurrentIndex(m->index(row, 0));
            return;
        }
}

// The dialog opens the stocktake itself on 确定; this method only moves the cursor to openedId()
// afterwards. Cancelling returns false and leaves the list as it was.
bool StocktakeListWindow::newStocktake() {
    NewStocktakeDialog dialog(db(), m_operator, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    selectStocktake(dialog.openedId());
    return true;
}

// Only an open stocktake can be scanned. The scan window is modal, and reselecting afterwards
// relists so the row shows the new counted figures.
bool StocktakeListWindow::scan() {
    const auto s = currentOpenStocktake();
    if (!s)
        return false;
    StocktakeScanWindow window(db(), home(), *s, m_workstation, m_operator, this);
    window.exec();
    selectStocktake(s->id);
    return true;
}

// Uses currentStocktake, not currentOpenStocktake, so the flow itself decides whether a closed
// stocktake may take a file. An empty path is passed on unchanged. The row is reselected whether
// or not the load succeeded.
bool StocktakeListWindow::loadCollectorFile(const QString& path) {
    const auto s = currentStocktake();
    if (!s)
        return false;
    const bool loaded =
        loadCollectorFileFlow(this, db(), home(), *s, m_workstation, m_operator, path);
    selectStocktake(s->id);
    return loaded;
}

bool StocktakeListWindow::showResults(StocktakeListKind kind) {
    const auto s = currentStocktake();
    if (!s)
        return false;
    // stocktakeList builds the query, columns and titles for the chosen kind. The result window
    // then only runs them.
    StocktakeResultWindow window(db(), home(), *s, stocktakeList(*s, kind), m_operator, this);
    window.exec();
    selectStocktake(s->id);
    return true;
}

// Checks run in order: the stocktake must be open, then the user must confirm, then closeStocktake
// runs. If the close throws, the method returns false with no notice of its own. A refusal shows
// the message from closeStocktake; success shows it too and relists.
bool StocktakeListWindow::closeCurrent() {
    const auto s = currentOpenStocktake();
    if (!s)
        return false;
    if (!askYesNo(this,
                  u"是否确定结束清点“%1”？结束后不能再清点，清点结果仍可查看。"_s.arg(s->name)))
        return false;
    const std::optional<Outcome> done =
        guardedValue(this, [&] { return closeStocktake(db(), s->id); });
    if (!done)
        return false;
    if (!done->ok) {
        showNotice(this, done->message);
        return false;
    }
    showSuccess(this, done->message);
    selectStocktake(s->id);
    return true;
}

} // namespace cangshu
