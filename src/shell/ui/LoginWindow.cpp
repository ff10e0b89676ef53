/*
 * Login dialog. At every showing it fills the operator list and the session values from the
 * database. On login it passes the chosen name and the typed password to cangshu::logIn, which
 * fills m_context.session. Success hides the window and emits loggedIn, and the object stays alive
 * while hidden. Esc and the cancel button emit cancelled, while closing from the title bar emits
 * closed, so the owner can end the application in two different ways.
 */
#include "LoginWindow.h"

#include "Artwork.h"
#include "shell/Login.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {
// The text put into the password box at each reload.
const QString kDefaultPassword = QStringLiteral("61730");
const QSize kBannerSize(520, 150);
} // namespace

LoginWindow::LoginWindow(ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("loginWindow"));
    setWindowTitle(QStringLiteral("登录"));
    // The window gets only a title bar and a close button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The deployment's banner when it has one, else ours.
    m_banner = new QLabel(this);
    // The banner file depends on plainShell. A missing or unreadable file falls back to a drawn
    // banner.
    const QString bannerFile =
        context.home().path(context.plainShell() ? QStringLiteral("photo/tsgtopoem.jpg")
                                                 : QStringLiteral("photo/tsgtop.jpg"));
    QPixmap banner;
    if (QFile::exists(bannerFile))
        banner.load(bannerFile);
    if (banner.isNull())
        banner = loginBanner(kBannerSize, QStringLiteral("图书馆管理系统"));
    // KeepAspectRatioByExpanding covers all of 520×150, and the fixed-size label cuts off whatever
    // extends past it.
    m_banner->setPixmap(
        banner.scaled(kBannerSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_banner->setFixedSize(kBannerSize);

    m_user = new QComboBox(this);
    // Not editable, so only names loaded from the database can be chosen.
    m_user->setEditable(false);
    m_user->setMinimumWidth(220);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->setContentsMargins(60, 16, 60, 4);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密  码："), m_password);

    m_login = new QPushButton(QStringLiteral("登录(&E)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_login->setDefault(true);
    m_login->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(60, 4, 60, 16);
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_cancel, &QPushButton::clicked, this, &LoginWindow::cancelled);
}

void LoginWindow::reload() {
    // Reset before loading, so a failed load leaves an empty session rather than the previous
    // operator's.
    m_context.session = OperatorSession();
    // This is one guarded block. If loading the session values throws, the user list is neither
    // cleared nor refilled.
    guarded(this, [&] {
        loadSessionValues(m_context.db(), m_context.config().backgroundPicture, &m_context.session);
        m_user->clear();
        m_user->addItems(operatorNames(m_context.db()));
    });
    if (m_user->count() > 0)
        m_user->setCurrentIndex(0);
    m_password->setText(kDefaultPassword);
    m_login->setFocus();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}

void LoginWindow::logIn() {
    Outcome o;
    if (!guarded(this, [&] {
            // The focus field of a refused Outcome decides the reaction. For "password", the box's
            // text is selected for retyping. Otherwise focus goes to the user list.
            o = cangshu::logIn(m_context.db(), m_user->currentText(), m_password->text(),
                               &m_context.session);
        }))
        return;
    if (!o.ok) {
        if (o.focus == QLatin1String("password")) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), o.message,
                            QMessageBox::Ok, this);
            box.exec();
            m_password->selectAll();
            m_password->setFocus();
        } else {
            showNotice(this, o.message);
            m_user->setFocus();
        }
        return;
    }
    // The dialog is hidden before the signal, so receivers act with the login window already out
    // of the way.
    hide();
    emit loggedIn();
}

// QDialog::reject is not called, so Esc leaves the dialog open and only emits cancelled.
void LoginWindow::reject() {
    emit cancelled();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

} // namespace cangshu
