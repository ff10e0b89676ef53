/*
 * Describes the book distribution list to RecordListWindow as a ListWindowSpec: table, columns,
 * order, report title, two search boxes, field conditions and commands. It adds the two searches
 * and record deletion. Search box 0 searches by book and box 1 by reader, through searchField.
 */
#include "DistributionListWindow.h"

#include "catalogue/Distribution.h"
#include "widgets/Messages.h"

#include <QLineEdit>

namespace cangshu {

namespace {

// Empty text: the notice, the focus back, no search.
bool refuseEmpty(QWidget* window, QLineEdit* box, const QString& notice) {
    if (!box->text().trimmed().isEmpty())
        return false;
    showNotice(window, notice);
    box->setFocus();
    return true;
}

} // namespace

DistributionListWindow::DistributionListWindow(Database& db, const Home& home, QWidget* parent)
    : RecordListWindow(db, home, declaration(this), QStringLiteral("Distribute"), parent) {}

ListWindowSpec DistributionListWindow::declaration(DistributionListWindow* self) {
    ListWindowSpec s;
    s.title = QStringLiteral("书籍发放管理");
    s.table = QStringLiteral("书籍发放");
    s.orderBy = QStringLiteral("[书籍编号]");
    s.columns = distributionColumns();
    s.reportTitle = QStringLiteral("书籍发放报表");
    s.searchBoxes = {{QStringLiteral("书籍编号或名称"), QStringLiteral("book")},
                     {QStringLiteral("读者编号或名称："), QStringLiteral("reader")}};
    s.fieldConditions = FieldConditions{
        QStringLiteral("书籍发放查询"),
        {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("读者编号"),
         QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("标准ISBN"),
         QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
         QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期")},
        {QStringLiteral("发放数量"), QStringLiteral("价值金额")},
        {QStringLiteral("发放日期")}};
    s.commands = {
        ListCommand::own(QStringLiteral("书籍发放"), [self] { self->openDialog(); }).editingOnly(),
        ListCommand::own(QStringLiteral("删除记录"), [self] {
            self->deleteCurrent();
        }).editingOnly()};
    s.commands << ListCommand::journalTail();
    return s;
}

bool DistributionListWindow::searchBook() {
    QLineEdit* box = searchBox(QStringLiteral("book"));
    if (refuseEmpty(this, box, QStringLiteral("请输入书籍编号或书籍名称！")))
        return false;
    const QString text = box->text();
    // The book number must match exactly, while the title matches as a substring; the dialect
    // supplies the LIKE operator. The number condition is passed first, then the title one.
    return listFirstOf(QStringLiteral("[书籍编号]=?"), text,
                       QStringLiteral("[书籍名称] %1 ?").arg(db().dialect().likeOperator()),
                       u'%' + text + u'%');
}

bool DistributionListWindow::searchReader() {
    QLineEdit* box = searchBox(QStringLiteral("reader"));
    if (refuseEmpty(this, box, QStringLiteral("请输入读者编号或读者名称！")))
        return false;
    const QString like = db().dialect().likeOperator();
    // Reader number and name are both matched as substrings: "12" finds both 0123 and A12.
    const QString pattern = u'%' + box->text() + u'%';
    return listFirstOf(QStringLiteral("[读者编号] %1 ?").arg(like), pattern,
                       QStringLiteral("[读者姓名] %1 ?").arg(like), pattern);
}

void DistributionListWindow::deleteRecord(qint64 id) {
    // Deletes by row ID through deleteDistributionRecord.
    deleteDistributionRecord(db(), id);
}

} // namespace cangshu
