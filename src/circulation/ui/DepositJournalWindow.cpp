/*
 * Declares and runs the 读者充押金 journal as a ListWindow: a spec names the table, its columns and
 * footers, search fields and the window's own commands. The spec is built in a static function
 * that is given the window pointer, so the command buttons can call payIn and deleteCurrent on
 * this object. setManagement shows or hides those two buttons, and each action checks the same
 * flag again, so a hidden command does nothing even if it is reached another way.
 */
#include "DepositJournalWindow.h"

#include "DepositWindow.h"
#include "circulation/DeskLookups.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QPushButton>

namespace cangshu {

ListWindowSpec DepositJournalWindow::declaration(DepositJournalWindow* self) {
    ListWindowSpec s;
    s.title = QStringLiteral("读者充押金");
    s.table = QStringLiteral("读者充押金");
    s.keyColumn = QStringLiteral("序号");
    s.orderBy = QStringLiteral("[充值日期] desc");
    // Each column shows its field under the field's own name; the true argument is the same for
    // every column.
    auto c = [](const QString& field, int width, FooterKind footer = FooterKind::None,
                ColumnLook look = ColumnLook::Plain) {
        return GridColumn{field, field, width, footer, true, look};
    };
    // Footers give a label under 读者编号, a row count under 读者姓名 and a money sum under 充押金额.
    s.columns = {c(QStringLiteral("读者编号"), 100, FooterKind::Label),
                 c(QStringLiteral("读者姓名"), 100, FooterKind::Count),
                 c(QStringLiteral("读者类型"), 90),
                 c(QStringLiteral("充押金额"), 110, FooterKind::Sum, ColumnLook::Money),
                 c(QStringLiteral("充值日期"), 100),
                 c(QStringLiteral("操作员"), 80),
                 c(QStringLiteral("备注"), 260)};
    s.reportTitle = QStringLiteral("读者充押金报表");
    s.allExportFormats = false;
    s.searchShape = SearchShape::None;
    s.selectRows = true;
    s.fieldConditions = FieldConditions{QStringLiteral("读者充押金查询"),
                                        {QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                                         QStringLiteral("读者类型"), QStringLiteral("操作员"),
                                         QStringLiteral("备注")},
                                        {QStringLiteral("充押金额")},
                                        {QStringLiteral("充值日期")}};
    // The lambdas only store self, so it is safe to build them while the constructor is still
    // running; they run later, when a button is pressed.
    s.commands = {ListCommand::own(QStringLiteral("充押金"), [self] { self->payIn(); }),
                  ListCommand::own(QStringLiteral("删除记录"), [self] { self->deleteCurrent(); })};
    s.commands << ListCommand::journalTail();
    return s;
}

DepositJournalWindow::DepositJournalWindow(Database& db, const Home& home, QWidget* parent)
    : ListWindow(db, home, declaration(this), ListMode::Query, parent) {}

void DepositJournalWindow::setManagement(bool management) {
    m_management = management;
    button(QStringLiteral("充押金"))->setVisible(management);
    button(QStringLiteral("删除记录"))->setVisible(management);
}

void DepositJournalWindow::payIn() {
    if (!m_management)
        return;
    // The deposit dialog is built once and reused; the operator is set before each exec so a
    // rename takes effect.
    if (!m_deposit)
        m_deposit = new DepositWindow(db(), this);
    m_deposit->setOperatorName(m_operator);
    m_deposit->exec();
    // After the dialog closes, the whole journal is reloaded, so a new entry appears whether or
    // not one was recorded.
    showAll();
}

bool DepositJournalWindow::deleteCurrent() {
    if (!m_management)
        return false;
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return false;
    // The row's 序号 key is read before the question is asked, so the row to delete is fixed even if
    // the selection changes while the dialog is open.
    const qint64 key =
        grid()->model()->fieldValue(current.row(), QStringLiteral("序号")).toLongLong();
    if (!askYesNo(this, QStringLiteral("是否确定删除当前记录？"), QStringLiteral("提示")))
        return false;
    // A false result from guarded ends the method with no reload; a failed Outcome is only shown,
    // and the grid still reloads.
    if (!guarded(this, [&] {
            const Outcome o = deleteDepositEntry(db(), key);
            if (!o.ok)
                showNotice(this, o.message);
        }))
        return false;
    grid()->reload();
    return true;
}

} // namespace cangshu
