/*
 * Wraps modal QMessageBox dialogs: each public function picks an icon, a title, the buttons and a
 * default button, runs the box through run(), and turns the clicked standard button into nothing,
 * a bool or an Answer.
 */
#include "Messages.h"

#include <QMessageBox>

namespace cangshu {

namespace {
// exec() returns the StandardButton value of the clicked button, which the callers compare
// against.
int run(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return box.exec();
}
} // namespace

void showNotice(QWidget* parent, const QString& text) {
    run(parent, QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

void showSuccess(QWidget* parent, const QString& text) {
    run(parent, QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

void showError(QWidget* parent, const QString& text) {
    run(parent, QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

// The default button is No, so Enter declines. Only an explicit Yes returns true.
bool askYesNo(QWidget* parent, const QString& text, const QString& title) {
    return run(parent, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

bool askInformation(QWidget* parent, const QString& text) {
    return run(parent, QMessageBox::Information, QStringLiteral("提示确认"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool askToGoOn(QWidget* parent, const QString& text) {
    return run(parent, QMessageBox::Question, QStringLiteral("提示"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

Answer askYesNoCancel(QWidget* parent, const QString& text) {
    switch (run(parent, QMessageBox::Question, QStringLiteral("提示"), text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Anything other than Yes or No counts as Cancel, including Esc, which a box with a Cancel
    // button maps to that button.
    default:
        return Answer::Cancel;
    }
}

} // namespace cangshu
