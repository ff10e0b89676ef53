/*
 * Shows a loan and return history list, configured entirely by a HistoryList. Every search asks
 * m_queries for a HistoryQuery and passes it to list(). list() either reports a failed outcome and
 * focuses the field it names, or loads the query into the grid. showFor reuses one child window
 * per list key under its owner and runs it modal.
 */
#include "HistoryWindow.h"

#include "readers/CardDevices.h"
#include "widgets/Messages.h"

#include <QLineEdit>

namespace cangshu {

ListWindowSpec HistoryWindow::declaration(const HistoryList& list, HistoryWindow* self) {
    using K = ListCommand::Kind;
    const HistoryView& v = list.view();
    ListWindowSpec s;
    s.title = v.title;
    s.table = list.table();
    s.conditionTables = list.tableList();
    s.columns = v.columns;
    // Row numbers and the column chooser are given only to full-grid views.
    s.rowNumbers = v.fullGrid;
    s.layoutName = v.layoutName;
    s.reportTitle = v.reportTitle;
    s.allExportFormats = false;
    s.commandsOnTop = true;
    if (v.fullGrid)
        s.commands << ListCommand::standard(K::ChooseColumns);
    s.commands << ListCommand::standard(K::AdvancedQuery) << ListCommand::standard(K::ShowAll)
               << ListCommand::standard(K::Print) << ListCommand::standard(K::Export)
               << ListCommand::standard(K::Quit, QStringLiteral("退出操作"));
    // "显示超期" is added only for views that have an overdue list.
    if (v.overdue)
        s.commands << ListCommand::own(QStringLiteral("显示超期"), [self] { self->showOverdue(); });
    s.commands << ListCommand::standard(K::Stretch);
    s.searchShape = SearchShape::PerField;
    // Box order matters: index 0 is the item number and index 1 the reader number, which is what
    // searchField maps.
    s.searchBoxes = {
        {list.kind->captions.numberLabel, QStringLiteral("itemNumber"), {}, false, 140},
        {QStringLiteral("读者编号："), QStringLiteral("readerNumber"), {}, false, 140}};
    s.searchCommands = {ListCommand::own(QStringLiteral("读卡"), [self] { self->readCard(); })};
    // The grid stays empty until the first search.
    s.listOnShow = false;
    // The audio-visual lists start every showing with empty search fields.
    s.freshSearchOnShow = !v.fullGrid;
    return s;
}

// declaration() works from the list argument, since m_queries is constructed only after the base
// class.
HistoryWindow::HistoryWindow(Database& db, const Home& home, HistoryList list, QWidget* parent)
    : ListWindow(db, home, declaration(list, this), ListMode::Query, parent), m_queries(db, list) {
    resize(1200, 680);
}

bool HistoryWindow::list(const HistoryQuery& query) {
    if (!query.outcome.ok) {
        showNotice(this, query.outcome.message);
        // Focus goes to the reader box only for historyfocus::reader; any other focus value goes
        // to the item box.
        if (query.outcome.focus == historyfocus::reader)
            readerNumberBox()->setFocus();
        else
            itemNumberBox()->setFocus();
        return false;
    }
    return loadOrReport(query.query);
}

bool HistoryWindow::listRows(const ListCondition& condition, const QStringList& order) {
    // An empty condition lists the whole join; the order is not passed to that query.
    if (condition.isEmpty())
        return list(m_queries.all());
    return list(m_queries.withCondition(condition, order));
}

bool HistoryWindow::searchField(int index) {
    // Any index other than 0 searches by reader.
    return index == 0 ? searchItem() : searchReader();
}

bool HistoryWindow::searchItem() {
    return list(m_queries.byItemNumber(itemNumberBox()->text()));
}

bool HistoryWindow::searchReader() {
    return list(m_queries.byReaderNumber(readerNumberBox()->text()));
}

bool HistoryWindow::showOverdue() {
    return list(m_queries.overdue());
}

bool HistoryWindow::showToday() {
    // The title set here stays after the today list, until something sets it again.
    setWindowTitle(m_queries.todayTitle());
    return list(m_queries.today());
}

bool HistoryWindow::listCondition(const QString& condition, const QStringList& order) {
    return list(m_queries.withCondition({condition}, order));
}

void HistoryWindow::readCard() {
    const IcCardRead read = readIcCard(m_card);
    // If the read fails, an error is shown, no search runs, and the reader box keeps its text.
    if (!read.outcome.ok) {
        showError(this, read.outcome.message);
        return;
    }
    readerNumberBox()->setText(read.text);
    searchReader();
}

void HistoryWindow::showFor(QWidget* owner, Database& db, const Home& home, HistoryList list,
                            SearchBy by, const QString& number, IcCardDevice* card) {
    // The object name includes the list's window key, so each owner keeps at most one window of
    // each list among its direct children.
    const QString name = QStringLiteral("historyQuery") + list.windowKey();
    auto* w = owner->findChild<HistoryWindow*>(name, Qt::FindDirectChildrenOnly);
    if (!w) {
        w = new HistoryWindow(db, home, list, owner);
        w->setObjectName(name);
        // The card device is set only when the window is made, so a later call's card does not
        // replace it.
        w->setCardDevice(card);
    }
    if (by == SearchBy::Item) {
        w->itemNumberBox()->setText(number);
        w->searchItem();
    } else {
        w->readerNumberBox()->setText(number);
        w->searchReader();
    }
    // The window stays a child of the owner after closing and is found again next time.
    w->exec();
}

} // namespace cangshu
