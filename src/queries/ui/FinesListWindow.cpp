/*
 * Declares the fines management list as a ListWindowSpec and adds its own add and delete commands.
 * The command lambdas capture the window pointer passed into declaration(), which runs in the
 * constructor's initializer. The pointer is therefore only used later, when a command is invoked.
 * Deleting goes through deleteFine using the current row's ID and then reloads the grid.
 */
#include "FinesListWindow.h"

#include "circulation/Fines.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/WindowOpener.h"

namespace cangshu {

ListWindowSpec FinesListWindow::declaration(FinesListWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.title = QStringLiteral("丢失罚款管理");
    s.table = QStringLiteral("丢失罚款");
    s.keyColumn = QStringLiteral("ID");
    s.columnList = QStringLiteral("[ID],[读者编号],[读者姓名],[读者性别],[读者类型],[罚款金额],"
                                  "[书籍名称],[罚款日期],[备注]");
    s.orderBy = QStringLiteral("[罚款日期] desc");
    // Footers: a label under the reader number, a row count under the name, and the sum of the
    // fine amounts.
    s.columns = {{QStringLiteral("读者编号"), QStringLiteral("读者编号"), 100, FooterKind::Label},
                 {QStringLiteral("读者姓名"), QStringLiteral("读者姓名"), 90, FooterKind::Count},
                 {QStringLiteral("读者性别"), QStringLiteral("读者性别"), 70},
                 {QStringLiteral("读者类型"), QStringLiteral("读者类型"), 90},
                 {QStringLiteral("罚款金额"), QStringLiteral("罚款金额"), 90, FooterKind::Sum},
                 {QStringLiteral("书籍名称"), QStringLiteral("书籍名称"), 220},
                 {QStringLiteral("罚款日期"), QStringLiteral("罚款日期"), 100},
                 {QStringLiteral("备注"), QStringLiteral("备注"), 220}};
    s.reportTitle = QStringLiteral("丢失罚款报表");
    s.allExportFormats = false;
    s.searchShape = SearchShape::PerField;
    // The keys "number" and "name" are what numberBox and nameBox look up, and the box order gives
    // the indexes 0 and 1 used by searchNumber and searchName.
    s.searchBoxes = {
        {QStringLiteral("编号"), QStringLiteral("number"), QStringLiteral("读者编号")},
        {QStringLiteral("读者姓名"), QStringLiteral("name"), QStringLiteral("读者姓名"), true}};
    s.dateRange = DateRangeSearch{QStringLiteral("罚款时间："), QStringLiteral("罚款日期")};
    s.freshSearchOnShow = true;
    s.relistOnShow = true;
    s.commands = {ListCommand::own(QStringLiteral("添加(F3)"), [self] { self->addFine(); }),
                  ListCommand::own(QStringLiteral("删除(F6)"), [self] { self->deleteCurrent(); }),
                  ListCommand::standard(K::ShowAll),
                  ListCommand::standard(K::Print),
                  ListCommand::standard(K::Export),
                  ListCommand::standard(K::Stretch),
                  ListCommand::standard(K::Quit, QStringLiteral("退出操作"))};
    return s;
}

FinesListWindow::FinesListWindow(Database& db, const Home& home, QWidget* parent)
    : ListWindow(db, home, declaration(this), ListMode::Management, parent) {}

// When the fine window reports true, showAll lists every record again, not only the current
// search.
void FinesListWindow::addFine() {
    if (openWindow(QStringLiteral("Fine"), {}, this))
        showAll();
}

// The key comes from the ID column of the current row. A null key returns false without asking.
bool FinesListWindow::deleteCurrent() {
    const QModelIndex current = grid()->view()->currentIndex();
    if (!current.isValid())
        return false;
    const QVariant key = grid()->model()->fieldValue(current.row(), QStringLiteral("ID"));
    if (key.isNull() || !askYesNo(this, QStringLiteral("是否确定删除？")))
        return false;
    // If the guarded delete fails, the grid is not reloaded and the result is false.
    if (!guarded(this, [&] { deleteFine(db(), key); }))
        return false;
    return grid()->reload();
}

} // namespace cangshu
