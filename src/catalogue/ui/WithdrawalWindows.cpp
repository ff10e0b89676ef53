/*
 * Registers window factories under window keys: for each item kind that can be withdrawn and has a
 * dialog title, a withdrawal dialog and a withdrawals list, and then one distribution dialog and
 * one distributions list. Each factory entry holds a creator, which returns null while no database
 * is open, and a preparer, which is run with the shell context and the command that opened the
 * window. The two dialogs also get a third callable, run from a management window with that window
 * as owner. Dialogs receive the session's operator name, and the withdrawal dialog also gets the
 * one-to-one flag. Lists take their mode from the command's gate and open maximized.
 */
#include "CatalogueWindows.h"
#include "DistributionDialog.h"
#include "DistributionListWindow.h"
#include "WithdrawalDialog.h"
#include "WithdrawalListWindow.h"

namespace cangshu {

namespace {

void prepareDialog(ShellContext& c, WithdrawalDialog* w) {
    w->setOperatorName(c.session.operatorName);
    // Only a session value of exactly 1 turns one-to-one on.
    w->setOneToOne(c.session.oneToOne == 1);
}

WindowFactory withdrawalDialog(const ItemKind& kind) {
    // The lambdas keep a reference to kind, so the ItemKind passed in must outlive the factory.
    return {[&kind](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new WithdrawalDialog(*c.db(), kind, parent) : nullptr;
            },
            [](ShellContext& c, QWidget* window, const Command&) {
                prepareDialog(c, static_cast<WithdrawalDialog*>(window));
            },
            // The management window's "书籍注销" / "期刊注销".
            [&kind](ShellContext& c, const QVariant&, QWidget* owner) {
                // exec blocks until the user closes the dialog, and the stack dialog is destroyed
                // when this callable returns.
                WithdrawalDialog dialog(*c.db(), kind, owner);
                prepareDialog(c, &dialog);
                dialog.exec();
            }};
}

// The management and query windows: the command's right tells the mode.
void prepareList(QWidget* window, const Command& command) {
    // The cast assumes the creator made a RecordListWindow subclass; any gate other than
    // Management gives the read-only query mode.
    auto* w = static_cast<RecordListWindow*>(window);
    w->setMode(command.gate == Gate::Management ? ListMode::Management : ListMode::Query);
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

} // namespace

void addWithdrawalWindows(WindowFactories& factories) {
    for (const ItemKind* kind : ItemKind::all()) {
        // A kind that fails either test gets neither the dialog nor the list window.
        if (!kind->withdrawable() || kind->withdrawal.dialogTitle.isEmpty())
            continue;
        factories.add(withdrawalDialogKey(*kind), withdrawalDialog(*kind));
        factories.add(kind->windowKey("Withdrawals"),
                      {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                           return c.db()
                                      ? new WithdrawalListWindow(*c.db(), c.home(), *kind, parent)
                                      : nullptr;
                       },
                       [](ShellContext&, QWidget* window, const Command& command) {
                           prepareList(window, command);
                       }});
    }
    factories.add(QStringLiteral("Distribute"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new DistributionDialog(*c.db(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       static_cast<DistributionDialog*>(window)->setOperator(
                           c.session.operatorName);
                   },
                   // The management window's "书籍发放": shown without waiting, one per owner.
                   [](ShellContext& c, const QVariant&, QWidget* owner) {
                       // An existing DistributionDialog child of the owner is reused, so repeated
                       // commands show one dialog per owner. A new one is parented to the owner,
                       // so Qt deletes it with the owner; show does not block, and raise brings it
                       // to the front.
                       auto* dialog = owner->findChild<DistributionDialog*>();
                       if (!dialog)
                           dialog = new DistributionDialog(*c.db(), owner);
                       dialog->setOperator(c.session.operatorName);
                       dialog->show();
                       dialog->raise();
                   }});
    factories.add(QStringLiteral("Distributions"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new DistributionListWindow(*c.db(), c.home(), parent)
                                     : nullptr;
                   },
                   [](ShellContext&, QWidget* window, const Command& command) {
                       prepareList(window, command);
                   }});
}

} // namespace cangshu
