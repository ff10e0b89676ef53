/*
 * Builds a kind's pick list and chooser columns from its pick settings; rows are ordered by the
 * number column, and choosing one returns its number.
 */
#include "ItemPickList.h"

namespace cangshu {

std::optional<PickListSpec> itemPickList(const ItemKind& kind) {
    if (kind.pick.title.isEmpty())
        return std::nullopt;
    PickListSpec s;
    s.title = kind.pick.title;
    s.table = kind.itemTable;
    s.columns = kind.pick.columns;
    s.searchFields = kind.pick.searchFields;
    s.orderBy = QStringLiteral("[%1]").arg(kind.numberColumn);
    s.firstRows = kind.pick.firstRows;
    s.resultField = kind.numberColumn;
    return s;
}

QList<ListColumn> itemChooserColumns(const ItemKind& kind) {
    QList<ListColumn> c;
    for (const ListColumn& g : kind.pick.columns)
        if (g.field != kind.statusColumn)
            c << g;
    // The first remaining column counts the rows.
    if (!c.isEmpty())
        c.first().footer = FooterKind::Count;
    return c;
}

} // namespace cangshu
