/*
 * Makes the save and cancel buttons of small editors and returns them in a right-aligned row for
 * the caller to add to the dialog's layout. Save only runs the callback, which must accept or
 * close the dialog itself on success. Cancel rejects.
 */
#include "SaveCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace cangshu {

QHBoxLayout* saveCancelRow(QDialog* dialog, const std::function<void()>& save) {
    auto* saveButton = new QPushButton(QStringLiteral("保存(&S)"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    saveButton->setObjectName(QStringLiteral("保存"));
    cancel->setObjectName(QStringLiteral("取消"));
    saveButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [save] { save(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancel);
    return buttons;
}

} // namespace cangshu
