/*
 * Builds the pick list for choosing a reader from 读者资料: the shown columns with their widths and
 * footers, the fields a search matches, the sort order and the column whose value a choice
 * returns.
 */
#include "ReaderPickList.h"

namespace cangshu {

PickListSpec readerPickList() {
    PickListSpec s;
    s.title = QStringLiteral("选择读者");
    s.table = QStringLiteral("读者资料");
    // Columns appear in this order. The first column's footer is a label, 读者编号 is counted, and
    // 押金金额 and 借阅次数 are summed; columns given no width take ListColumn::of's default.
    s.columns = {ListColumn::of(QStringLiteral("读者状态"), 70, FooterKind::Label),
                 ListColumn::of(QStringLiteral("读者编号"), 100, FooterKind::Count),
                 ListColumn::of(QStringLiteral("读者姓名")),
                 ListColumn::of(QStringLiteral("读者性别"), 60),
                 ListColumn::of(QStringLiteral("读者类型")),
                 ListColumn::of(QStringLiteral("单位部门"), 120),
                 ListColumn::of(QStringLiteral("押金金额"), 80, FooterKind::Sum),
                 ListColumn::of(QStringLiteral("出生日期")),
                 ListColumn::of(QStringLiteral("办证日期")),
                 ListColumn::of(QStringLiteral("截止日期")),
                 ListColumn::of(QStringLiteral("联系电话"), 110),
                 ListColumn::of(QStringLiteral("电子邮件"), 140),
                 ListColumn::of(QStringLiteral("联系地址"), 180),
                 ListColumn::of(QStringLiteral("借阅次数"), 70, FooterKind::Sum),
                 ListColumn::of(QStringLiteral("无限制"), 60)};
    // 拼音 is searched but not shown, so a reader can be found by the initials that storedValues
    // writes into that column.
    s.searchFields = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("拼音"),
        QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
        QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址")};
    s.orderBy = QStringLiteral("[读者编号]");
    s.resultField = QStringLiteral("读者编号");
    return s;
}

} // namespace cangshu
