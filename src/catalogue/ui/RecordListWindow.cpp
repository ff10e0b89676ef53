#include "RecordListWindow.h"

#include "widgets/FieldConditionWindow.h"
#include "widgets/Messages.h"
#include "widgets/QuickSearchRow.h"
#include "widgets/WindowOpener.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

RecordListWindow::RecordListWindow(Database& db, const Home& home, ListWindowSpec spec,
                                   QStringList managementCommands, QString dialogKey,
                                   QWidget* parent)
    : ListWindow(db, home, std::move(spec), ListMode::Management, parent),
      m_managementCommands(std::move(managementCommands)), m_dialogKey(std::move(dialogKey)),
      m_searchRow(new QuickSearchRow(this)) {
    searchBar()->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_searchRow);
    button(QStringLiteral("设置列选"))->setText(QStringLiteral("选择输出列"));
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void RecordListWindow::setMode(ListMode mode) {
    m_management = mode == ListMode::Management;
    for (const QString& caption : std::as_const(m_managementCommands))
        if (QPushButton* b = button(caption))
            b->setVisible(m_management);
    if (m_management) {
        grid()->setManagement(definition().table);
    } else {
        grid()->model()->setEditable({});
        grid()->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void RecordListWindow::showEvent(QShowEvent* event) {
    const bool first = !property("listed").toBool();
    m_searchRow->clearAll();
    ListWindow::showEvent(event);
    // The base lists everything at the first showing; later showings list afresh.
    if (!first)
        showAll();
    setProperty("listed", true);
    if (auto* box = m_searchRow->findChild<QLineEdit*>())
        box->setFocus();
}

void RecordListWindow::useFieldQuery(FieldQuery query) {
    m_fieldQuery = std::move(query);
    QPushButton* advanced = button(QStringLiteral("高级查询"));
    disconnect(advanced, &QPushButton::clicked, nullptr, nullptr);
    connect(advanced, &QPushButton::clicked, this, &RecordListWindow::fieldQuery);
}

void RecordListWindow::fieldQuery() {
    const FieldQuery& q = m_fieldQuery;
    FieldConditionWindow find(q.caption, q.text, q.numbers, q.dates, db().today(),
                              db().dialect().likeOperator(), this);
    if (find.exec() != QDialog::Accepted || !find.isConfirmed())
        return;
    listWhere(find.condition());
}

void RecordListWindow::openDialog() {
    if (m_management && openWindow(m_dialogKey, {}, this))
        showAll();
}

qint64 RecordListWindow::currentId() const {
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return 0;
    return grid()->model()->fieldValue(current.row(), definition().keyColumn).toLongLong();
}

bool RecordListWindow::listFirstOf(const QString& first, const QVariant& firstValue,
                                   const QString& second, const QVariant& secondValue) {
    try {
        const bool found = db().scalar(QStringLiteral("select count(*) from [%1] where %2")
                                           .arg(definition().table, first),
                                       {firstValue}, 0)
                               .toInt() > 0;
        return found ? listWhere(first, {firstValue}) : listWhere(second, {secondValue});
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
}

bool RecordListWindow::deleteCurrent() {
    const qint64 id = currentId();
    if (!m_management || id == 0)
        return false;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前记录？"), QStringLiteral("提示")))
        return false;
    try {
        deleteRecord(id);
    } catch (const DatabaseError& e) {
        showError(this, e.message());
        return false;
    }
    return grid()->reload();
}

} // namespace cangshu
