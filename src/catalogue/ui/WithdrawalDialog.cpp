/*
 * Withdrawal dialog for one item kind. A WithdrawalDesk holds the looked-up item between user
 * steps. Typing a number and pressing Return, or choosing one from the pick list, runs findItem.
 * findItem may ask the user to choose among several candidates or to confirm a lent item, then
 * fills the read-only boxes. withdrawFound checks that the desk holds the number in the box and
 * records the date, reason, remark and operator name. Every show event empties the form and sets
 * the date to the database's today.
 */
#include "WithdrawalDialog.h"

#include "core/Money.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// A null value gives empty text; the kind's price column is formatted through Money; any other
// value uses its string form.
QString shownText(const QVariant& v, const QString& column, const ItemKind& kind) {
    if (v.isNull())
        return {};
    if (column == kind.priceColumn)
        return Money::fromVariant(v).toString();
    return v.toString();
}

} // namespace

WithdrawalDialog::WithdrawalDialog(Database& db, const ItemKind& kind, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(kind), m_desk(db, kind, true),
      m_number(new QLineEdit(this)), m_date(new QDateEdit(this)), m_reason(new QLineEdit(this)),
      m_remark(new QPlainTextEdit(this)) {
    const WithdrawalTexts& t = withdrawalTexts(kind);
    setWindowTitle(t.dialogTitle);
    // Removes the title-bar context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* info = new QGroupBox(t.infoGroup, this);
    auto* grid = new QGridLayout(info);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128);"));
    auto* find = new QPushButton(QStringLiteral("查找(&E)"), info);
    find->setObjectName(QStringLiteral("查找"));
    find->setAutoDefault(false);
    grid->addWidget(new QLabel(t.numberLabel, info), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(find, 0, 2);
    // Shown fields are laid out two per row: field i goes to row 1 + i/2 and column (i%2)*3. For
    // example, i = 3 puts its label at row 2, column 3 and its box at columns 4–5, because
    // right-hand boxes span two columns.
    for (int i = 0; i < t.shownFields.size(); ++i) {
        auto* box = new QLineEdit(info);
        box->setReadOnly(true);
        // With click focus only, Tab skips these read-only boxes.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setObjectName(t.shownFields[i].second);
        m_shown << box;
        const int row = 1 + i / 2, column = (i % 2) * 3;
        grid->addWidget(new QLabel(t.shownFields[i].first, info), row, column);
        grid->addWidget(box, row, column + 1, 1, column == 0 ? 1 : 2);
    }

    auto* note = new QGroupBox(QStringLiteral("注销信息"), this);
    auto* form = new QGridLayout(note);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setObjectName(QStringLiteral("date"));
    m_reason->setObjectName(QStringLiteral("reason"));
    m_remark->setObjectName(QStringLiteral("remark"));
    m_remark->setMaximumHeight(80);
    form->addWidget(new QLabel(QStringLiteral("注销日期："), note), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("注销原因："), note), 1, 0);
    form->addWidget(m_reason, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注："), note), 2, 0, Qt::AlignTop);
    form->addWidget(m_remark, 2, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* close = new QPushButton(QStringLiteral("关闭ESC"), this);
    ok->setObjectName(QStringLiteral("确定"));
    close->setObjectName(QStringLiteral("关闭ESC"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // No button is auto-default, so Return in the number box only triggers findItem through
    // returnPressed.
    for (QPushButton* b : {ok, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // The fixed size constraint makes the dialog take its layout's size hint, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_number, &QLineEdit::returnPressed, this, &WithdrawalDialog::findItem);
    connect(find, &QPushButton::clicked, this, &WithdrawalDialog::pickItem);
    connect(ok, &QPushButton::clicked, this, &WithdrawalDialog::withdrawFound);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void WithdrawalDialog::setOneToOne(bool oneToOne) {
    m_desk.setOneToOne(oneToOne);
}

void WithdrawalDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs on every show event, so the form is cleared and the date reset each time.
    m_number->clear();
    clearItem();
    m_reason->clear();
    m_remark->clear();
    m_date->setDate(m_db.today());
    m_number->setFocus();
}

void WithdrawalDialog::clearItem() {
    // Clears what the desk holds as well as the boxes, so withdrawFound's holds check sees nothing
    // after a reset.
    m_desk.forget();
    for (QLineEdit* box : std::as_const(m_shown))
        box->clear();
}

void WithdrawalDialog::fill(const QVariantMap& row) {
    const WithdrawalTexts& t = withdrawalTexts(m_kind);
    for (int i = 0; i < m_shown.size(); ++i)
        m_shown[i]->setText(
            shownText(row.value(t.shownFields[i].second), t.shownFields[i].second, m_kind));
}

void WithdrawalDialog::findItem() {
    const WithdrawalTexts& t = withdrawalTexts(m_kind);
    // Shared reset used after a failed or declined lookup: empty the number box, drop the held
    // item, and return focus for the next entry.
    auto again = [this] {
        m_number->clear();
        clearItem();
        m_number->setFocus();
    };
    guarded(this, [&] {
        WithdrawalDesk::FindResult r = m_desk.find(m_number->text());
        // Candidates mean the number matched several items; the user picks one by id and the desk
        // then resolves that choice.
        if (!r.candidates.isEmpty()) {
            QList<qint64> ids;
            for (const QVariantMap& c : std::as_const(r.candidates))
                ids << c.value(QStringLiteral("ID"), c.value(QStringLiteral("id"))).toLongLong();
            const std::optional<qint64> chosen = ItemChooser::pick(
                m_db, m_kind.itemTable, itemChooserColumns(m_kind), ids, m_number);
            // Cancelling the chooser returns without showing anything or clearing the box.
            if (!chosen)
                return;
            r = m_desk.choose(*chosen);
        }
        if (!r.outcome.ok) {
            showNotice(this, r.outcome.message);
            again();
            return;
        }
        fill(*m_desk.found());
        // The lent item's details are shown before the question; declining resets the form the
        // same way a failed lookup does.
        if (r.askLent && !askYesNo(this, t.lentQuestion, QStringLiteral("提示"))) {
            again();
            m_number->selectAll();
        }
    });
}

void WithdrawalDialog::pickItem() {
    // Only books and periodicals are withdrawn, and both have a pick list.
    const std::optional<PickListSpec> list = itemPickList(m_kind);
    // A kind without a pick list leaves the find button with nothing to do.
    if (!list)
        return;
    if (const std::optional<QString> chosen = PickList::pick(m_db, *list, m_number)) {
        // The chosen number goes into the box and is looked up as if typed.
        m_number->setText(*chosen);
        findItem();
    }
}

bool WithdrawalDialog::withdrawFound() {
    const WithdrawalTexts& t = withdrawalTexts(m_kind);
    // The number now in the box must still be held by the desk, so emptying the box or a reset
    // lookup blocks the withdrawal.
    if (!m_desk.holds(m_number->text())) {
        showNotice(this, t.nothingFound);
        m_number->setFocus();
        return false;
    }
    if (!askYesNo(this, t.confirm, QStringLiteral("提示")))
        return false;
    // Database errors are shown by the guard and give no value; a refusal by the desk comes back
    // as an outcome with ok false.
    const std::optional<Outcome> o = guardedValue(this, [&] {
        return m_desk.withdraw(m_number->text(), {m_date->date(), m_reason->text(),
                                                  m_remark->toPlainText(), m_operator});
    });
    if (!o)
        return false;
    if (!o->ok) {
        showNotice(this, o->message);
        m_number->setFocus();
        return false;
    }
    showSuccess(this, o->message);
    // The date, reason and remark stay for the next item.
    m_number->clear();
    clearItem();
    m_number->setFocus();
    return true;
}

} // namespace cangshu
