/*
 * Builds the column sets that the kinds' declarations share, each function appending in a fixed
 * order, so a column's place in the list is its place in the window. queryColumns chooses footers
 * by position and by name. The history, overdue and reader-loan lists wrap the caller's item
 * columns in reader, date, charge and operator columns.
 */
#include "KindColumns.h"

namespace cangshu {

using namespace Qt::StringLiterals;

ListColumn column(const QString& field, int width, FooterKind footer, const QString& title,
                  ColumnLook look) {
    return ListColumn::of(field, width, footer, title).looking(look);
}

QList<ListColumn> columns(std::initializer_list<const char16_t*> fields, int width) {
    QList<ListColumn> out;
    for (const char16_t* f : fields)
        out << ListColumn::of(QString::fromUtf16(f), width);
    return out;
}

QList<ListColumn> queryColumns(const QStringList& fields, const QStringList& summed,
                               const QString& money, const QHash<QString, QString>& titles) {
    QList<ListColumn> out;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        // Position decides first. For example, with fields {读者编号, 书籍名称, 租金金额} and 租金金额 summed, the
        // footers are Label, Count and Sum, and a summed field at index 0 or 1 still gets Label or
        // Count.
        const FooterKind footer = i == 0                             ? FooterKind::Label
                                  : i == 1                           ? FooterKind::Count
                                  : summed.contains(f) || f == money ? FooterKind::Sum
                                                                     : FooterKind::None;
        // A field missing from titles gets an empty title, which leaves the column titled by its
        // field.
        ListColumn c = ListColumn::of(f, 90, footer, titles.value(f));
        out << (f == money ? c.looking(ColumnLook::Money) : c);
    }
    return out;
}

QList<ListColumn> historyColumns(const QList<ListColumn>& item, bool returns, bool charged) {
    QList<ListColumn> c{column(u"读者编号"_s, 90, FooterKind::Label), column(u"读者姓名"_s, 80),
                        column(u"读者类型"_s, 80)};
    c << item;
    if (returns)
        c << column(u"借出天数"_s, 70);
    // Charges are added only to a returns list, so a lending history shows none even for a charged
    // kind.
    if (returns && charged)
        c << column(u"租金金额"_s, 80, FooterKind::Sum) << column(u"超期天数"_s, 70)
          << column(u"罚款金额"_s, 80, FooterKind::Sum);
    c << column(u"操作员"_s, 80);
    return c;
}

QList<ListColumn> overdueColumns(const ItemKind& k, const QList<ListColumn>& afterTitle,
                                 const QList<ListColumn>& trailing) {
    QList<ListColumn> c{column(u"读者编号"_s, 90, FooterKind::Label), column(u"读者姓名"_s, 80),
                        column(u"读者类型"_s, 80), column(k.numberColumn, 90, FooterKind::Count),
                        column(k.titleColumn, 200)};
    c << afterTitle << column(u"借阅日期"_s, 90) << column(u"应还日期"_s, 90)
      << column(k.priceColumn, 80, FooterKind::Sum) << column(k.authorColumn, 120)
      << column(k.categoryColumn, 100) << column(k.publisherColumn, 120) << trailing
      << column(u"操作员"_s, 80);
    return c;
}

QList<ListColumn> readerLoanColumns(const QList<ListColumn>& item, bool history) {
    QList<ListColumn> c = item;
    if (history)
        c << column(u"超期天数"_s, 70) << column(u"罚款金额"_s, 70);
    // The reader's columns come last, after the item and history columns, and are out of sight.
    for (const char16_t* hidden : {u"读者编号", u"读者姓名", u"读者类型"})
        c << ListColumn::of(QString::fromUtf16(hidden)).hidden();
    return c;
}

} // namespace cangshu
