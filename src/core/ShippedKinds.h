#pragma once
#include "ItemKind.h"

// The declarations of the kinds the system ships with, one file each.
namespace cangshu {

ItemKind bookKind();
ItemKind periodicalKind();
ItemKind audioVisualKind();
ItemKind preCatalogueKind();

// The columns of format, language, supplements, edition, series and binding, in the order
// the book lists show them.
QList<ListColumn> bookEditionColumns();

} // namespace cangshu
