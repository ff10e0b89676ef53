#pragma once
#include "CatalogueWindow.h"

namespace cangshu {

// "书籍预编管理": descriptions of books not yet in stock, typed straight into the grid (no
// editor, no numbers), with the class tree, marking, the ISBN repair, print and export. It
// shares the saved grid layout `book` with the book window.
class PreCatalogueWindow : public CatalogueWindow {
    Q_OBJECT
public:
    PreCatalogueWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("书籍预编管理"); }
    // "添加预编": a new row in the grid, editing its ISBN.
    void addRecord() override;
    // "保存资料": the row being typed.
    void changeRecord() override;
    // "【批量修改ISBN为标准13位】"; without the question when ask is false.
    bool repairIsbns(bool ask = true);

private:
    static CatalogueWindowSpec declaration(PreCatalogueWindow* self);
};

} // namespace cangshu
