/*
 * Builds the pre-catalogue kind from the book kind. It copies the books' column names, class
 * scheme, captions and three validation messages. It then sets its own table and an unpaged
 * catalogue that is edited in the grid and ordered by ISBN.
 */
#include "KindColumns.h"
#include "ShippedKinds.h"

namespace cangshu {

using namespace Qt::StringLiterals;

// Records prepared before the books arrive: the book's descriptive columns, no copies, no
// circulation and no numbers of their own, edited in the grid.
ItemKind preCatalogueKind() {
    const ItemKind& b = ItemKind::books();
    ItemKind k;
    k.name = u"precatalogue"_s;
    k.keyPrefix = u"Precatalogue"_s;
    k.itemTable = u"书籍预编"_s;
    k.numberColumn = b.numberColumn;
    k.titleColumn = b.titleColumn;
    k.volumeColumn = b.volumeColumn;
    k.isbnColumn = b.isbnColumn;
    k.authorColumn = b.authorColumn;
    k.classColumn = b.classColumn;
    k.categoryColumn = b.categoryColumn;
    k.priceColumn = b.priceColumn;
    k.publisherColumn = b.publisherColumn;
    k.classScheme = b.classScheme;
    k.captions = b.captions;
    // The copied captions keep everything except the layout name, which is cleared; the catalogue
    // sets its own layoutName to book below.
    k.captions.layoutName.clear();
    k.messages.numberMissing = b.messages.numberMissing;
    k.messages.titleMissing = b.messages.titleMissing;
    k.messages.priceInvalid = b.messages.priceInvalid;

    CatalogueView& c = k.catalogue;
    c.windowKey = u"Precataloguing"_s;
    c.title = u"书籍预编管理"_s;
    c.layoutName = u"book"_s;
    c.paged = false;
    c.editInGrid = true;
    c.columnChoice = false;
    // orderBy is written as bracketed SQL, while editStartColumn names the same column bare.
    c.orderBy = u"[标准ISBN]"_s;
    c.editStartColumn = u"标准ISBN"_s;
    c.columns = {
        ListColumn{u"选中"_s, {}, 40},
        column(u"标准ISBN"_s, 110, FooterKind::Label, u"ISBN"_s),
        column(u"书籍名称"_s, 180, FooterKind::Count),
        column(u"当前本数"_s, 60, FooterKind::None, u"卷册号"_s),
        column(u"作者信息"_s, 110),
        column(u"中图分类"_s, 70, FooterKind::None, u"分类号"_s),
        column(u"分类名称"_s, 90),
        column(u"书籍价格"_s, 80, FooterKind::Sum, {}, ColumnLook::RedMoney),
        column(u"出版社名"_s, 120),
        column(u"出版地点"_s, 60),
        column(u"出版日期"_s, 70),
        column(u"书籍页码"_s, 60),
    };
    // The edition columns and 内容简介 come after the twelve columns listed above.
    c.columns << bookEditionColumns() << column(u"内容简介"_s, 120);
    c.searchFields = {{u"按ISBN查询"_s, u"标准ISBN"_s}, {u"按书籍名称"_s, u"书籍名称"_s}};
    c.allClassesText = u"全部图书"_s;
    c.reportTitle = u"书籍预编报表"_s;
    c.addCaption = u"添加预编"_s;
    c.changeCaption = u"保存资料"_s;
    c.deleteCaption = u"删除书籍"_s;
    c.withdrawOnDelete = false;
    c.deleteQuestion = u"是否确定删除？"_s;
    c.countedBatchDelete = false;
    return k;
}

} // namespace cangshu
