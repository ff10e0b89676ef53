/*
 * Registers the two master-catalogue search windows with the window factories, one for books and
 * one for periodicals. Each entry has a creator, which builds a MasterSearchWindow only when both
 * the library database and the master connection exist. Each also has a modal path, which runs the
 * window and hands the chosen values to the caller's MasterChoice callback.
 */
#include "LookupWindows.h"

#include "MasterSearchWindow.h"
#include "lookup/MasterChoice.h"
#include "widgets/Messages.h"

namespace cangshu {

namespace {

const QString kMasterUnavailable = QStringLiteral("超强版数据库连接错误！");

void addMasterWindow(WindowFactories& factories, const QString& key, MasterKind kind) {
    factories.add(key, {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                            // Returning null means no window opens when either connection is
                            // missing.
                            if (!c.db() || !c.startup->master)
                                return nullptr;
                            return new MasterSearchWindow(*c.startup->master, *c.db(), kind,
                                                          parent);
                        },
                        {},
                        [kind](ShellContext& c, const QVariant& argument, QWidget* owner) {
                            // The start-up already said the master catalogue is not reachable; the
                            // search says it again rather than opening an empty window.
                            if (!c.startup->master) {
                                showError(owner, kMasterUnavailable);
                                return;
                            }
                            MasterSearchWindow window(*c.startup->master, *c.db(), kind, owner);
                            // Nothing is passed on when the operator cancels or the chosen row
                            // produced no values.
                            if (window.exec() != QDialog::Accepted || window.chosen().isEmpty())
                                return;
                            // The argument carries the caller's MasterChoice; when its take
                            // callback is empty, the chosen values are dropped.
                            const auto choice = argument.value<MasterChoice>();
                            if (choice.take)
                                choice.take(window.chosen());
                        }});
}

} // namespace

void addLookupWindows(WindowFactories& factories) {
    addMasterWindow(factories, QStringLiteral("MasterBooks"), MasterKind::Books);
    addMasterWindow(factories, QStringLiteral("MasterPeriodicals"), MasterKind::Periodicals);
}

} // namespace cangshu
