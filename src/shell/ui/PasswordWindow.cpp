/*
 * Dialog that changes the logged-in operator's password. The caller sets the read-only user name,
 * and each showing clears the three password boxes. The OK button passes all four texts to
 * changePassword. A refusal keeps the dialog open, shows the message and moves focus to the field
 * the outcome names; success shows its message and accepts the dialog.
 */
#include "PasswordWindow.h"

#include "shell/Operators.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

PasswordWindow::PasswordWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setWindowTitle(QStringLiteral(" 管理员密码修改"));
    auto* group = new QGroupBox(QStringLiteral("基本信息"), this);
    m_user = new QLineEdit(group);
    // The name comes only from setOperator and cannot be typed or tabbed into, so the change
    // always applies to the name shown.
    m_user->setReadOnly(true);
    m_user->setFocusPolicy(Qt::NoFocus);
    m_old = new QLineEdit(group);
    m_new = new QLineEdit(group);
    m_confirm = new QLineEdit(group);
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确  认："), m_confirm);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    ok->setDefault(true);
    // OK is the default button, so Enter in a password box triggers OK and never Close.
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(ok, &QPushButton::clicked, this, &PasswordWindow::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordWindow::setOperator(const QString& name) {
    m_user->setText(name);
}

void PasswordWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Clearing on every show keeps typed passwords from lasting from one opening of the same
    // window to the next.
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->clear();
    m_old->setFocus();
}

void PasswordWindow::confirm() {
    Outcome o;
    // When guarded returns false, nothing else happens; o is read only after the call returned
    // true.
    if (!guarded(this, [&] {
            o = changePassword(m_db, m_user->text(), m_old->text(), m_new->text(),
                               m_confirm->text());
        }))
        return;
    if (!o.ok) {
        showNotice(this, o.message);
        // Focus follows o.focus: "new" and "confirm" pick those boxes, and any other value,
        // including an empty one, falls back to the old-password box.
        QLineEdit* focus = o.focus == QLatin1String("new")       ? m_new
                           : o.focus == QLatin1String("confirm") ? m_confirm
                                                                 : m_old;
        focus->setFocus();
        return;
    }
    showSuccess(this, o.message);
    accept();
}

} // namespace cangshu
