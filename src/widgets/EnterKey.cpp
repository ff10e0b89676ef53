/*
 * Filters every key press in the application and turns a bare Enter or Return on a focused,
 * enabled push or tool button into one click of that button. Push buttons that are default or
 * auto-default are left to Qt. The filter is a child of the application, found again by its object
 * name, so a second install adds nothing.
 */
#include "EnterKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace cangshu {

namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries the keypad modifier, so only that modifier is allowed;
        // Shift+Enter or Ctrl+Return pass on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            // Qt clicks these itself.
            if (push->autoDefault() || push->isDefault())
                return false;
        } else if (!qobject_cast<QToolButton*>(button)) {
            return false; // check boxes and radio buttons keep Enter for the window
        }
        // A held key is swallowed without clicking, so holding Enter clicks the button only once.
        if (key->isAutoRepeat())
            return true;
        button->click();
        return true;
    }
};

} // namespace

void installEnterClicksFocusedButton() {
    const QString name = QStringLiteral("enterClicksFocusedButton");
    if (qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new EnterClicks(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace cangshu
