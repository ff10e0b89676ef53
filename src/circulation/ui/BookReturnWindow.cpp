/*
 * Runs the book return desk: a reader or a scanned book number fills a ReturnDesk, whose open
 * loans are listed with rent, overdue days and fine, and the ticked lines are returned in one
 * commit. The ReturnDesk owns the reader, the lines, the ticks and the totals. Each handler calls
 * the desk, then showDeskReader and refreshList redraw from it, and refreshTotals keeps the
 * status-line sums in step with the ticks. Failures go through showOutcome, which picks the
 * message style and the field that gets focus. The 从押金里扣 button passes the current total to a
 * DepositWindow that is created on first use and kept for later.
 */
#include "BookReturnWindow.h"

#include "DepositWindow.h"
#include "DeskList.h"
#include "ReaderPanel.h"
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

namespace {
// Position of "ID" among the thirteen headers given to the list below: 存放位置 is 0, so ID is 12.
constexpr int idColumn = 12;
}

BookReturnWindow::BookReturnWindow(Database& db, DeskSettings settings, QWidget* parent)
    : ReaderDeskWindow(
          QStringLiteral("书籍归还"), db,
          new ReaderPanel(db, ReaderPanel::NameEntry::Display, QStringLiteral("归还条件")), parent),
      m_number(new QLineEdit), m_fines(new QLabel), m_rents(new QLabel), m_total(new QLabel) {
    // 借阅数量 is filled by showDeskReader from the desk's onLoan count.
    m_onLoan = m_reader->addField(QStringLiteral("借阅数量"));
    // The book number sits in the same group, after the reader's fields.
    auto* numberRow = new QWidget(m_reader);
    auto* row = new QHBoxLayout(numberRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_number->setObjectName(QStringLiteral("bookNumber"));
    auto* enter = new QToolButton(numberRow);
    enter->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    enter->setToolTip(QStringLiteral("书籍编号"));
    // The arrow button takes no focus, so clicking it leaves the caret in the book number field.
    enter->setFocusPolicy(Qt::NoFocus);
    row->addWidget(new QLabel(QStringLiteral("书籍编号【F3】"), numberRow));
    row->addWidget(m_number, 1);
    row->addWidget(enter);
    body()->addWidget(m_reader);
    body()->addWidget(numberRow);

    m_list = new DeskList(
        {QStringLiteral("存放位置"), QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
         QStringLiteral("书籍类型"), QStringLiteral("书籍价格"), QStringLiteral("出版社"),
         QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("借出天数"),
         QStringLiteral("租金金额"), QStringLiteral("超期天数"), QStringLiteral("罚款金额"),
         QStringLiteral("ID")},
        idColumn, {120, 100, 180, 100, 70, 120, 90, 90, 70, 70, 70, 70});
    body()->addWidget(m_list, 1);

    addTickingCommands(
        QStringLiteral("归还【F5】"), QStringLiteral("归还"), [this] { returnTicked(); },
        [this](bool ticked) { tickAll(ticked); });

    // The object names let these labels and the button be found by name.
    m_fines->setObjectName(QStringLiteral("应收罚款"));
    m_rents->setObjectName(QStringLiteral("应收租金"));
    m_total->setObjectName(QStringLiteral("合计"));
    auto* deduct = new QPushButton(QStringLiteral("从押金里扣"), this);
    deduct->setObjectName(QStringLiteral("从押金里扣"));
    deduct->setAutoDefault(false);
    deduct->setFocusPolicy(Qt::TabFocus);
    statusLine()->addSpacing(40);
    // Each caption is followed by its value label, with a minimum width of 60 so a growing sum
    // does not shift the button to its right.
    for (auto [caption, label] : {std::pair{QStringLiteral("应收罚款："), m_fines},
                                  std::pair{QStringLiteral("应收租金："), m_rents},
                                  std::pair{QStringLiteral("合计："), m_total}}) {
        statusLine()->addWidget(new QLabel(caption, this));
        label->setMinimumWidth(60);
        statusLine()->addWidget(label);
    }
    statusLine()->addWidget(deduct);

    // Tab goes from the reader number straight to the book number.
    setTabOrder(m_reader->numberField(), m_number);
    connect(m_reader, &ReaderPanel::lookupRequested, this, &BookReturnWindow::lookupReader);
    connect(m_number, &QLineEdit::returnPressed, this, &BookReturnWindow::enterBook);
    connect(enter, &QToolButton::clicked, this, &BookReturnWindow::enterBook);
    // Unlike the renew desk, a single tick also changes the fines and rents shown, so the totals
    // are redrawn, though the list is not.
    connect(m_list, &DeskList::tickChanged, this, [this](int row, bool ticked) {
        m_desk->setTicked(row, ticked);
        refreshTotals();
    });
    connect(deduct, &QPushButton::clicked, this, &BookReturnWindow::deductFromDeposit);
    setSettings(std::move(settings));
    resize(1100, 640);
}

BookReturnWindow::~BookReturnWindow() = default;

void BookReturnWindow::setSettings(DeskSettings settings) {
    setOperatorName(settings.operatorName);
    m_desk = std::make_unique<ReturnDesk>(m_db, ItemKind::books(), std::move(settings));
    // An existing deposit window is given the new operator; one not yet built gets it when
    // depositWindow creates it.
    if (m_deposit)
        m_deposit->setOperatorName(operatorName());
    clearWindow();
}

QTreeWidget* BookReturnWindow::returnList() const {
    return m_list;
}

void BookReturnWindow::focusItemField() {
    m_number->setFocus();
    m_number->selectAll(); // the next scan replaces it
}

void BookReturnWindow::refreshList() {
    // Signals are blocked so that rebuilding the rows does not echo ticks back into the desk;
    // refreshTotals runs at the end because ticks may have changed.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const ReturnLine& l : m_desk->lines())
        m_list->addLine({l.item.location, l.item.number, l.item.title, l.item.category,
                         l.item.price, l.item.publisher,
                         l.lentOn.toString(QStringLiteral("yyyy-MM-dd")),
                         l.due.toString(QStringLiteral("yyyy-MM-dd")),
                         QString::number(l.fee.daysLent), l.fee.rent.toString(),
                         l.fee.overdueText(), l.fee.fine.toString(), QString::number(l.item.id)},
                        l.ticked);
    refreshTotals();
}

void BookReturnWindow::refreshTotals() {
    // total() combines the fines and rents of the desk's totals; the desk decides which lines
    // count.
    const ReturnTotals t = m_desk->totals();
    m_fines->setText(t.fines.toString());
    m_rents->setText(t.rents.toString());
    m_total->setText(t.total().toString());
}

void BookReturnWindow::tickAll(bool ticked) {
    m_desk->tickAll(ticked);
    refreshList();
}

void BookReturnWindow::showDeskReader() {
    // The reader comes from the desk, not from the field, because entering a book can identify its
    // borrower; the number field is overwritten to match.
    if (const std::optional<Reader>& r = m_desk->reader()) {
        m_reader->numberField()->setText(r->number);
        m_reader->showReader(*r);
        m_onLoan->setText(QString::number(m_desk->onLoan()));
    } else {
        m_reader->clearReader();
    }
}

void BookReturnWindow::showOutcome(const Outcome& outcome) {
    // The desk's "no open loans" message counts as a normal result, so it is shown as success; an
    // empty message shows nothing.
    if (outcome.message == ItemKind::books().messages.noOpenLoans)
        showSuccess(this, outcome.message);
    else if (!outcome.message.isEmpty())
        showNotice(this, outcome.message);
    // Only the reader and item focus targets move focus; any other value leaves it unchanged.
    QLineEdit* target = outcome.focus == focus::reader ? m_reader->numberField()
                        : outcome.focus == focus::item ? m_number
                                                       : nullptr;
    if (target) {
        target->setFocus();
        target->selectAll();
    }
}

void BookReturnWindow::lookupReader() {
    const std::optional<Outcome> found =
        attempt([this] { return m_desk->identifyReader(m_reader->number()); });
    if (!found)
        return;
    // The panel and list are redrawn before checking the outcome, so a failed lookup still clears
    // or updates what is shown.
    showDeskReader();
    refreshList();
    if (!found->ok) {
        showOutcome(*found);
        return;
    }
    // Once a reader is found, the book field is emptied for the first scan.
    m_number->clear();
    m_number->setFocus();
}

void BookReturnWindow::enterBook() {
    try {
        ReturnDesk::EntryResult r = m_desk->enterItem(m_number->text());
        Outcome outcome = r.outcome;
        // A number that matches several books comes back as candidates; the operator picks one by
        // ID, and cancelling returns without redrawing anything.
        if (!r.candidates.isEmpty()) {
            QList<qint64> ids;
            for (const ItemRow& item : r.candidates)
                ids << item.id;
            const std::optional<qint64> chosen = ItemChooser::pick(
                m_db, ItemKind::books().itemTable, bookChooserColumns(), ids, m_number);
            if (!chosen)
                return;
            outcome = m_desk->enterChosen(*chosen);
        }
        showDeskReader();
        refreshList();
        if (!outcome.ok) {
            showOutcome(outcome);
            return;
        }
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return;
    }
    // On success the number stays selected, so the next scan replaces it.
    m_number->setFocus();
    m_number->selectAll();
}

void BookReturnWindow::returnTicked() {
    const std::optional<Outcome> done = attempt([this] { return m_desk->commit(); });
    if (!done)
        return;
    if (!done->ok) {
        showOutcome(*done);
        return;
    }
    showSuccess(this, done->message);
    clearWindow();
}

void BookReturnWindow::clearWindow() {
    // The desk is cleared first, so refreshList draws an empty list and zero totals.
    m_desk->clear();
    resetReaderArea();
    m_number->clear();
    refreshList();
    m_reader->numberField()->setFocus();
}

DepositWindow* BookReturnWindow::depositWindow() {
    if (!m_deposit) {
        m_deposit = new DepositWindow(m_db, this);
        m_deposit->setOperatorName(operatorName());
        // The device is set to null, so this window cannot take reads from the shared ID card
        // device.
        m_deposit->setIdCardDevice(nullptr);
    }
    return m_deposit;
}

void BookReturnWindow::deductFromDeposit() {
    const Money total = m_desk->totals().total();
    // Nothing happens without lines, a reader or a non-zero total; for example, a single 2.50 fine
    // gives the text "2.50" as the amount to deduct.
    if (m_desk->lines().isEmpty() || total.isZero() || !m_desk->reader())
        return;
    DepositWindow* w = depositWindow();
    w->prefill(m_desk->reader()->number, DepositDirection::Deduct, total.toString(),
               QStringLiteral("书籍租金罚款"));
    // The call is modal; the deduction is recorded, or not, inside the deposit window, and the
    // return desk is left unchanged.
    w->exec();
}

} // namespace cangshu
