/*
 * Installs one key filter that choosers share. A QObject owned by the picker watches the list and
 * each filter box. Enter on the list becomes the choose callback, and Down in a filter box moves
 * focus onto the list. The filter is deleted with its parent picker. The list is held through a
 * QPointer, so keys that arrive after the list is gone pass through untouched.
 */
#include "PickerKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace cangshu {

namespace {

class PickerKeys : public QObject {
public:
    PickerKeys(QWidget* picker, QAbstractItemView* list, const QList<QLineEdit*>& filters,
               std::function<void()> choose)
        : QObject(picker), m_list(list), m_choose(std::move(choose)) {
        list->installEventFilter(this);
        for (QLineEdit* f : filters) {
            f->installEventFilter(this);
            m_filters << f;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_list)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified keys are handled. The keypad flag is masked off so the keypad Enter
        // counts like Return, while Ctrl+Enter or Shift+Down pass through.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (m_list->currentIndex().isValid() && !key->isAutoRepeat())
                m_choose();
            // Enter on the list is consumed even when there is no current row, so it does not
            // reach the view or the dialog. Auto-repeat is ignored, so holding Enter chooses once.
            return true;
        }
        if (key->key() == Qt::Key_Down && m_filters.contains(watched)) {
            m_list->setFocus(Qt::TabFocusReason);
            const QAbstractItemModel* model = m_list->model();
            // Focus alone leaves no current row. So when rows exist, the first row is made
            // current, in its first shown column, which gives a later Enter a row to choose.
            if (!m_list->currentIndex().isValid() && model && model->rowCount() > 0)
                m_list->setCurrentIndex(model->index(0, firstShownColumn()));
            return true;
        }
        return false;
    }

private:
    // For a table view this is the lowest column that is not hidden, e.g. hidden 0 and shown 1
    // give 1. Other views, or all columns hidden, give 0.
    int firstShownColumn() const {
        const auto* table = qobject_cast<const QTableView*>(m_list.data());
        const int columns = m_list->model()->columnCount();
        for (int c = 0; table && c < columns; ++c)
            if (!table->isColumnHidden(c))
                return c;
        return 0;
    }

    QPointer<QAbstractItemView> m_list;
    QList<QObject*> m_filters;
    std::function<void()> m_choose;
};

} // namespace

void installPickerKeys(QWidget* picker, QAbstractItemView* list, const QList<QLineEdit*>& filters,
                       std::function<void()> choose) {
    new PickerKeys(picker, list, filters, std::move(choose));
}

} // namespace cangshu
