/*
 * Adds the reservations window and the overdue windows to the window factory table. There is one
 * overdue window for each item kind that is lendable and has an overdue title. Each factory
 * returns null when the shell has no database, so no window is built then.
 */
#include "ReservationWindows.h"

#include "OverdueWindow.h"
#include "ReservationsWindow.h"

namespace cangshu {

namespace {

WindowFactory overdueFactory(const ItemKind& kind) {
    // The lambda captures the kind by reference, so the ItemKind passed to overdueFactory must
    // outlive the factory that is returned.
    return {[&kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new OverdueWindow(*c.db(), c.home(), kind, parent);
                // The list that opens over the main window right after a login stays on top.
                if (kind.overdue.staysOnTop)
                    w->setWindowFlag(Qt::WindowStaysOnTopHint);
                return w;
            },
            {}};
}

} // namespace

void addReservationWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("Reservations"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w = new ReservationsWindow(*c.db(), c.home(), parent);
                       // The existing window state is kept and only the maximised flag is added.
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                       return w;
                   },
                   {}});
    // The key for each overdue window comes from the kind's windowKey("Overdue"), so every
    // qualifying kind registers its own entry.
    for (const ItemKind* kind : ItemKind::all())
        if (kind->lendable() && !kind->overdue.title.isEmpty())
            factories.add(kind->windowKey("Overdue"), overdueFactory(*kind));
}

} // namespace cangshu
