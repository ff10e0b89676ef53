/*
 * Registers the "Stocktakes" window. The first function creates the list window when the shell has
 * a database, and returns nullptr otherwise. The second gives the window the session's operator
 * name and maximises it.
 */
#include "StocktakeWindows.h"

#include "StocktakeListWindow.h"

namespace cangshu {

void addStocktakeWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("Stocktakes"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new StocktakeListWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       auto* w = static_cast<StocktakeListWindow*>(window);
                       w->setOperatorName(c.session.operatorName);
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                   }});
}

} // namespace cangshu
