/*
 * Runs the modal 读者充扣押金 dialog, which adds to or deducts from a reader's deposit. A reader is
 * looked up by typed number, by pick list or by an ID card read. queryReader vets the reader and
 * remembers the number in m_queried. record then accepts only that number, validates the request
 * with checkDeposit, asks for confirmation and stores it with recordDeposit. Callers can call
 * prefill before exec to set the reader, direction, amount and note. showEvent then resets the
 * operator and date, and puts focus on the amount if the reader query passed or on the number if
 * not.
 */
#include "DepositWindow.h"

#include "readers/CardDevices.h"
#include "readers/Photos.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace cangshu {

DepositWindow::DepositWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_number(new QLineEdit(this)), m_name(new QLineEdit(this)),
      m_type(new QLineEdit(this)), m_balance(new QLineEdit(this)), m_idNumber(new QLineEdit(this)),
      m_photo(new QLabel(this)), m_payIn(new QRadioButton(QStringLiteral("充押金"), this)),
      m_deduct(new QRadioButton(QStringLiteral("扣押金"), this)), m_amount(new QLineEdit(this)),
      m_date(new QDateEdit(this)), m_operatorField(new QLineEdit(this)),
      m_note(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("读者充扣押金"));
    auto* group = new QGroupBox(QStringLiteral("读者信息"), this);
    auto* grid = new QGridLayout(group);

    auto* pick = new QToolButton(group);
    pick->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    pick->setToolTip(QStringLiteral("选择读者"));
    pick->setFocusPolicy(Qt::NoFocus);
    auto* idCard = new QPushButton(QStringLiteral("读身份证"), group);
    idCard->setAutoDefault(false);
    idCard->setFocusPolicy(Qt::NoFocus);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(pick);
    numberRow->addWidget(idCard);

    // Shown-only fields are read-only and take focus only on click, so Tab skips them.
    for (QLineEdit* e : {m_name, m_type, m_balance, m_operatorField}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    m_number->setObjectName(QStringLiteral("readerNumber"));
    m_amount->setObjectName(QStringLiteral("amount"));
    // 0.00 is the balance shown before any reader is queried; clearFields restores it.
    m_balance->setText(QStringLiteral("0.00"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_payIn->setChecked(true);
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(60);

    int row = 0;
    // add puts a caption in column 0 and the widget in column 1 of the next row; the counter is
    // shared with the photo placement below.
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(w, row++, 1);
    };
    auto* numberWidget = new QWidget(group);
    numberWidget->setLayout(numberRow);
    numberRow->setContentsMargins(0, 0, 0, 0);
    add(QStringLiteral("读者编号："), numberWidget);
    add(QStringLiteral("读者姓名："), m_name);
    add(QStringLiteral("读者类型："), m_type);
    add(QStringLiteral("读者押金："), m_balance);
    add(QStringLiteral("身份证号:"), m_idNumber);
    auto* direction = new QWidget(group);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->setContentsMargins(0, 0, 0, 0);
    directionRow->addWidget(m_payIn);
    directionRow->addWidget(m_deduct);
    directionRow->addStretch();
    // The direction radios get an empty caption so they line up with the fields.
    add(QString(), direction);
    add(QStringLiteral("充扣金额："), m_amount);
    add(QStringLiteral("充扣日期："), m_date);
    add(QStringLiteral("操 作 员："), m_operatorField);
    add(QStringLiteral("备    注："), m_note);

    m_photo->setFixedSize(96, 120);
    m_photo->setFrameShape(QFrame::StyledPanel);
    m_photo->setScaledContents(true);
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("读者照片"), group));
    photoBox->addWidget(m_photo);
    photoBox->addStretch();
    // The photo spans the first five rows, from reader number to ID number, in column 2; column 1
    // takes the spare width.
    grid->addLayout(photoBox, 0, 2, 5, 1);
    grid->setColumnStretch(1, 1);

    auto* ok = new QPushButton(QStringLiteral("确定(&E)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    ok->setObjectName(QStringLiteral("确定"));
    for (QPushButton* b : {ok, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(m_number, &QLineEdit::returnPressed, this, &DepositWindow::queryReader);
    connect(pick, &QToolButton::clicked, this, &DepositWindow::pickReader);
    connect(idCard, &QPushButton::clicked, this, &DepositWindow::readIdCard);
    connect(ok, &QPushButton::clicked, this, &DepositWindow::record);
    // Closing rejects the dialog and leaves the fields as they are; only a successful record
    // clears them.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DepositWindow::setOperatorName(const QString& name) {
    m_operator = name;
    m_operatorField->setText(name);
}

void DepositWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimized window, keep what the operator was doing;
    // only a show from the program resets the date and focus.
    if (event->spontaneous())
        return;
    m_operatorField->setText(m_operator);
    m_date->setDate(m_db.today());
    // A scanned card goes to the reader number; a prefilled reader waits for the amount.
    focusOn(m_queried ? focus::amount : focus::reader);
}

void DepositWindow::focusOn(const QString& field) {
    // Any field name other than the amount sends focus to the reader number.
    QLineEdit* target = field == focus::amount ? m_amount : m_number;
    target->setFocus();
    target->selectAll();
}

bool DepositWindow::queryReader() {
    ReaderCheck check;
    // A false result from guarded returns false with m_queried unchanged.
    if (!guarded(this, [&] { check = lookupReaderForDeposit(m_db, m_number->text()); }))
        return false;
    if (!check.passed()) {
        // A failed check forgets the previous reader, so record refuses until a reader passes
        // again.
        m_queried.reset();
        showNotice(this, check.outcome.message);
        focusOn(focus::reader);
        return false;
    }
    const Reader& r = *check.reader;
    m_queried = r.number;
    // The number is rewritten as the database returns it, so the text record compares after
    // trimming matches m_queried.
    m_number->setText(r.number);
    m_name->setText(r.name);
    m_type->setText(r.type);
    m_balance->setText(r.deposit.toFixed2());
    m_idNumber->setText(r.idNumber);
    const QImage photo = photoImage(r.photo);
    // A null image, for a reader without a photo, clears the label.
    m_photo->setPixmap(photo.isNull() ? QPixmap() : QPixmap::fromImage(photo));
    m_amount->setFocus();
    return true;
}

void DepositWindow::prefill(const QString& readerNumber, DepositDirection direction,
                            const QString& amount, const QString& note) {
    m_number->setText(readerNumber);
    // The query runs first, so that a failed lookup leaves m_queried empty and showEvent then
    // focuses the reader number; the direction, amount and note are set either way.
    queryReader();
    (direction == DepositDirection::Deduct ? m_deduct : m_payIn)->setChecked(true);
    m_amount->setText(amount);
    m_note->setPlainText(note);
}

bool DepositWindow::record() {
    DepositRequest request;
    // The number is trimmed here but the amount text is passed as typed; checkDeposit validates
    // it.
    request.readerNumber = m_number->text().trimmed();
    request.direction = m_deduct->isChecked() ? DepositDirection::Deduct : DepositDirection::PayIn;
    request.amountText = m_amount->text();
    request.date = m_date->date();
    request.note = m_note->toPlainText();
    request.operatorName = m_operator;
    // Only the reader shown may be charged: a number typed since the query is not vetted.
    if (!m_queried || *m_queried != request.readerNumber) {
        showNotice(this, QStringLiteral("请先输入读者编号！"));
        focusOn(focus::reader);
        return false;
    }
    // Validation comes before the question, so a bad amount is reported without asking for
    // confirmation.
    const Outcome checked = checkDeposit(request);
    if (!checked.ok) {
        showNotice(this, checked.message);
        focusOn(checked.focus);
        return false;
    }
    const QString question = request.direction == DepositDirection::Deduct
                                 ? QStringLiteral("是否确定扣押金？")
                                 : QStringLiteral("是否确定充押金？");
    if (!askYesNo(this, question, QStringLiteral("提示")))
        return false;
    // done is read only if guarded returns true.
    Outcome done;
    if (!guarded(this, [&] { done = recordDeposit(m_db, request); }))
        return false;
    if (!done.ok) {
        showNotice(this, done.message);
        focusOn(done.focus);
        return false;
    }
    showSuccess(this, done.message);
    // Fields are cleared before accept, so a kept dialog opens empty next time.
    clearFields();
    accept();
    return true;
}

void DepositWindow::clearFields() {
    // Resetting m_queried is needed: without it, a number typed next time could be charged
    // unvetted if it matched the old reader.
    m_queried.reset();
    for (QLineEdit* e : {m_number, m_name, m_type, m_idNumber, m_amount})
        e->clear();
    m_balance->setText(QStringLiteral("0.00"));
    m_note->clear();
    m_payIn->setChecked(true);
    m_operatorField->setText(m_operator);
    m_photo->setPixmap(QPixmap());
}

void DepositWindow::pickReader() {
    // Cancelling the pick list leaves the current number and reader untouched.
    if (const std::optional<QString> chosen = PickList::pick(m_db, readerPickList(), m_number)) {
        m_number->setText(*chosen);
        queryReader();
    }
}

void DepositWindow::readIdCard() {
    // The beep callback is given to the card read; a failed read with an empty message shows
    // nothing.
    const IdCardRead r = cangshu::readIdCard(m_idCard, [] { QApplication::beep(); });
    if (!r.read) {
        if (!r.outcome.message.isEmpty())
            showNotice(this, r.outcome.message);
        return;
    }
    // The card's ID number is shown even when no reader has it, so the operator can see what was
    // read.
    m_idNumber->setText(r.card.idNumber.trimmed());
    // Only a reader found by ID number is queried; otherwise the reader fields keep their previous
    // values.
    guarded(this, [&] {
        if (const std::optional<Reader> reader =
                findReaderByIdNumber(m_db, r.card.idNumber.trimmed())) {
            m_number->setText(reader->number);
            queryReader();
        }
    });
}

} // namespace cangshu
