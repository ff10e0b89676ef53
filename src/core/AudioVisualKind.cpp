/*
 * Builds the ItemKind for audio-visual items. Separate functions fill in its tables and columns,
 * its messages and desk captions, its catalogue window and editor form, and its loan, return and
 * grouping lists. audioVisualKind runs them in that order on a fresh ItemKind. declareLists copies
 * k.messages.numberMissing into the loan list, so declareMessages must run before it. renewable
 * and charged are both false for this kind.
 */
#include "KindColumns.h"
#include "ShippedKinds.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

using F = FooterKind;

RecordForm editorForm() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    // After its caption and column, each FormField may name the Enter target, the Down target and
    // the Up target, in that order, and fewer arguments leave out the later ones. For example, 密级
    // only names 出版社名 for Enter, and 编号 has no Up target. 选择文件 edits 路径 and has an empty Down
    // target.
    RecordForm f;
    f.addTitle = u"添加"_s;
    f.changeTitle = u"修改"_s;
    // Three to a row; Enter and Down move on in the order of the form, Up goes back.
    f.fields = {
        F(u"编    号："_s, u"编号"_s, u"名称"_s, u"名称"_s).inked(FieldInk::Blue).key(),
        F(u"名    称："_s, u"名称"_s, u"ISBN"_s, u"ISBN"_s, u"编号"_s).key(),
        F(u"标准ISBN："_s, u"ISBN"_s, u"主演"_s, u"主演"_s, u"名称"_s),
        F(u"主    演："_s, u"主演"_s, u"导演"_s, u"导演"_s, u"ISBN"_s),
        F(u"导    演："_s, u"导演"_s, u"价格"_s, u"价格"_s, u"主演"_s),
        F(u"价    格："_s, u"价格"_s, u"分类号"_s, u"分类号"_s, u"导演"_s).inked(FieldInk::Blue),
        F(u"分 类 号："_s, u"分类号"_s, u"分类名称"_s, u"分类名称"_s, u"价格"_s)
            .doing(E::ClassPicker)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"密级"_s, u"密级"_s, u"分类号"_s),
        F(u"密    级："_s, u"密级"_s, u"出版社名"_s).as(C::Dictionary),
        F(u"出版社名："_s, u"出版社名"_s, u"出版地点"_s, u"出版地点"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"出版地点："_s, u"出版地点"_s, u"出版日期"_s, u"出版日期"_s, u"出版社名"_s),
        F(u"出版日期："_s, u"出版日期"_s, u"总数量"_s, u"总数量"_s, u"出版地点"_s),
        F(u"总 数 量："_s, u"总数量"_s, u"剩余数量"_s, u"剩余数量"_s, u"出版日期"_s)
            .inked(FieldInk::Red),
        F(u"剩余数量："_s, u"剩余数量"_s, u"存放位置"_s, u"存放位置"_s, u"总数量"_s)
            .inked(FieldInk::Blue),
        F(u"存放位置："_s, u"存放位置"_s, u"商品类型"_s).as(C::Dictionary),
        F(u"商品类型："_s, u"商品类型"_s, u"区域类型"_s).as(C::Dictionary),
        F(u"区域类型："_s, u"区域类型"_s, u"印刷版面"_s).as(C::Dictionary),
        F(u"印刷版面："_s, u"印刷版面"_s, u"所属语种"_s).as(C::Dictionary),
        F(u"所属语种："_s, u"所属语种"_s, u"配送物品"_s).as(C::Dictionary),
        F(u"配送物品："_s, u"配送物品"_s, u"路径"_s, u"路径"_s),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"选择文件："_s, u"路径"_s, u"备注信息"_s, {}, u"配送物品"_s).with(FieldAid::FileName),
        F(u"备注信息："_s, u"备注信息"_s).as(C::Memo),
    };
    f.fieldsPerRow = 3;
    // After a class pick the cursor lands on 密级, skipping 分类名称. After a publisher pick it lands on
    // 商品类型, skipping the place, date, quantity and location fields in between.
    f.afterClassPick = u"密级"_s;
    f.afterPublisherPick = u"商品类型"_s;
    f.classPickerTitle = u"音像制品、电子出版物分类"_s;
    f.classWindowPicks = true;
    f.publisherSetsIsbn = true;
    f.copyNextCaption = u"复制当前信息"_s;
    f.continueQuestion = u"保存成功！是否继续添加？（Y/N）"_s;
    f.fieldsPage = u"【基础信息】"_s;
    f.picturePage = u"【图片】"_s;
    f.picturePlaceholder = u"此处为图片"_s;
    return f;
}

