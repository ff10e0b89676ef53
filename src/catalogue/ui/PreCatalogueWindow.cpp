#include "PreCatalogueWindow.h"

#include "catalogue/BookList.h"

namespace cangshu {

using namespace Qt::StringLiterals;

CatalogueExtras PreCatalogueWindow::extras(PreCatalogueWindow* self) {
    return {{{u"【批量修改ISBN为标准13位】"_s, [self] { self->repairIsbns(); }}}};
}

PreCatalogueWindow::PreCatalogueWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, ItemKind::preCatalogue(), extras(this), parent) {}

bool PreCatalogueWindow::repairIsbns(bool ask) {
    if (!storePendingRow())
        return false;
    // The list is shown again, so that a later edit compares against the stored ISBNs.
    return runRepair(ask ? u"是否确定执行【批量修改ISBN为13位】？"_s : QString(),
                     [](Database& db, ProgressSink& progress) {
                         return cangshu::repairIsbns(db, progress, ItemKind::preCatalogue());
                     });
}

} // namespace cangshu
