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

int cmdReservations(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    const bool expire = reader.flag(QStringLiteral("--expire"));
    if (!reader.positional().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: reservations [--expire]")};
    Database& db = ctx.library();
    if (expire)
        expireReservations(db);
    bool first = true;
    for (const RequestList* list : {&RequestList::reservations(), &RequestList::returnRequests()}) {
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
    if (reader.option(QStringLiteral("--kind")).isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    ArgReader named(args);
    const ItemKind& kind = kindOption(named, usage, KindUse::Overdue);
    if (!named.positional().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    Database& db = ctx.library();
    const OverdueList list = OverdueList::of(kind);
    const ListQuery overdue = list.query(db);
    printList(ctx, list.columns, db.run(overdue.sql(), overdue.params()));
    return Done;
}

} // namespace cangshu::admin