// Binds the kind to its item table (音像制品), loan table and history table, and names the columns
// that shared code reads. With charged false, the return desk hides its fines, rents, total and
// deduction widgets.
void declareTables(ItemKind& k) {
    k.name = u"av"_s;
    k.keyPrefix = u"Media"_s;
    k.itemTable = u"音像制品"_s;
    k.numberColumn = u"编号"_s;
    k.titleColumn = u"名称"_s;
    k.isbnColumn = u"ISBN"_s;
    k.classColumn = u"分类号"_s;
    k.categoryColumn = u"分类名称"_s;
    k.priceColumn = u"价格"_s;
    k.publisherColumn = u"出版社名"_s;
    k.locationColumn = u"存放位置"_s;
    k.secrecyColumn = u"密级"_s;
    k.lendCountColumn = u"借出次数"_s;
    k.statusColumn = u"在馆状态"_s;
    k.totalColumn = u"总数量"_s;
    k.stockColumn = u"剩余数量"_s;
    k.loanTable = u"音像借阅清单"_s;
    k.historyTable = u"音像归还清单"_s;
    k.indexColumn = u"音像索引"_s;
    k.renewable = false;
    k.charged = false;
    k.classScheme = ClassScheme::audioVisual();
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    k.captions = {u"音像"_s, u"资料编号："_s, QString()};
}

void declareMessages(ItemKind& k) {
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入编号！"_s;
    m.titleMissing = u"请输入名称！"_s;
    m.priceInvalid = u"价格输入错误！"_s;
    m.notFoundByNumber = u"没有找到该编号！"_s;
    m.notFound = u"没有找到该编号！"_s;
    m.notOnShelf = u"不在馆内！"_s;
    m.noStock = u"剩余数量不足！"_s;
    m.alreadyPending = u"已经在借阅列表中！"_s;
    m.nothingPending = u"请输入音像资料物品信息！"_s;
    m.lent = u"借阅成功！"_s;
    m.noOpenLoans = u"该读者还未借阅音像资料物品！"_s;
    m.notOnLoan = u"还没有借出！"_s;
    m.returnNoReader = u"请先输入读者编号或资料编号！"_s;
    m.returnEmptyList = u"该读者没有借阅音像资料物品！"_s;
    m.returnNoneTicked = u"请选中要归还的！"_s;
    m.alreadyListed = u"已经在归还列表中！"_s;
    m.alreadyReturned = u"已经归还，请重新查询！"_s;
    m.returned = u"归还成功！"_s;
    // lentRefusal carries two placeholders, %1 and then %2, which are filled in by the code that
    // shows it.
    m.lentRefusal = u"此音像制品已经被%1号读者%2借出，请先归还！"_s;
    m.readerHasLoans = u"此读者有音像制品未归还，不能删除！"_s;
    // Lent by number only, never renewed, and without rent or fine.
    k.desks = {u"音像、资料、物品借阅"_s,
               QString(),
               u"音像、资料、物品归还"_s,
               u"音像资料物品信息"_s,
               u"资料编号【F3】"_s,
               QString(),
               QString(),
               {{ItemSearch::ByNumber, u"编号【F3】"_s, true, u"请输入编号！"_s}}};
    // These three are assigned after the brace initialiser above, which fills only the leading
    // members of desks in order. The last entry of that initialiser is the single ByNumber search.
    k.desks.chooser = false;
    k.desks.keepsScannedText = true;
    k.desks.nameByEnter = false;
}

