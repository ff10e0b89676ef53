/*
 * Builds the 查看读者预定 dialog as a vertical splitter holding two embedded list panes: reservations
 * above and return requests below. Each pane is declared from a RequestList and carries its own
 * delete commands, followed by export and print. A show requested by the application, not a
 * spontaneous one, runs refresh, which expires reservations and then lists both panes. Deletions
 * go through deleteCurrent or deleteAll. Both ask a yes/no question first and run the removal
 * under guarded.
 */
#include "ReservationsWindow.h"

#include "ReadOnlyList.h"

#include "core/ReservationRelease.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QGroupBox>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace cangshu {

namespace {

const QString kDeleted = QStringLiteral("删除成功！");

} // namespace

// One half of the window: a list embedded as a widget, whose Esc closes the whole window.
class RequestPane : public ListWindow {
public:
    using ListWindow::ListWindow;

    // Esc on an embedded pane rejects the dialog that contains it, which closes the whole window.
    // A pane with no QDialog as its top window does nothing.
    void reject() override {
        if (auto* top = qobject_cast<QDialog*>(parentWidget() ? parentWidget()->window() : nullptr))
            top->reject();
    }
};

ListWindowSpec ReservationsWindow::declaration(const RequestList& list, QList<ListCommand> own) {
    using K = ListCommand::Kind;
    ListWindowSpec s = readOnlyList(list.caption, list.table, list.columns, list.reportTitle);
    s.keyColumn = list.keyColumn;
    s.orderBy = list.orderBy;
    s.listOnShow = false; // the window lists both after the expiry
    // The pane's own commands come first and export and print follow, so each half's buttons read:
    // deletions, then output.
    s.commands = std::move(own);
    s.commands << ListCommand::standard(K::Export, QStringLiteral("导出EXCEL"))
               << ListCommand::standard(K::Print, QStringLiteral("打印报表"));
    return s;
}

ReservationsWindow::ReservationsWindow(Database& db, const Home& home, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setWindowTitle(QStringLiteral("查看读者预定"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QList<ListCommand> top{
        ListCommand::own(QStringLiteral("删除全部预定(&D)"), [this] { deleteAllReservations(); }),
        ListCommand::own(QStringLiteral("删除当前预定(&C)"),
                         [this] { deleteCurrentReservation(); })};
    QList<ListCommand> bottom{
        ListCommand::own(QStringLiteral("删除当前申请"), [this] { deleteCurrentRequest(); }),
        ListCommand::own(QStringLiteral("删除全部申请"), [this] { deleteAllRequests(); })};
    // "关闭ESC" after the top half's output commands, at the right.
    auto topSpec = declaration(RequestList::reservations(), top);
    topSpec.commands << ListCommand::standard(ListCommand::Kind::Stretch)
                     << ListCommand::standard(ListCommand::Kind::Quit, QStringLiteral("关闭ESC"));
    // The lower half gets only a stretch, so the single 关闭ESC button sits in the upper half.
    auto bottomSpec = declaration(RequestList::returnRequests(), bottom);
    bottomSpec.commands << ListCommand::standard(ListCommand::Kind::Stretch);

    auto* split = new QSplitter(Qt::Vertical, this);
    const auto addHalf = [&](const ListWindowSpec& setup) {
        auto* box = new QGroupBox(setup.title, split);
        auto* pane = new RequestPane(db, home, setup, ListMode::Query, box);
        // Qt::Widget turns the ListWindow from a top-level window into a plain child, so it lays
        // out inside its group box.
        pane->setWindowFlags(Qt::Widget);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(pane);
        split->addWidget(box);
        return pane;
    };
    // The order of these calls sets the splitter order: reservations first, on top, and requests
    // below.
    m_reservations = addHalf(topSpec);
    m_requests = addHalf(bottomSpec);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(1100, 700);
}

ListWindow* ReservationsWindow::reservations() const {
    return m_reservations;
}

ListWindow* ReservationsWindow::returnRequests() const {
    return m_requests;
}

void ReservationsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system. Only a show requested by the
    // application refreshes, so each programmatic opening expires reservations and relists once.
    if (!event->spontaneous())
        refresh();
}

bool ReservationsWindow::refresh() {
    // refresh returns true only when both the expiry and the listing succeeded.
    const bool expired = guarded(this, [this] { expireReservations(m_db); });
    // The lists show what is there even when the expiry could not run.
    const bool listed = m_reservations->showAll() && m_requests->showAll();
    return expired && listed;
}

QVariant ReservationsWindow::currentKey(const ListWindow* pane) {
    const QModelIndex current = pane->grid()->view()->currentIndex();
    if (!current.isValid())
        return {};
    const QVariant key =
        pane->grid()->model()->fieldValue(current.row(), pane->definition().keyColumn);
    // A null key field counts as no key, so a row without a key cannot be deleted.
    return key.isNull() ? QVariant() : key;
}

bool ReservationsWindow::deleteCurrent(ListWindow* pane, const QString& question,
                                       const QString& title,
                                       const std::function<bool(qint64)>& remove) {
    const QVariant key = currentKey(pane);
    // With no current row, or when the question is declined, nothing touches the database or the
    // list.
    if (!key.isValid() || !askYesNo(this, question, title))
        return false;
    bool removed = false;
    // If the guarded removal fails, the method returns false without relisting the pane.
    if (!guarded(this, [&] { removed = remove(key.toLongLong()); }))
        return false;
    // A row another workstation removed meanwhile is gone all the same: the list shows it.
    if (removed)
        showSuccess(this, kDeleted);
    pane->showAll();
    return removed;
}

bool ReservationsWindow::deleteAll(ListWindow* pane, const QString& question,
                                   const std::function<void()>& remove) {
    if (!askYesNo(this, question))
        return false;
    // Once the question has been accepted, the pane is relisted whether or not guarded reports
    // that the removal succeeded.
    const bool done = guarded(this, remove);
    pane->showAll();
    return done;
}

bool ReservationsWindow::deleteAllReservations() {
    return deleteAll(m_reservations, QStringLiteral("是否确定删除全部预定？"),
                     [this] { releaseAllReservations(m_db); });
}

bool ReservationsWindow::deleteCurrentReservation() {
    return deleteCurrent(m_reservations, QStringLiteral("是否删除当前预定记录？"),
                         QStringLiteral("提示"),
                         [this](qint64 key) { return releaseReservation(m_db, key); });
}

bool ReservationsWindow::deleteCurrentRequest() {
    return deleteCurrent(m_requests, QStringLiteral("是否删除当前申请归还记录？"),
                         QStringLiteral("确认"),
                         [this](qint64 key) { return deleteReturnRequest(m_db, key); });
}

bool ReservationsWindow::deleteAllRequests() {
    return deleteAll(m_requests, QStringLiteral("是否确定删除全部申请记录？"),
                     [this] { deleteAllReturnRequests(m_db); });
}

} // namespace cangshu
