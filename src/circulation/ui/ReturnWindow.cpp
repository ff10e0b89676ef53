/*
 * Runs the return desk window around one ReturnDesk held in m_desk. The window has a reader panel
 * with an on-loan count, an item-number row and a tickable list of open loans. Kinds that charge
 * also get a status line with fines, rents, a total and a deduct-from-deposit button. A return can
 * start from a reader card or from an item number. Either way the desk settles the reader and the
 * lines, and showDeskReader and refreshList copy them into the widgets. Ticks update the desk and
 * the totals, and 归还 commits the desk and clears the window when it succeeds.
 */
#include "ReturnWindow.h"

#include "DepositWindow.h"
#include "ReaderPanel.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace cangshu {

ReturnWindow::ReturnWindow(Database& db, const ItemKind& kind, DeskSettings settings,
                           QWidget* parent)
    : DeskWindow(kind.desks.returnTitle, db, kind,
                 new ReaderPanel(db, ReaderPanel::NameEntry::Display, QStringLiteral("归还条件")),
                 parent),
      m_number(new QLineEdit), m_columns(returnColumns(kind)), m_fines(new QLabel),
      m_rents(new QLabel), m_total(new QLabel) {
    m_onLoan = m_reader->addField(QStringLiteral("借阅数量"));
    // The item number sits in the same group, after the reader's fields.
    auto* numberRow = new QWidget(m_reader);
    auto* row = new QHBoxLayout(numberRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_number->setObjectName(QStringLiteral("itemNumber"));
    auto* enter = new QToolButton(numberRow);
    enter->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    enter->setToolTip(kind.desks.columnNoun + QStringLiteral("编号"));
    // NoFocus keeps the arrow button out of the tab chain, and the setTabOrder call below then
    // sends Tab from the card number straight to the item number.
    enter->setFocusPolicy(Qt::NoFocus);
    row->addWidget(new QLabel(kind.desks.returnNumberCaption, numberRow));
    row->addWidget(m_number, 1);
    row->addWidget(enter);
    body()->addWidget(m_reader);
    body()->addWidget(numberRow);

    m_list = new DeskList(m_columns);
    body()->addWidget(m_list, 1);

    addTickingCommands(
        QStringLiteral("归还【F5】"), QStringLiteral("归还"), [this] { returnTicked(); },
        [this](bool ticked) { tickAll(ticked); });

    m_fines->setObjectName(QStringLiteral("应收罚款"));
    m_rents->setObjectName(QStringLiteral("应收租金"));
    m_total->setObjectName(QStringLiteral("合计"));
    auto* deduct = new QPushButton(QStringLiteral("从押金里扣"), this);
    deduct->setObjectName(QStringLiteral("从押金里扣"));
    deduct->setAutoDefault(false);
    deduct->setFocusPolicy(Qt::TabFocus);
    statusLine()->addSpacing(40);
    // A kind without charges keeps the totals and the deduction out of sight.
    for (auto [caption, label] : {std::pair{QStringLiteral("应收罚款："), m_fines},
                                  std::pair{QStringLiteral("应收租金："), m_rents},
                                  std::pair{QStringLiteral("合计："), m_total}}) {
        auto* title = new QLabel(caption, this);
        statusLine()->addWidget(title);
        label->setMinimumWidth(60);
        statusLine()->addWidget(label);
        // The labels are created for every kind, and kinds that do not charge only hide them, so
        // refreshTotals can still write to them.
        title->setVisible(kind.charged);
        label->setVisible(kind.charged);
    }
    statusLine()->addWidget(deduct);
    deduct->setVisible(kind.charged);

    setTabOrder(m_reader->numberField(), m_number);
    connect(m_reader, &ReaderPanel::lookupRequested, this, &ReturnWindow::lookupReader);
    connect(m_number, &QLineEdit::returnPressed, this, &ReturnWindow::enterItem);
    connect(enter, &QToolButton::clicked, this, &ReturnWindow::enterItem);
    // A tick changes which rows count toward the totals, so the totals are recomputed immediately.
    connect(m_list, &DeskList::tickChanged, this, [this](int row, bool ticked) {
        m_desk->setTicked(row, ticked);
        refreshTotals();
    });
    connect(deduct, &QPushButton::clicked, this, &ReturnWindow::deductFromDeposit);
    setSettings(std::move(settings));
    resize(1100, 640);
}

void ReturnWindow::settingsChanged() {
    // Only a deposit window that already exists is updated; depositWindow gives a newly made one
    // the current operator name.
    if (m_deposit)
        m_deposit->setOperatorName(operatorName());
}

QTreeWidget* ReturnWindow::returnList() const {
    return m_list;
}

void ReturnWindow::focusItemField() {
    m_number->setFocus();
    m_number->selectAll(); // the next scan replaces it
}

void ReturnWindow::refreshList() {
    // Blocking signals stops the rebuild from sending tickChanged back into the desk. The totals
    // are then refreshed from the same lines.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const ReturnLine& l : m_desk->lines())
        m_list->addLine(m_columns, l, l.ticked);
    refreshTotals();
}

void ReturnWindow::refreshTotals() {
    const ReturnTotals t = m_desk->totals();
    // Each amount is shown with two decimals, and 合计 is whatever ReturnTotals::total() gives.
    m_fines->setText(t.fines.toFixed2());
    m_rents->setText(t.rents.toFixed2());
    m_total->setText(t.total().toFixed2());
}

void ReturnWindow::tickAll(bool ticked) {
    m_desk->tickAll(ticked);
    refreshList();
}

void ReturnWindow::showDeskReader() {
    // When the desk holds a reader, for example one found through an item number, the card field
    // is filled with that reader's number, so the panel shows whose loans are listed.
    if (const std::optional<Reader>& r = m_desk->reader()) {
        m_reader->numberField()->setText(r->number);
        m_reader->showReader(*r);
        m_onLoan->setText(QString::number(m_desk->onLoan()));
    } else {
        m_reader->clearReader();
    }
}

void ReturnWindow::showOutcome(const Outcome& outcome) {
    // A reader without loans is told so, not warned.
    if (outcome.reason == Reason::NothingOnLoan)
        showSuccess(this, outcome.message);
    else if (!outcome.message.isEmpty())
        showNotice(this, outcome.message);
    // The outcome's focus picks the field to reselect for the next scan; any other focus value
    // leaves focus alone.
    QLineEdit* target = outcome.focus == focus::reader ? m_reader->numberField()
                        : outcome.focus == focus::item ? m_number
                                                       : nullptr;
    if (target) {
        target->setFocus();
        target->selectAll();
    }
}

void ReturnWindow::lookupReader() {
    const std::optional<Outcome> found =
        guardedValue(this, [this] { return m_desk->identifyReader(m_reader->number()); });
    if (!found)
        return;
    // The reader and the list are redrawn before the outcome is checked, so the window matches the
    // desk either way.
    showDeskReader();
    refreshList();
    if (!found->ok) {
        showOutcome(*found);
        return;
    }
    // On success the item field is emptied, ready for this reader's first scan.
    m_number->clear();
    m_number->setFocus();
}

void ReturnWindow::enterItem() {
    const bool entered = guardedValue(this, [&] {
                             ReturnDesk::EntryResult r = m_desk->enterItem(m_number->text());
                             Outcome outcome = r.outcome;
                             // Several candidates mean the number matched more than one item. The
                             // operator picks one in the chooser, and cancelling ends the entry.
                             // The chosen id goes to enterChosen, whose outcome replaces the first
                             // one.
                             if (!r.candidates.isEmpty()) {
                                 QList<qint64> ids;
                                 for (const ItemRow& item : r.candidates)
                                     ids << item.id;
                                 const std::optional<qint64> chosen =
                                     ItemChooser::pick(m_db, m_kind.itemTable,
                                                       itemChooserColumns(m_kind), ids, m_number);
                                 if (!chosen)
                                     return false;
                                 outcome = m_desk->enterChosen(*chosen);
                             }
                             showDeskReader();
                             refreshList();
                             if (!outcome.ok) {
                                 showOutcome(outcome);
                                 return false;
                             }
                             return true;
                         }).value_or(false);
    // Only an accepted entry moves focus back, but the text is always selected so the next scan
    // replaces it.
    if (entered)
        m_number->setFocus();
    m_number->selectAll();
}

void ReturnWindow::returnTicked() {
    const std::optional<Outcome> done = guardedValue(this, [this] { return m_desk->commit(); });
    if (!done)
        return;
    if (!done->ok) {
        showOutcome(*done);
        return;
    }
    showSuccess(this, done->message);
    clearWindow();
}

void ReturnWindow::clearWindow() {
    m_desk->clear();
    resetReaderArea();
    m_number->clear();
    refreshList();
    m_reader->numberField()->setFocus();
}

DepositWindow* ReturnWindow::depositWindow() {
    // The deposit window is created on first use with this window as its parent and no ID card
    // device. It is then reused on later calls.
    if (!m_deposit) {
        m_deposit = new DepositWindow(m_db, this);
        m_deposit->setOperatorName(operatorName());
        m_deposit->setIdCardDevice(nullptr);
    }
    return m_deposit;
}

void ReturnWindow::deductFromDeposit() {
    const Money total = m_desk->totals().total();
    // There is nothing to deduct when there are no lines, the total is zero or no reader is known,
    // and the button does nothing in those cases.
    if (m_desk->lines().isEmpty() || total.isZero() || !m_desk->reader())
        return;
    DepositWindow* w = depositWindow();
    // The form is prefilled for a deduction from this reader's deposit, with the desk's total as
    // two-decimal text and the kind's remark. exec then runs it modally.
    w->prefill(m_desk->reader()->number, DepositDirection::Deduct, total.toFixed2(),
               m_kind.desks.depositRemark);
    w->exec();
}

} // namespace cangshu
