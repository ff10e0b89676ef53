/*
 * Registers the two MARC import windows under their command keys, one for books and one for
 * periodicals. Each factory opens a window bound to the shell's database.
 */
#include "MarcWindows.h"

#include "MarcImportWindow.h"

namespace cangshu {

namespace {

WindowFactory importWindow(MarcImportTarget target) {
    // Gives no window when the shell has no database.
    return {[target](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new MarcImportWindow(*c.db(), target, parent) : nullptr;
            },
            {}};
}

} // namespace

void addMarcWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("MarcImport"), importWindow(MarcImportTarget::Books));
    factories.add(QStringLiteral("MarcImportPeriodicals"),
                  importWindow(MarcImportTarget::Periodicals));
}

} // namespace cangshu
