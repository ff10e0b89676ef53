#pragma once
#include "CatalogueWindow.h"

namespace cangshu {

// "书籍预编管理": descriptions of books not yet in stock, typed straight into the grid (no
// editor, no numbers: "添加预编" starts a row, "保存资料" stores it), with the class tree,
// marking, the ISBN repair, print and export. It shares the saved grid layout `book` with the
// book window.
class PreCatalogueWindow : public CatalogueWindow {
    Q_OBJECT
public:
    PreCatalogueWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    static QString title() { return ItemKind::preCatalogue().catalogue.title; }
    // "【批量修改ISBN为标准13位】"; without the question when ask is false.
    bool repairIsbns(bool ask = true);

private:
    static CatalogueExtras extras(PreCatalogueWindow* self);
};

} // namespace cangshu
