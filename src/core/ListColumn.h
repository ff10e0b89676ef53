#pragma once
#include <QString>
#include <QStringList>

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

// A column of a list's quick search, chosen by its caption.
struct SearchField {
    QString caption; // "按读者编号"
    QString column;  // 读者编号
};

// A box of the per-field search row: "[column]=?" with the text, or a LIKE on %text%.
struct SearchBox {
    QString caption;    // "读者编号："
    QString name;       // object name of the box; its button is name + "查询"
    QString column{};   // empty: the window searches itself (ListWindow::searchBox)
    bool fuzzy = false; // LIKE '%text%'
    int width = 120;
};

// The field-based condition window in place of the general builder.
struct FieldConditions {
    QString caption; // "读者充押金查询"
    QStringList textColumns;
    QStringList numberColumns;
    QStringList dateColumns;
};

} // namespace cangshu
