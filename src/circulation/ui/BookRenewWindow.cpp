/*
 * Runs the book renewal desk: the operator enters a reader number, the reader's renewable loans
 * are listed with tick boxes, and the ticked ones are renewed in one commit. A RenewalDesk owned
 * by the window holds all state: reader, rules, lines and ticks. The window only mirrors that
 * state into the reader panel and the DeskList and sends user actions back to it. Every handler
 * first calls the desk and then redraws from it with refreshList, so the list never holds state of
 * its own. setSettings replaces the desk and empties the window, so a new login starts with no
 * reader.
 */
#include "BookRenewWindow.h"

#include "DeskList.h"
#include "ReaderPanel.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cangshu {

namespace {
// Position of the "ID" header among the ten given to the list below, counting 书籍编号 as 0; it must
// move if the headers are reordered.
constexpr int idColumn = 6;
}

BookRenewWindow::BookRenewWindow(Database& db, DeskSettings settings, QWidget* parent)
    : ReaderDeskWindow(QStringLiteral("书籍续借"), db,
                       new ReaderPanel(db, ReaderPanel::NameEntry::Display), parent) {
    // Five rule fields are appended to the reader panel; lookupReader fills them from the desk's
    // LoanRules once a reader is found.
    m_maxItems = m_reader->addField(QStringLiteral("可借数量"));
    m_loanDays = m_reader->addField(QStringLiteral("可借天数"));
    m_renewals = m_reader->addField(QStringLiteral("允许续借"), QStringLiteral("次"));
    m_renewalDays = m_reader->addField(QStringLiteral("允许续借"), QStringLiteral("天"));
    m_onLoan = m_reader->addField(QStringLiteral("已借数量"));
    body()->addWidget(m_reader);

    m_list = new DeskList({QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
                           QStringLiteral("书籍类型"), QStringLiteral("书籍价格"),
                           QStringLiteral("出版社"), QStringLiteral("应还日期"),
                           QStringLiteral("ID"), QStringLiteral("借阅日期"),
                           QStringLiteral("允许续借"), QStringLiteral("已经续借")},
                          idColumn, {110, 240, 100, 70, 150, 90});
    body()->addWidget(m_list, 1);

    // The tick-all callback goes through tickAll, so the desk and the list stay in step.
    addTickingCommands(
        QStringLiteral("续借【F5】"), QStringLiteral("续借"), [this] { renewTicked(); },
        [this](bool ticked) { tickAll(ticked); });

    connect(m_reader, &ReaderPanel::lookupRequested, this, &BookRenewWindow::lookupReader);
    // A single box ticked by hand updates only the desk; the list already shows the tick, so no
    // redraw is needed.
    connect(m_list, &DeskList::tickChanged, this,
            [this](int row, bool ticked) { m_desk->setTicked(row, ticked); });
    // This must run last: it creates m_desk and calls clearWindow, which touches m_list and
    // m_reader, and the lambdas above only use m_desk when they fire.
    setSettings(std::move(settings));
    resize(1000, 600);
}

BookRenewWindow::~BookRenewWindow() = default;

void BookRenewWindow::setSettings(DeskSettings settings) {
    setOperatorName(settings.operatorName);
    // The old desk and any reader or ticks in it are dropped; a desk built with new settings
    // starts empty.
    m_desk = std::make_unique<RenewalDesk>(m_db, ItemKind::books(), std::move(settings));
    clearWindow();
}

QTreeWidget* BookRenewWindow::renewalList() const {
    return m_list;
}

void BookRenewWindow::refreshList() {
    // Signals are blocked so that adding rows with their tick state does not emit tickChanged and
    // write the same ticks back into the desk.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const RenewalLine& l : m_desk->lines())
        m_list->addLine({l.item.number, l.item.title, l.item.category, l.item.price,
                         l.item.publisher, l.due.toString(QStringLiteral("yyyy-MM-dd")),
                         QString::number(l.item.id),
                         l.lentOn.toString(QStringLiteral("yyyy-MM-dd")),
                         QString::number(l.granted), QString::number(l.taken)},
                        l.ticked);
}

void BookRenewWindow::tickAll(bool ticked) {
    m_desk->tickAll(ticked);
    refreshList();
}

void BookRenewWindow::lookupReader() {
    // An empty optional means attempt produced no outcome, so the window is left as it was.
    const std::optional<Outcome> found =
        attempt([this] { return m_desk->identifyReader(m_reader->number()); });
    if (!found)
        return;
    const Outcome& outcome = *found;
    // The list is redrawn before the outcome is checked, so a failed lookup still shows whatever
    // lines the desk now holds.
    refreshList();
    if (!outcome.ok) {
        m_reader->clearReader();
        showNotice(this, outcome.message);
        // The entered number stays selected, so the next scan or typing replaces it.
        m_reader->numberField()->setFocus();
        m_reader->numberField()->selectAll();
        return;
    }
    m_reader->showReader(*m_desk->reader());
    const LoanRules& rules = m_desk->rules();
    m_maxItems->setText(QString::number(rules.maxItems));
    m_loanDays->setText(QString::number(rules.loanDays));
    m_renewals->setText(QString::number(rules.renewals));
    m_renewalDays->setText(QString::number(rules.renewalDays));
    // 已借数量 stays blank when the desk found no rules for the reader's type.
    m_onLoan->setText(rules.typeFound ? QString::number(m_desk->onLoan()) : QString());
    m_list->setFocus();
    // Focus moves to the first loan so the keyboard can tick it at once; an empty list leaves
    // nothing current.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void BookRenewWindow::renewTicked() {
    const std::optional<Outcome> done = attempt([this] { return m_desk->commit(); });
    if (!done)
        return;
    const Outcome& outcome = *done;
    // Exhausted loans come back unticked.
    refreshList();
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        // Focus moves back only when the desk names the reader field; other failures leave focus
        // where it was.
        if (outcome.focus == focus::reader) {
            m_reader->numberField()->setFocus();
            m_reader->numberField()->selectAll();
        }
        return;
    }
    showSuccess(this, outcome.message);
    // After a successful renewal the whole window resets for the next reader.
    clearWindow();
}

void BookRenewWindow::clearWindow() {
    // The desk is emptied first, so the refreshList call below draws an empty list.
    m_desk->clear();
    resetReaderArea();
    refreshList();
    m_reader->numberField()->setFocus();
}

} // namespace cangshu
