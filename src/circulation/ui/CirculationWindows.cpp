/*
 * Registers with the shell a factory for each circulation window: lend, renew and return desks for
 * each lendable item kind, the deposit dialog, and the deposit journal. Each factory entry pairs a
 * creator, which returns null when no database is open, with a hook that runs each time the
 * command opens the window again. The Deposit entry also has a third handler, which opens a
 * one-off modal deposit dialog from an argument handed over by another window. Desk windows
 * receive settings built from the current session by deskSettings.
 */
#include "CirculationWindows.h"

#include "DepositJournalWindow.h"
#include "DepositWindow.h"
#include "LendWindow.h"
#include "RenewWindow.h"
#include "ReservationWindows.h"
#include "ReturnWindow.h"
#include "readers/CardDevices.h"

namespace cangshu {

namespace {

DeskSettings deskSettings(const ShellContext& c) {
    DeskSettings s;
    // The session stores the one-to-one flag as a number, and only the value 1 turns it on.
    s.oneToOne = c.session.oneToOne == 1;
    s.returnMode = c.session.returnMode;
    s.operatorName = c.session.operatorName;
    return s;
}

// A desk window that is open keeps its reader and list when its command runs again; a
// hidden one starts from the parameters of the current login.
template <typename Desk> WindowFactory deskFactory(const ItemKind& kind) {
    return {[&kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                // The same ItemKind drives LendWindow, RenewWindow and ReturnWindow, so one
                // template serves each desk and each kind.
                auto* w = new Desk(*c.db(), kind, deskSettings(c), parent);
                w->setIdCardDevice(c.devices.id.get());
                return w;
            },
            [](ShellContext& c, QWidget* window, const Command&) {
                // A visible desk is left alone, so an operator in the middle of a transaction
                // keeps the reader and list; setSettings would clear them.
                if (!window->isVisible())
                    static_cast<Desk*>(window)->setSettings(deskSettings(c));
            }};
}

} // namespace

void addCirculationWindows(WindowFactories& factories) {
    // Kinds that are not lendable get no desk windows at all.
    for (const ItemKind* kind : ItemKind::all()) {
        if (!kind->lendable())
            continue;
        factories.add(kind->windowKey("Lend"), deskFactory<LendWindow>(*kind));
        // A renew desk is registered only for renewable kinds that also have a renew title; the
        // others have lend and return only.
        if (kind->renewable && !kind->desks.renewTitle.isEmpty())
            factories.add(kind->windowKey("Renew"), deskFactory<RenewWindow>(*kind));
        factories.add(kind->windowKey("Return"), deskFactory<ReturnWindow>(*kind));
    }
    factories.add(QStringLiteral("Deposit"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w = new DepositWindow(*c.db(), parent);
                       w->setIdCardDevice(c.devices.id.get());
                       return w;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       // Each time the command runs, the operator is reapplied, so a dialog kept
                       // from an earlier login records the current name.
                       static_cast<DepositWindow*>(window)->setOperatorName(c.session.operatorName);
                   },
                   // The fine window's "从押金里扣": filled in for a deduction, the operator
                   // ends it there.
                   [](ShellContext& c, const QVariant& argument, QWidget* owner) {
                       // The DepositHandOver carries the reader, amount and remark; the dialog
                       // lives on the stack and is gone once exec returns.
                       const auto h = argument.value<DepositHandOver>();
                       DepositWindow deposit(*c.db(), owner);
                       deposit.setIdCardDevice(c.devices.id.get());
                       deposit.setOperatorName(c.session.operatorName);
                       deposit.prefill(h.readerNumber, DepositDirection::Deduct, h.amountText,
                                       h.remark);
                       deposit.exec();
                   }});
    factories.add(QStringLiteral("DepositList"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new DepositJournalWindow(*c.db(), c.home(), parent)
                                     : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command& command) {
                       auto* w = static_cast<DepositJournalWindow*>(window);
                       w->setWindowTitle(QStringLiteral("读者充押金"));
                       // The query command opens the journal read-only; any other command opens it
                       // with the pay-in and delete buttons shown.
                       w->setManagement(!command.query);
                       w->setOperatorName(c.session.operatorName);
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                   }});
    addReservationWindows(factories);
}

} // namespace cangshu
