#pragma once
#include <QList>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace cangshu {

// The keys every chooser answers alike (pick lists, the class and publisher pickers, the
// choosers of found rows): Enter on the list chooses its current row; Down in a filter box
// moves into the list, onto its first row when none is current. `choose` runs only when the
// list has a current row.
void installPickerKeys(QWidget* picker, QAbstractItemView* list, const QList<QLineEdit*>& filters,
                       std::function<void()> choose);

} // namespace cangshu
