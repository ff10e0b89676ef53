/*
 * Base list window for record management. The constructor passes each subclass's spec through
 * recordSpec before the base ListWindow sees it. setMode switches the grid between editable
 * management and read-only query use. openDialog and deleteCurrent do nothing outside management
 * mode. deleteCurrent asks first, runs the subclass's deleteRecord under the action guard and then
 * reloads the grid.
 */
#include "RecordListWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/WindowOpener.h"

#include <QPushButton>

namespace cangshu {

// recordSpec runs in the initialiser list, so the flags it forces replace whatever the subclass's
// spec set.
RecordListWindow::RecordListWindow(Database& db, const Home& home, ListWindowSpec setup,
                                   QString dialogKey, QWidget* parent)
    : ListWindow(db, home, recordSpec(std::move(setup)), ListMode::Management, parent),
      m_dialogKey(std::move(dialogKey)) {}

ListWindowSpec RecordListWindow::recordSpec(ListWindowSpec s) {
    s.searchShape = SearchShape::PerField;
    s.allExportFormats = false;
    s.selectRows = true;
    s.relistOnShow = true;
    s.freshSearchOnShow = true;
    return s;
}

void RecordListWindow::setMode(ListMode mode) {
    m_management = mode == ListMode::Management;
    showEditingCommands(m_management);
    // Management editing follows the table's own rules; query mode clears the editable fields and
    // turns off edit triggers, so no cell can be edited.
    if (m_management) {
        grid()->setManagement(definition().table);
    } else {
        grid()->model()->setEditable({});
        grid()->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

// showAll relists only when openWindow returns true.
void RecordListWindow::openDialog() {
    if (m_management && openWindow(m_dialogKey, {}, this))
        showAll();
}

qint64 RecordListWindow::currentId() const {
    const QModelIndex current = grid()->view()->currentIndex();
    // Callers treat 0 as "nothing selected", so a record whose key is 0 cannot be re-shelved or
    // deleted.
    if (!current.isValid())
        return 0;
    return grid()->model()->fieldValue(current.row(), definition().keyColumn).toLongLong();
}

bool RecordListWindow::listFirstOf(const QString& first, const QVariant& firstValue,
                                   const QString& second, const QVariant& secondValue) {
    // A database error is reported by the guard and yields no value, so nothing is listed and
    // false is returned.
    const std::optional<bool> found = guardedValue(this, [&] {
        return hasRows(db(), listQuery().narrowedTo({first, {firstValue}}));
    });
    if (!found)
        return false;
    return *found ? listWhere(first, {firstValue}) : listWhere(second, {secondValue});
}

bool RecordListWindow::deleteCurrent() {
    const qint64 id = currentId();
    if (!m_management || id == 0)
        return false;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前记录？"), QStringLiteral("提示")))
        return false;
    // A failed delete returns false without reloading, so the grid still shows the row.
    if (!guarded(this, [&] { deleteRecord(id); }))
        return false;
    return grid()->reload();
}

} // namespace cangshu
