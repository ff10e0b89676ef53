#pragma once
#include "ItemKind.h"

#include <QHash>

// Column sets the kinds' declarations build alike.
namespace cangshu {

// A column with its width, footer, title (its field's name when empty) and look.
ListColumn column(const QString& field, int width = 90, FooterKind footer = FooterKind::None,
                  const QString& title = {}, ColumnLook look = ColumnLook::Plain);
// Columns of one width, titled by their fields.
QList<ListColumn> columns(std::initializer_list<const char16_t*> fields, int width = 90);

// The columns of a query list: the first carries the footer's label, the second the count,
// the summed ones and the money column their sums (the money drawn as money), titled by
// `titles` where the column's own name is not its title.
QList<ListColumn> queryColumns(const QStringList& fields, const QStringList& summed,
                               const QString& money, const QHash<QString, QString>& titles = {});

// A history list: the reader, the item's columns (with the loan's dates), for returns the
// days lent and, where the kind is charged, the rent, the days overdue and the fine; the
// operator last.
QList<ListColumn> historyColumns(const QList<ListColumn>& item, bool returns, bool charged);

// The overdue list: the reader, the number and title, `afterTitle`, the loan's dates, price,
// author, class name and publisher, `trailing`, the operator.
QList<ListColumn> overdueColumns(const ItemKind& kind, const QList<ListColumn>& afterTitle,
                                 const QList<ListColumn>& trailing);

// A reader's loans of the kind: `item` (from its date columns), for the history the days
// overdue and the fine, and the reader's columns out of sight.
QList<ListColumn> readerLoanColumns(const QList<ListColumn>& item, bool history);

} // namespace cangshu
