/*
 * Runs the renewal desk window around one RenewalDesk held in m_desk. The window has a reader
 * panel with five read-only rule fields, a tickable list of the reader's loans and a ticking
 * command bar. Looking up a reader asks the desk to identify the card, then copies the desk's
 * lines and loan rules into the widgets. Each tick goes straight from the list into the desk, and
 * renewing commits the desk and clears the window when it succeeds. After each change to the desk,
 * refreshList rebuilds the list from the desk's lines instead of patching rows.
 */
#include "RenewWindow.h"

#include "ReaderPanel.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cangshu {

RenewWindow::RenewWindow(Database& db, const ItemKind& kind, DeskSettings settings, QWidget* parent)
    : DeskWindow(kind.desks.renewTitle, db, kind,
                 new ReaderPanel(db, ReaderPanel::NameEntry::Display), parent),
      m_columns(renewColumns(kind)) {
    m_maxItems = m_reader->addField(QStringLiteral("可借数量"));
    m_loanDays = m_reader->addField(QStringLiteral("可借天数"));
    // Both 允许续借 fields use the same caption and differ only by their unit. The 次 field shows
    // rules.renewals and the 天 field shows rules.renewalDays.
    m_renewals = m_reader->addField(QStringLiteral("允许续借"), QStringLiteral("次"));
    m_renewalDays = m_reader->addField(QStringLiteral("允许续借"), QStringLiteral("天"));
    m_onLoan = m_reader->addField(QStringLiteral("已借数量"));
    body()->addWidget(m_reader);

    m_list = new DeskList(m_columns);
    body()->addWidget(m_list, 1);

    addTickingCommands(
        QStringLiteral("续借【F5】"), QStringLiteral("续借"), [this] { renewTicked(); },
        [this](bool ticked) { tickAll(ticked); });

    connect(m_reader, &ReaderPanel::lookupRequested, this, &RenewWindow::lookupReader);
    // The list reports ticks by row index, so its rows must stay in the order of m_desk->lines();
    // refreshList keeps that order by rebuilding from those lines.
    connect(m_list, &DeskList::tickChanged, this,
            [this](int row, bool ticked) { m_desk->setTicked(row, ticked); });
    setSettings(std::move(settings));
    resize(1000, 600);
}

QTreeWidget* RenewWindow::renewalList() const {
    return m_list;
}

void RenewWindow::refreshList() {
    // Blocking the list's signals stops clear and addLine from sending tickChanged back into the
    // desk while the rows are rebuilt from it.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const RenewalLine& l : m_desk->lines())
        m_list->addLine(m_columns, l, l.ticked);
}

void RenewWindow::tickAll(bool ticked) {
    m_desk->tickAll(ticked);
    refreshList();
}

void RenewWindow::lookupReader() {
    const std::optional<Outcome> found =
        guardedValue(this, [this] { return m_desk->identifyReader(m_reader->number()); });
    // An empty optional means the guarded lookup produced no Outcome, and the window is left
    // untouched.
    if (!found)
        return;
    const Outcome& outcome = *found;
    // The list is rebuilt before the result is checked, so the rows match the desk whether or not
    // the reader was found.
    refreshList();
    if (!outcome.ok) {
        m_reader->clearReader();
        showNotice(this, outcome.message);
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
    // 已借数量 stays blank when the rules report no reader type (typeFound false), while the other
    // four fields still show the numbers the rules carry.
    m_onLoan->setText(rules.typeFound ? QString::number(m_desk->onLoan()) : QString());
    m_list->setFocus();
    // Focus moves to the list and, when it has rows, to the first row, so the operator can tick
    // from the keyboard.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void RenewWindow::renewTicked() {
    const std::optional<Outcome> done = guardedValue(this, [this] { return m_desk->commit(); });
    if (!done)
        return;
    const Outcome& outcome = *done;
    // Exhausted loans come back unticked.
    refreshList();
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        // Only a failure aimed at the reader selects the card number for a new scan; any other
        // failure leaves focus where it was.
        if (outcome.focus == focus::reader) {
            m_reader->numberField()->setFocus();
            m_reader->numberField()->selectAll();
        }
        return;
    }
    showSuccess(this, outcome.message);
    clearWindow();
}

void RenewWindow::clearWindow() {
    // The desk is emptied first, so the refreshList below rebuilds from an empty desk and focus
    // ends on the card number.
    m_desk->clear();
    resetReaderArea();
    refreshList();
    m_reader->numberField()->setFocus();
}

} // namespace cangshu
