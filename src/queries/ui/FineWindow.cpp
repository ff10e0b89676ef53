/*
 * Records one loss fine for one reader. The reader can be identified by number, by the pick list
 * or by an ID card, and each of these ends in lookup(), which fills the reader boxes and keeps the
 * found reader in m_reader. save() builds a FineRequest from m_reader and the fine fields and
 * hands it to recordFine, closing the dialog on success. deductFromDeposit() checks the same
 * request and passes the reader number, amount and a note to the "Deposit" window instead. Typing
 * in the number box after a lookup clears m_reader, and every showing resets all fields through
 * clear().
 */
#include "FineWindow.h"

#include "readers/CardDevices.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"
#include "widgets/WindowOpener.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cangshu {

namespace {
// Boxes for the looked-up reader's name, gender and type: the user cannot edit them, and with
// click focus only, Tab passes over them.
QLineEdit* displayBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}
} // namespace

FineWindow::FineWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_number(new QLineEdit(this)), m_pick(new QPushButton(this)),
      m_name(displayBox(this)), m_gender(displayBox(this)), m_type(displayBox(this)),
      m_idNumber(new QLineEdit(this)), m_photo(new QLabel(this)), m_amount(new QLineEdit(this)),
      m_title(new QLineEdit(this)), m_date(new QDateEdit(this)),
      m_deduct(new QPushButton(QStringLiteral("从押金里扣"), this)),
      m_note(new QPlainTextEdit(this)), m_ok(new QPushButton(QStringLiteral("确定"), this)) {
    setWindowTitle(QStringLiteral("丢失罚款"));

    auto* readerGroup = new QGroupBox(QStringLiteral("读者信息"), this);
    auto* readerForm = new QFormLayout;
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number, 1);
    m_pick->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_pick->setToolTip(QStringLiteral("选择读者"));
    // The button is not auto-default, so Enter in the dialog's line edits does not press it. With
    // no focus, it stays out of the tab chain.
    m_pick->setAutoDefault(false);
    m_pick->setFocusPolicy(Qt::NoFocus);
    numberRow->addWidget(m_pick);
    auto* idCard = new QPushButton(QStringLiteral("读身份证"), this);
    idCard->setAutoDefault(false);
    idCard->setFocusPolicy(Qt::NoFocus);
    numberRow->addWidget(idCard);
    readerForm->addRow(QStringLiteral("读者编号："), numberRow);
    readerForm->addRow(QStringLiteral("读者姓名："), m_name);
    readerForm->addRow(QStringLiteral("读者性别："), m_gender);
    readerForm->addRow(QStringLiteral("读者类型："), m_type);
    readerForm->addRow(QStringLiteral("身份证号"), m_idNumber);
    // showReader scales each photo to exactly this 110×140 size.
    m_photo->setFixedSize(110, 140);
    m_photo->setFrameShape(QFrame::StyledPanel);
    m_photo->setAlignment(Qt::AlignCenter);
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("读者照片"), readerGroup), 0, Qt::AlignHCenter);
    photoBox->addWidget(m_photo);
    photoBox->addStretch();
    auto* readerRow = new QHBoxLayout(readerGroup);
    readerRow->addLayout(readerForm, 1);
    readerRow->addLayout(photoBox);

    auto* fineGroup = new QGroupBox(QStringLiteral("罚款信息"), this);
    auto* fineForm = new QFormLayout(fineGroup);
    fineForm->addRow(QStringLiteral("罚款金额："), m_amount);
    fineForm->addRow(QStringLiteral("书籍名称："), m_title);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date, 1);
    m_deduct->setAutoDefault(false);
    // Without the deposits window (a fine window on its own) there is nothing to deduct in.
    m_deduct->setEnabled(canOpenWindow(QStringLiteral("Deposit")));
    dateRow->addWidget(m_deduct);
    fineForm->addRow(QStringLiteral("罚款日期："), dateRow);

    auto* noteGroup = new QGroupBox(QStringLiteral("备注信息"), this);
    auto* noteLayout = new QVBoxLayout(noteGroup);
    // With this set, Tab leaves the note for the OK button, following the tab order set below,
    // instead of inserting a tab character.
    m_note->setTabChangesFocus(true);
    m_note->setMinimumHeight(60);
    noteLayout->addWidget(m_note);

    auto* close = new QPushButton(QStringLiteral("关闭ESC"), this);
    close->setAutoDefault(false);
    m_ok->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(readerGroup);
    layout->addWidget(fineGroup);
    // The stretch factor gives any extra height to the note group only.
    layout->addWidget(noteGroup, 1);
    layout->addLayout(buttons);

    // Enter in the number box runs the lookup; the result is discarded here.
    connect(m_number, &QLineEdit::returnPressed, this, &FineWindow::lookup);
    // A number typed after the lookup is not the reader shown: drop the reader.
    connect(m_number, &QLineEdit::textEdited, this, [this] {
        // The check skips the reset when no reader is shown. textEdited fires only for typing, so
        // a number put in by setText in pickReader or readIdCard keeps the reader.
        if (m_reader)
            showReader(std::nullopt);
    });
    connect(m_pick, &QPushButton::clicked, this, &FineWindow::pickReader);
    connect(idCard, &QPushButton::clicked, this, &FineWindow::readIdCard);
    // Enter in the amount box only moves focus to OK. Nothing is saved until OK is clicked.
    connect(m_amount, &QLineEdit::returnPressed, m_ok, qOverload<>(&QWidget::setFocus));
    connect(m_deduct, &QPushButton::clicked, this, &FineWindow::deductFromDeposit);
    connect(m_ok, &QPushButton::clicked, this, &FineWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // This is the default picker: the shared reader pick list, shown against the number box. A
    // cancelled pick becomes an empty string, which pickReader ignores. Setting a picker also
    // makes the pick button visible, and setting an empty one hides it again.
    setReaderPicker([this](QWidget*) {
        return PickList::pick(m_db, readerPickList(), m_number).value_or(QString());
    });
    // The tab chain goes from the number straight to the fine fields, skipping the reader display
    // boxes.
    setTabOrder(m_number, m_amount);
    setTabOrder(m_amount, m_title);
    setTabOrder(m_title, m_date);
    setTabOrder(m_date, m_note);
    setTabOrder(m_note, m_ok);
    resize(560, 560);
}

