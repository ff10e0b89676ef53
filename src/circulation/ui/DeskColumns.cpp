/*
 * Builds the column definitions for the lend, renew and return desk lists. Each DeskColumn pairs a
 * header and width with a function that turns one desk line into its cell text. The five item
 * columns are shared and titled with the kind's noun. Date and ID columns are shared templates,
 * and each list function adds its kind-specific columns in the order the list shows them. A width
 * of 0 keeps a column out of sight, as with ID, and Fit is a separate width constant.
 */
#include "DeskColumns.h"

#include "core/Money.h"

#include <array>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

QString shown(const QDate& date) {
    return date.toString(u"yyyy-MM-dd"_s);
}

// A price as the desks show amounts, "12.50"; none stays empty.
QString amountText(const QString& stored) {
    // For example, a stored price of 12.5 shows as "12.50"; an empty price stays an empty cell
    // rather than "0.00".
    return stored.isEmpty() ? QString() : Money::fromVariant(stored).toFixed2();
}

// Number, title, type, price and publisher, titled with the kind's noun ("书籍编号", or
// "编号" for a kind without one).
template <typename Line>
DeskColumns<Line> itemColumns(const ItemKind& kind, const std::array<int, 5>& widths) {
    // With the noun 书籍 the headers become 书籍编号, 书籍名称 and so on; an empty noun gives plain 编号.
    const QString& noun = kind.desks.columnNoun;
    return {{noun + u"编号"_s, widths[0], [](const Line& l) { return l.item.number; }},
            {noun + u"名称"_s, widths[1], [](const Line& l) { return l.item.title; }},
            {noun + u"类型"_s, widths[2], [](const Line& l) { return l.item.category; }},
            {noun + u"价格"_s, widths[3], [](const Line& l) { return amountText(l.item.price); }},
            {u"出版社"_s, widths[4], [](const Line& l) { return l.item.publisher; }}};
}

template <typename Line> DeskColumn<Line> idColumn() {
    // The width is 0, so the ID is carried in each row but kept out of sight.
    return {u"ID"_s, 0, [](const Line& l) { return QString::number(l.item.id); }};
}

template <typename Line> DeskColumn<Line> dueColumn(int width = 90) {
    return {u"应还日期"_s, width, [](const Line& l) { return shown(l.due); }};
}

template <typename Line> DeskColumn<Line> lentOnColumn(int width) {
    return {u"借阅日期"_s, width, [](const Line& l) { return shown(l.lentOn); }};
}

} // namespace

DeskColumns<PendingLoan> lendColumns(const ItemKind& kind) {
    using L = PendingLoan;
    DeskColumns<L> out = itemColumns<L>(kind, {110, 260, 110, 70, 160});
    out << dueColumn<L>() << idColumn<L>();
    // The 密级 column is added only for kinds that list secrecy, and it goes after ID.
    if (kind.desks.listsSecrecy)
        out << DeskColumn<L>{u"密级"_s, DeskColumn<L>::Fit,
                             [](const L& l) { return l.item.secrecy; }};
    return out;
}

DeskColumns<RenewalLine> renewColumns(const ItemKind& kind) {
    using L = RenewalLine;
    constexpr int fit = DeskColumn<L>::Fit;
    DeskColumns<L> out = itemColumns<L>(kind, {110, 240, 100, 70, 150});
    // The resulting order puts ID at position 6 (0 to 4 for item columns, 5 for due), followed by
    // lent-on, granted and taken.
    out << dueColumn<L>() << idColumn<L>() << lentOnColumn<L>(fit)
        << DeskColumn<L>{u"允许续借"_s, fit, [](const L& l) { return QString::number(l.granted); }}
        << DeskColumn<L>{u"已经续借"_s, fit, [](const L& l) { return QString::number(l.taken); }};
    return out;
}

DeskColumns<ReturnLine> returnColumns(const ItemKind& kind) {
    using L = ReturnLine;
    DeskColumns<L> out;
    // With 存放位置 first, ID ends at position 12; without it, ID is at 11.
    if (kind.desks.listsLocation)
        out << DeskColumn<L>{u"存放位置"_s, 120, [](const L& l) { return l.item.location; }};
    out << itemColumns<L>(kind, {100, 180, 100, 70, 120});
    // A kind without charges keeps its cells, computed at no rate, out of sight.
    const int charge = kind.charged ? 70 : 0;
    out << lentOnColumn<L>(90) << dueColumn<L>()
        << DeskColumn<L>{u"借出天数"_s, 70,
                         [](const L& l) { return QString::number(l.fee.daysLent); }}
        << DeskColumn<L>{u"租金金额"_s, charge, [](const L& l) { return l.fee.rent.toFixed2(); }}
        << DeskColumn<L>{u"超期天数"_s, charge, [](const L& l) { return l.fee.overdueText(); }}
        << DeskColumn<L>{u"罚款金额"_s, charge, [](const L& l) { return l.fee.fine.toFixed2(); }}
        << idColumn<L>();
    return out;
}

} // namespace cangshu
