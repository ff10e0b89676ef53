/*
 * One dialog serves three reader status operations, chosen by kind: loss or found, cancellation,
 * and refund with the deposit. The kind indexes the title and action captions and decides which
 * extra widgets exist: radio buttons for loss, a deposit box for refund. The operator looks a
 * reader up by number, which fills the read-only name, type and deposit. act then asks for
 * confirmation and applies the operation to the shown reader, closing the dialog on success.
 */
#include "ReaderStatusWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cangshu {

ReaderStatusWindow::ReaderStatusWindow(Database& db, StatusWindowKind kind, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(kind), m_number(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_type(new QLineEdit(this)) {
    // Both arrays are indexed by int(kind), so their order has to follow the order of the
    // StatusWindowKind values.
    const char16_t* titles[] = {u"读者挂失", u"读者注销", u"读者退卡"};
    const char16_t* actions[] = {u"确定(&E)", u"注销(&E)", u"退卡(&E)"};
    setWindowTitle(QString::fromUtf16(titles[int(kind)]));

    m_name->setReadOnly(true);
    m_type->setReadOnly(true);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setAutoDefault(false);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    pick->setToolTip(QStringLiteral("选择读者"));
    pick->setAutoDefault(false);
    pick->setMaximumWidth(32);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(pick);
    numberRow->addWidget(find);

    auto* group = new QGroupBox(QStringLiteral("读者信息"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("读者编号："), numberRow);
    form->addRow(QStringLiteral("读者姓名："), m_name);
    form->addRow(QStringLiteral("读者类型："), m_type);
    // The deposit box is created only for refunds and the radio buttons only for loss. Later code
    // tests m_deposit before each use.
    if (kind == StatusWindowKind::Refund) {
        m_deposit = new QLineEdit(this);
        m_deposit->setReadOnly(true);
        form->addRow(QStringLiteral("退还押金："), m_deposit);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    if (kind == StatusWindowKind::Loss) {
        m_lose = new QRadioButton(QStringLiteral("挂失"), this);
        m_found = new QRadioButton(QStringLiteral("解挂"), this);
        m_lose->setChecked(true);
        auto* options = new QHBoxLayout;
        options->addWidget(m_lose);
        options->addWidget(m_found);
        options->addStretch();
        layout->addLayout(options);
    }
    m_action = new QPushButton(QString::fromUtf16(actions[int(kind)]), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // Neither button is auto-default, so Enter in the number field only triggers the lookup.
    m_action->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_action);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &ReaderStatusWindow::lookUp);
    connect(pick, &QPushButton::clicked, this, [this] {
        // A cancelled pick returns nothing. A picked number is put into the field and looked up at
        // once.
        if (const auto number = PickList::pick(m_db, readerPickList(), m_number)) {
            m_number->setText(*number);
            lookUp();
        }
    });
    connect(m_number, &QLineEdit::returnPressed, this, &ReaderStatusWindow::lookUp);
    // What is shown must belong to the number in the field: editing it asks for a new lookup.
    connect(m_number, &QLineEdit::textEdited, this, [this] {
        m_name->clear();
        m_type->clear();
        if (m_deposit)
            m_deposit->clear();
    });
    connect(m_action, &QPushButton::clicked, this, &ReaderStatusWindow::act);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

void ReaderStatusWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing starts empty, so a reused dialog shows no reader from last time. A deposit box
    // that does not exist is skipped.
    for (QLineEdit* f : {m_number, m_name, m_type, m_deposit})
        if (f)
            f->clear();
    m_number->setFocus();
}

bool ReaderStatusWindow::lookUp() {
    ReaderCheck check;
    // A guarded failure returns false and leaves the boxes as they were.
    if (!guarded(this, [&] { check = lookupReaderForStatus(m_db, m_number->text()); }))
        return false;
    // On a failed check the message is shown and the number is selected for retyping. On success
    // the field is rewritten with the number as stored, the other boxes are filled, and the
    // deposit gets two decimals.
    if (!check.passed()) {
        showNotice(this, check.outcome.message);
        m_number->selectAll();
        m_number->setFocus();
        return false;
    }
    m_number->setText(check.reader->number);
    m_name->setText(check.reader->name);
    m_type->setText(check.reader->type);
    if (m_deposit)
        m_deposit->setText(check.reader->deposit.toFixed2());
    return true;
}

StatusOperation ReaderStatusWindow::operation() const {
    // For loss, the 解挂 radio button chooses found and anything else chooses lose. Refund breaks
    // out of the switch to the final return.
    switch (m_kind) {
    case StatusWindowKind::Loss:
        return m_found->isChecked() ? StatusOperation::Found : StatusOperation::Lose;
    case StatusWindowKind::Cancel:
        return StatusOperation::Cancel;
    case StatusWindowKind::Refund:
        break;
    }
    return StatusOperation::Refund;
}

// Builds the Y/N question from the chosen operation, number and name. The refund text warns that
// the reader's data will be deleted.
QString ReaderStatusWindow::confirmation(const QString& number, const QString& name) const {
    switch (m_kind) {
    case StatusWindowKind::Loss:
        return QStringLiteral(
                   "您选择的操作为：[%1],当前读者：卡号为%2,姓名为%3,是否确定操作？[Y/N]")
            .arg(m_found->isChecked() ? QStringLiteral("解挂") : QStringLiteral("挂失"), number,
                 name);
    case StatusWindowKind::Cancel:
        return QStringLiteral("是否确定注销当前读者：卡号为%1,姓名为%2？[Y/N]").arg(number, name);
    case StatusWindowKind::Refund:
        break;
    }
    return QStringLiteral(
               "是否确定当前读者退卡：卡号为%1,姓名为%2,退卡后将删除此读者资料，是否确定？[Y/N]")
        .arg(number, name);
}

bool ReaderStatusWindow::act() {
    // Editing the number clears the name and type. Empty boxes therefore mean no successful lookup
    // for the current number, and act refuses until lookUp has succeeded.
    if (m_number->text().trimmed().isEmpty() || m_name->text().isEmpty() ||
        m_type->text().isEmpty()) {
        showNotice(this, QStringLiteral("请先输入读者编号！"));
        m_number->setFocus();
        return false;
    }
    // Answering no leaves everything unchanged.
    if (!askYesNo(this, confirmation(m_number->text(), m_name->text())))
        return false;
    Outcome o;
    if (!guarded(this, [&] {
            // The number, name and type are passed exactly as the boxes show them.
            o = applyStatusOperation(m_db, operation(), m_number->text(), m_name->text(),
                                     m_type->text());
        }))
        return false;
    // A refusal keeps the dialog open with focus on the number. Success shows the message and
    // closes the dialog.
    if (!o.ok) {
        showNotice(this, o.message);
        m_number->setFocus();
        return false;
    }
    showSuccess(this, o.message);
    accept();
    return true;
}

} // namespace cangshu
