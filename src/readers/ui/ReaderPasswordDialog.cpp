/*
 * A dialog that sets or removes one stored reader's web catalogue password. The constructor asks
 * the database whether a password exists. That answer chooses the status text and whether 清除密码 is
 * enabled, and a database error counts as no password. 确定 runs store and 清除密码 runs clear. Each
 * accepts the dialog only when it returns true, so a refusal keeps it open for another try.
 */
#include "ReaderPasswordDialog.h"

#include "readers/ReaderPasswords.h"
#include "widgets/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

ReaderPasswordDialog::ReaderPasswordDialog(Database& db, const QString& readerNumber,
                                           const QString& readerName, QWidget* parent)
    : QDialog(parent), m_db(db), m_number(readerNumber) {
    setWindowTitle(QStringLiteral("设置网上密码"));
    setMinimumWidth(340);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("读者编号："), new QLabel(readerNumber, this));
    form->addRow(QStringLiteral("读者姓名："), new QLabel(readerName, this));
    m_password = new QLineEdit(this);
    m_repeat = new QLineEdit(this);
    for (QLineEdit* e : {m_password, m_repeat}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(200);
    }
    form->addRow(QStringLiteral("新密码："), m_password);
    form->addRow(QStringLiteral("确认密码："), m_repeat);
    bool has = false;
    try {
        // A database error here is swallowed, leaving has false: the dialog still opens, with
        // clearing disabled.
        has = hasReaderPassword(db, readerNumber);
    } catch (const DatabaseError&) {
    }
    auto* state = new QLabel(has ? QStringLiteral("该读者已有网上密码，保存后将被替换。")
                                 : QStringLiteral("该读者还没有网上密码。"),
                             this);
    auto* hint = new QLabel(QStringLiteral("读者凭读者编号和此密码登录网上图书馆，密码至少%1位。")
                                .arg(kReaderPasswordMinLength),
                            this);
    hint->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* remove =
        buttons->addButton(QStringLiteral("清除密码"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    remove->setObjectName(QStringLiteral("清除密码"));
    remove->setEnabled(has);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (store())
            accept();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (clear())
            accept();
    });
    // Only the reject-role button is tied to the box's rejected signal; the other two use their
    // own handlers above.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the first field moves to the second.
    connect(m_password, &QLineEdit::returnPressed, m_repeat, [this] { m_repeat->setFocus(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(state);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    m_password->setFocus();
}

bool ReaderPasswordDialog::store() {
    // When the two entries differ, only the confirmation box is cleared, so the operator retypes
    // just that one.
    if (m_password->text() != m_repeat->text()) {
        showNotice(this, QStringLiteral("两次输入的密码不一致！"));
        m_repeat->clear();
        m_repeat->setFocus();
        return false;
    }
    Outcome o;
    try {
        // A database error is shown as an error box. A refusal from setReaderPassword is shown as
        // a notice, and the first password is selected for retyping. In both cases the dialog
        // stays open.
        o = setReaderPassword(m_db, m_number, m_password->text());
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
    if (!o.ok) {
        showNotice(this, o.message);
        m_password->selectAll();
        m_password->setFocus();
        return false;
    }
    showSuccess(this, o.message);
    return true;
}

bool ReaderPasswordDialog::clear() {
    // Confirmation comes first; answering no returns false and changes nothing.
    if (!askYesNo(this,
                  QStringLiteral("是否清除该读者的网上密码？清除后该读者不能再登录网上图书馆。")))
        return false;
    try {
        clearReaderPassword(m_db, m_number);
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
    showSuccess(this, QStringLiteral("网上密码已清除！"));
    return true;
}

} // namespace cangshu
