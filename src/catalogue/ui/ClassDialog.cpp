/*
 * Collects a class number and name in a modal form, and accepts only once
 * ClassTreeStore::checkDialog approves both. The save button calls save() instead of going through
 * the button box's accepted signal. A refused entry therefore keeps the dialog open, shows the
 * notice and puts focus on the field the outcome names. Cancel goes straight to reject().
 */
#include "ClassDialog.h"

#include "bibliography/ClassTree.h"
#include "widgets/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

ClassDialog::ClassDialog(QWidget* parent)
    : QDialog(parent), m_number(new QLineEdit(this)), m_name(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("添加修改图书类型"));
    auto* group = new QGroupBox(QStringLiteral("分类信息"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("分类号："), m_number);
    form->addRow(QStringLiteral("分类名："), m_name);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    // Drops every receiver of accepted, so the only path from the save button to accept() runs
    // through save() and its check.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(save, &QPushButton::clicked, this, &ClassDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void ClassDialog::setValues(const QString& number, const QString& name) {
    m_number->setText(number);
    m_name->setText(name);
}

QString ClassDialog::number() const {
    return m_number->text();
}

QString ClassDialog::name() const {
    return m_name->text();
}

void ClassDialog::save() {
    const Outcome checked = ClassTreeStore::checkDialog(number(), name());
    if (!checked.ok) {
        showNotice(this, checked.message);
        (checked.focus == QStringLiteral("name") ? m_name : m_number)->setFocus();
        return;
    }
    accept();
}

void ClassDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set after the base show, so the number box has focus every time the dialog appears.
    m_number->setFocus();
}

} // namespace cangshu
