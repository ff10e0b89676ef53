// reservations and overdue: the lists of "查看读者预定" and of the two overdue windows.
#include "Commands.h"
#include "circulation/OverdueList.h"
#include "circulation/Reservations.h"
#include "core/Money.h"
#include "core/ReservationRelease.h"
#include "listtools/CellText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace cangshu::admin {

namespace {

// A header line of the grid's column titles, then one line per row; with --json one object
// per row keyed by the titles (and `extra` first). Sums of the grid are money: exact.
void printList(AdminContext& ctx, const QList<ListColumn>& columns, QSqlQuery rows,
               const QJsonObject& extra = {}) {
    QStringList titles;
    for (const ListColumn& c : columns)
        titles << c.title;
    if (!ctx.json)
        ctx.printText(titles.join(u'\t'));
    const QSqlRecord record = rows.record();
    // `indexOf` gives -1 for a field the query does not return, and such a column is printed as an
    // empty cell rather than failing.
    QList<int> at;
    for (const ListColumn& c : columns)
        at << record.indexOf(c.field);
    while (rows.next()) {
        // Each row starts from a copy of `extra`, so its keys are repeated in every row object.
        QJsonObject o = extra;
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = at[i] < 0 ? QVariant() : rows.value(at[i]);
            // Only non-null values in sum columns are formatted as Money; a null value goes
            // through `cellText` like any other cell.
            const QString text = columns[i].footer == FooterKind::Sum && !v.isNull()
                                     ? Money::fromVariant(v).toString()
                                     : cellText(v);
            cells << text;
            o.insert(titles[i], text);
        }
        ctx.print(o, cells.join(u'\t'));
    }
}

} // namespace

// Prints the reservations list and then the return-request list, after an optional expiry pass; no
// positional argument is allowed.
int cmdReservations(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    const bool expire = reader.flag(QStringLiteral("--expire"));
    if (!reader.positional().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: reservations [--expire]")};
    Database& db = ctx.library();
    // Expiry runs before either list is read, so both lists show its effect.
    if (expire)
        expireReservations(db);
    bool first = true;
    for (const RequestList* list : {&RequestList::reservations(), &RequestList::returnRequests()}) {
        // In text mode each list gets its caption, with a blank line between the two lists; in
        // JSON mode the caption is carried in every row under 列表.
        if (!ctx.json) {
            if (!first)
                ctx.printText({});
            ctx.printText(list->caption);
        }
        first = false;
        printList(ctx, list->columns,
                  db.run(list->select() + QStringLiteral(" order by ") + list->orderBy),
                  {{QStringLiteral("列表"), list->caption}});
    }
    return Done;
}

int cmdOverdue(AdminContext& ctx, const QStringList& args) {
    const char* usage = "overdue --kind book|periodical";
    ArgReader reader(args);
    // A missing or empty `--kind` is rejected here; `kindOption` then reads the same arguments
    // through a second ArgReader.
    if (reader.option(QStringLiteral("--kind")).isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    ArgReader named(args);
    const ItemKind& kind = kindOption(named, usage, KindUse::Overdue);
    if (!named.positional().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    Database& db = ctx.library();
    const OverdueList list = OverdueList::of(kind);
    const ListQuery overdue = list.query(db);
    // The query's parameters are bound separately from its SQL text.
    printList(ctx, list.columns, db.run(overdue.sql(), overdue.params()));
    return Done;
}

} // namespace cangshu::admin