void FineWindow::setReaderPicker(std::function<QString(QWidget*)> picker) {
    m_picker = std::move(picker);
    m_pick->setVisible(bool(m_picker));
}

// The fields are reset after the base class's handling, so a dialog shown again starts empty
// rather than as it was left.
void FineWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    clear();
}

void FineWindow::clear() {
    m_number->clear();
    // showReader with no reader leaves the ID number box alone, so the ID number box is cleared
    // separately.
    showReader(std::nullopt);
    m_idNumber->clear();
    // The amount starts as "0", and lookup selects it so typing replaces it.
    m_amount->setText(QStringLiteral("0"));
    m_title->clear();
    // The date is taken from the database's today, not read from a clock here.
    m_date->setDate(m_db.today());
    m_note->clear();
    m_number->setFocus();
}

// When there is no reader, the ID number box is left unchanged. A number read from a card
// therefore survives a failed lookup. Photo bytes that are empty or fail to decode leave the
// pixmap null, which clears the label.
void FineWindow::showReader(const std::optional<Reader>& reader) {
    m_reader = reader;
    m_name->setText(reader ? reader->name : QString());
    m_gender->setText(reader ? reader->gender : QString());
    m_type->setText(reader ? reader->type : QString());
    if (reader)
        m_idNumber->setText(reader->idNumber);
    QPixmap photo;
    if (reader && !reader->photo.isEmpty())
        photo.loadFromData(reader->photo);
    m_photo->setPixmap(photo.isNull() ? QPixmap()
                                      : photo.scaled(m_photo->size(), Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation));
}

// Any value other than focus::amount, including an empty or unknown focus from an Outcome, goes to
// the reader number.
void FineWindow::focusField(const QString& focus) {
    if (focus == focus::amount) {
        m_amount->setFocus();
        m_amount->selectAll();
    } else {
        m_number->setFocus();
        m_number->selectAll();
    }
}

// An empty optional from guardedValue ends the lookup with false and leaves the fields as they
// were. A failed check clears the reader and returns to the number box. A passed check shows the
// reader and moves to the amount.
bool FineWindow::lookup() {
    const std::optional<ReaderCheck> looked =
        guardedValue(this, [&] { return lookupReaderForFine(m_db, m_number->text()); });
    if (!looked)
        return false;
    const ReaderCheck& check = *looked;
    if (!check.passed()) {
        showReader(std::nullopt);
        showNotice(this, check.outcome.message);
        focusField(focus::reader);
        return false;
    }
    showReader(check.reader);
    m_amount->setFocus();
    m_amount->selectAll();
    return true;
}

// When nothing is read, a notice appears only if the read carries a message. Otherwise the method
// returns silently.
void FineWindow::readIdCard() {
    const IdCardRead read = cangshu::readIdCard(m_idCard);
    if (!read.read) {
        if (!read.outcome.message.isEmpty())
            showNotice(this, read.outcome.message);
        return;
    }
    // The ID number is set before the reader search, so it stays even when no reader has it. A
    // failed search leaves the reader number and the reader as they were.
    m_idNumber->setText(read.card.idNumber);
    guarded(this, [&] {
        if (const auto reader = findReaderByIdNumber(m_db, read.card.idNumber)) {
            m_number->setText(reader->number);
            // The lookup runs inside the guard, and its result is not used here.
            lookup();
        }
    });
}

// This does nothing without a picker or when the pick returns an empty number.
void FineWindow::pickReader() {
    if (!m_picker)
        return;
    const QString number = m_picker(this);
    if (number.isEmpty())
        return;
    m_number->setText(number);
    lookup();
}

FineRequest FineWindow::request() const {
    // Only the reader the lookup found counts, never the text typed since.
    return {m_reader ? m_reader->number : QString(), m_amount->text(), m_title->text(),
            m_date->date(), m_note->toPlainText()};
}

// recordFine does the checking. On failure, the outcome's message is shown and its focus field is
// selected, and the dialog stays open. On success, accept() closes it.
bool FineWindow::save() {
    const std::optional<Outcome> recorded =
        guardedValue(this, [&] { return recordFine(m_db, request()); });
    if (!recorded)
        return false;
    const Outcome& outcome = *recorded;
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        focusField(outcome.focus);
        return false;
    }
    showSuccess(this, outcome.message);
    accept();
    return true;
}

// The request is checked with checkFine before the hand-over, and a failed check is reported like
// a failed save. The amount is trimmed, and the book title is appended to the note text. No fine
// is recorded by this method, and the result is whatever openWindow returns.
bool FineWindow::deductFromDeposit() {
    const FineRequest r = request();
    const Outcome checked = checkFine(r);
    if (!checked.ok) {
        showNotice(this, checked.message);
        focusField(checked.focus);
        return false;
    }
    const DepositHandOver handOver{r.readerNumber, r.amountText.trimmed(),
                                   QStringLiteral("丢失罚款,书名:") + r.itemTitle};
    return openWindow(QStringLiteral("Deposit"), QVariant::fromValue(handOver), this);
}

} // namespace cangshu
