#include "ReservationWindows.h"

#include "OverdueWindow.h"
#include "ReservationsWindow.h"

namespace cangshu {

namespace {

WindowFactory overdueFactory(ItemKindId kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new OverdueWindow(*c.db(), c.home(), kind, parent);
                // The book list opens over the main window right after a login.
                if (kind == ItemKindId::Books)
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
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                       return w;
                   },
                   {}});
    factories.add(QStringLiteral("BookOverdue"), overdueFactory(ItemKindId::Books));
    factories.add(QStringLiteral("PeriodicalOverdue"), overdueFactory(ItemKindId::Periodicals));
}

} // namespace cangshu