// No paging, a box per field, conditions by fields, and the current item's picture above
// the class tree; management and query share the window.
void declareCatalogue(ItemKind& k) {
    CatalogueView& c = k.catalogue;
    c.windowKey = u"Media"_s;
    c.title = u"音像制品管理"_s;
    // The third column argument picks the footer: a label under 编号, a count under 名称, and sums
    // under 价格, 总数量 and 剩余数量. 价格 is also drawn as money.
    c.columns = {
        column(u"选中"_s, 40),
        column(u"在馆状态"_s, 60),
        column(u"编号"_s, 90, F::Label),
        column(u"名称"_s, 180, F::Count),
        column(u"ISBN"_s, 110),
        column(u"密级"_s, 50),
        column(u"主演"_s, 90),
        column(u"导演"_s, 90),
        column(u"价格"_s, 80, F::Sum, {}, ColumnLook::Money),
        column(u"分类号"_s, 70),
        column(u"分类名称"_s, 90),
        column(u"商品类型"_s, 70),
        column(u"总数量"_s, 60, F::Sum),
        column(u"剩余数量"_s, 60, F::Sum),
        column(u"出版社名"_s, 120),
        column(u"出版地点"_s, 60),
        column(u"出版日期"_s, 70),
        column(u"存放位置"_s, 70),
        column(u"所属语种"_s, 60),
        column(u"配送物品"_s, 60),
        column(u"区域类型"_s, 60),
        column(u"印刷版面"_s, 60),
        column(u"入库时间"_s, 80),
        column(u"备注信息"_s, 100),
    };
    c.statusOnlyOneToOne = true;
    c.rowNumbers = false;
    c.searchBoxes = {{u"编号："_s, u"number"_s, u"编号"_s, false},
                     {u"名称："_s, u"title"_s, u"名称"_s, true, 180}};
    // The conditions come in three groups: the 17 columns listed first, the two quantity columns,
    // and 入库时间, which the editor edits as a date.
    c.fieldConditions = FieldConditions{
        u"音像制品、电子出版物、物品查询"_s,
        {u"编号"_s, u"名称"_s, u"ISBN"_s, u"密级"_s, u"主演"_s, u"导演"_s, u"商品类型"_s,
         u"分类号"_s, u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"存放位置"_s,
         u"所属语种"_s, u"区域类型"_s, u"配送物品"_s, u"印刷版面"_s},
        {u"总数量"_s, u"剩余数量"_s},
        {u"入库时间"_s}};
    c.reportTitle = u"音像资料报表"_s;
    c.addCaption = u"添加资料"_s;
    c.changeCaption = u"修改资料"_s;
    c.deleteCaption = u"删除资料"_s;
    c.withdrawOnDelete = false;
    c.deleteQuestion = u"是否确定删除：《%1》？"_s;
    c.questionTitle = u"确认"_s;
    c.countedBatchDelete = false;
    c.paged = false;
    // Rows are ordered by 编号, with the column name in square-bracket quoting.
    c.orderBy = u"[编号]"_s;
    c.columnChoice = false;
    c.lateColumnChoice = u"选择输出列"_s;
    c.editCells = false;
    c.queryMode = true;
    c.treeToggle = u"隐藏类型树"_s;
    c.pictureBesideTree = true;
    c.labels = {{u"yxCode"_s, {}, {}}};
    // The editor form from editorForm is attached here along with the catalogue settings.
    k.editor = editorForm();
    // "复制当前信息" starts the next item from the one just stored with these columns; its
    // number is left for the operator.
    k.recordRules.carriedColumns = {
        u"名称"_s,     u"ISBN"_s,     u"主演"_s,     u"价格"_s,     u"分类号"_s,   u"分类名称"_s,
        u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"导演"_s,     u"存放位置"_s, u"密级"_s,
        u"商品类型"_s, u"所属语种"_s, u"配送物品"_s, u"区域类型"_s, u"印刷版面"_s, u"备注信息"_s,
        u"总数量"_s,   u"剩余数量"_s, u"路径"_s};
}

void declareLists(ItemKind& k) {
    // item builds the column set that both history lists share. Only the fifth column changes:
    // 应还日期 for loans and 归还日期 for returns. The count footer sits under 编号 and the sum footer under
    // 价格.
    const auto item = [](bool returns) {
        return QList<ListColumn>{column(u"编号"_s, 90, F::Count),
                                 column(u"名称"_s, 200),
                                 column(u"分类名称"_s, 100),
                                 column(u"借阅日期"_s, 130),
                                 column(returns ? u"归还日期"_s : u"应还日期"_s, 130),
                                 column(u"价格"_s, 80, F::Sum),
                                 column(u"商品类型"_s, 80),
                                 column(u"出版社名"_s, 120)};
    };
    // Listed in the order found, without column choice, row numbers or layouts, every showing
    // with empty search fields.
    k.loanList = {u"音像、资料、物品借出查询"_s,
                  k.messages.numberMissing,
                  u"音像借阅报表"_s,
                  {},
                  {},
                  false,
                  false,
                  false,
                  historyColumns(item(false), false, false)};
    // The return list starts as a copy of the loan list and keeps its message, report slots and
    // flags. It then replaces only the title, the report title and the columns.
    k.returnList = k.loanList;
    k.returnList.title = u"音像、资料、物品归还查询"_s;
    k.returnList.reportTitle = u"音像归还报表"_s;
    // The second argument to historyColumns is true here and false for the loan list, following
    // the returns flag passed to item.
    k.returnList.columns = historyColumns(item(true), true, false);
    // Grouping offers eight statistics, each pairing a caption with the column it groups by.
    k.grouping = {u"av"_s,
                  u"音像制品分类统计"_s,
                  u"音像分类报表"_s,
                  {{u"按名称统计"_s, u"名称"_s},
                   {u"按分类名称统计"_s, u"分类名称"_s},
                   {u"按商品类型统计"_s, u"商品类型"_s},
                   {u"按主演统计"_s, u"主演"_s},
                   {u"按导演统计"_s, u"导演"_s},
                   {u"按区域类型统计"_s, u"区域类型"_s},
                   {u"按出版社名统计"_s, u"出版社名"_s},
                   {u"按所属语种统计"_s, u"所属语种"_s}},
                  false};
}

} // namespace

ItemKind audioVisualKind() {
    ItemKind k;
    declareTables(k);
    declareMessages(k);
    declareCatalogue(k);
    declareLists(k);
    return k;
}

} // namespace cangshu
