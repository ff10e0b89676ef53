#include "PreCatalogueWindow.h"

#include "BookWindow.h"
#include "catalogue/BookList.h"

namespace cangshu {

using namespace Qt::StringLiterals;

CatalogueWindowSpec PreCatalogueWindow::declaration(PreCatalogueWindow* self) {
    CatalogueWindowSpec s;
    s.kind = &ItemKind::preCatalogue();
    s.title = title();
    s.layoutName = u"book"_s;
    s.paged = false;
    s.editInGrid = true;
    s.columnChoice = false;
    s.orderBy = u"[标准ISBN]"_s;
    s.editStartColumn = u"标准ISBN"_s;
    s.rowNumbers = true;
    s.columns = {
        ListColumn{u"选中"_s, {}, 40},
        ListColumn::of(u"标准ISBN"_s, 110, FooterKind::Label, u"ISBN"_s),
        ListColumn::of(u"书籍名称"_s, 180, FooterKind::Count),
        ListColumn::of(u"当前本数"_s, 60, FooterKind::None, u"卷册号"_s),
        ListColumn::of(u"作者信息"_s, 110),
        ListColumn::of(u"中图分类"_s, 70, FooterKind::None, u"分类号"_s),
        ListColumn::of(u"分类名称"_s, 90),
        ListColumn::of(u"书籍价格"_s, 80, FooterKind::Sum).looking(ColumnLook::RedMoney),
        ListColumn::of(u"出版社名"_s, 120),
        ListColumn::of(u"出版地点"_s, 60),
        ListColumn::of(u"出版日期"_s, 70),
        ListColumn::of(u"书籍页码"_s, 60),
    };
    s.columns << BookWindow::editionColumns() << ListColumn::of(u"内容简介"_s, 120);
    s.searchFields = {{u"按ISBN查询"_s, u"标准ISBN"_s}, {u"按书籍名称"_s, u"书籍名称"_s}};
    s.defaultSearchField = 0;
    s.allClassesText = u"全部图书"_s;
    s.reportTitle = u"书籍预编报表"_s;
    s.addCaption = u"添加预编"_s;
    s.changeCaption = u"保存资料"_s;
    s.deleteCaption = u"删除书籍"_s;
    s.withdrawOnDelete = false;
    s.deleteQuestion = u"是否确定删除？"_s;
    s.countedBatchDelete = false;
    s.markingEntries = {{u"【批量修改ISBN为标准13位】"_s, [self] { self->repairIsbns(); }}};
    return s;
}

PreCatalogueWindow::PreCatalogueWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, declaration(this), parent) {}

void PreCatalogueWindow::addRecord() {
    appendRow({{u"选中"_s, false}});
}

void PreCatalogueWindow::changeRecord() {
    storePendingRow();
}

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
