#pragma once
#include <QString>

namespace cangshu {

enum class FooterKind { None, Label, Count, Sum };

// How a column's cells are drawn: amounts of money as "￥,0.00" (the footer's sum too), and
// the columns a list stresses in red or blue bold.
enum class ColumnLook { Plain, Money, RedMoney, Red, Blue };

// A column a list declares: the field it shows, its title (the field's name unless given),
// width, footer and look. The grids draw it; the list logic selects and sums by it.
struct ListColumn {
    QString field;
    QString title;
    int width = 100;
    FooterKind footer = FooterKind::None;
    bool visible = true;
    ColumnLook look = ColumnLook::Plain;

    static ListColumn of(const QString& field, int width = 90, FooterKind footer = FooterKind::None,
                         const QString& title = {}) {
        return {field, title.isEmpty() ? field : title, width, footer};
    }
    ListColumn looking(ColumnLook l) const {
        ListColumn c = *this;
        c.look = l;
        return c;
    }
    ListColumn hidden() const {
        ListColumn c = *this;
        c.visible = false;
        return c;
    }
};

} // namespace cangshu
