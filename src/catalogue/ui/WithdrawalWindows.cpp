#include "CatalogueWindows.h"
#include "DistributionDialog.h"
#include "DistributionListWindow.h"
#include "WithdrawalDialog.h"
#include "WithdrawalListWindow.h"

namespace cangshu {

namespace {

ListMode modeOf(const Command& command) {
    return command.gate == Gate::Management ? ListMode::Management : ListMode::Query;
}

WindowFactory withdrawalDialog(const ItemKind& kind) {
    return {[&kind](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new WithdrawalDialog(*c.db(), kind, parent) : nullptr;
            },
            [](ShellContext& c, QWidget* window, const Command&) {
                auto* w = static_cast<WithdrawalDialog*>(window);
                w->setOperatorName(c.session.operatorName);
                w->setOneToOne(c.session.oneToOne == 1);
            }};
}

WindowFactory withdrawalList(const ItemKind& kind) {
    return {[&kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new WithdrawalListWindow(*c.db(), c.home(), kind, parent);
                WithdrawalDialog* dialog = nullptr;
                ShellContext* shell = &c;
                w->setDialogOpener([shell, w, &kind, dialog](QWidget*) mutable {
                    if (!dialog)
                        dialog = new WithdrawalDialog(*shell->db(), kind, w);
                    dialog->setOperatorName(shell->session.operatorName);
                    dialog->setOneToOne(shell->session.oneToOne == 1);
                    dialog->exec();
                });
                return w;
            },
            [](ShellContext&, QWidget* window, const Command& command) {
                auto* w = static_cast<WithdrawalListWindow*>(window);
                w->setMode(modeOf(command));
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
            }};
}

} // namespace

void addWithdrawalWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("BookWithdraw"), withdrawalDialog(ItemKind::books()));
    factories.add(QStringLiteral("PeriodicalWithdraw"), withdrawalDialog(ItemKind::periodicals()));
    factories.add(QStringLiteral("BookWithdrawals"), withdrawalList(ItemKind::books()));
    factories.add(QStringLiteral("PeriodicalWithdrawals"), withdrawalList(ItemKind::periodicals()));
    factories.add(QStringLiteral("Distribute"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new DistributionDialog(*c.db(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       static_cast<DistributionDialog*>(window)->setOperator(
                           c.session.operatorName);
                   }});
    factories.add(QStringLiteral("Distributions"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w = new DistributionListWindow(*c.db(), c.home(), parent);
                       DistributionDialog* dialog = nullptr;
                       ShellContext* shell = &c;
                       // Shown without waiting; the list is listed again at once.
                       w->setDialogOpener([shell, w, dialog](QWidget*) mutable {
                           if (!dialog)
                               dialog = new DistributionDialog(*shell->db(), w);
                           dialog->setOperator(shell->session.operatorName);
                           dialog->show();
                           dialog->raise();
                       });
                       return w;
                   },
                   [](ShellContext&, QWidget* window, const Command& command) {
                       auto* w = static_cast<DistributionListWindow*>(window);
                       w->setMode(modeOf(command));
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                   }});
}

} // namespace cangshu
