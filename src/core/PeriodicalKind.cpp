/*
 * Describes the periodical item kind as one ItemKind value: its tables and column names, messages,
 * lending desks, catalogue grid, record editor, pick and history lists, withdrawal dialog,
 * queries, ranking, grouping and label printing. periodicalKind fills a default ItemKind through
 * six declare functions, each writing its own group of members, and declareCatalogue also stores
 * the editor form and the copy rules. Every grid, list and form below names the same table columns
 * as plain strings, so those names must match the ones declareTables gives. declareLists hands the
 * kind filled so far to overdueColumns, so the order of the declare calls matters.
 */
#include "KindColumns.h"
#include "ShippedKinds.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

using F = FooterKind;
using L = ColumnLook;

// The editor's fields in the order of the form, two to a row: label, column, where Enter,
// Down and Up go. Down runs 期刊编号 … 期刊开本 and 配送物品 … 存放位置; Up runs back.
QList<FormField> editorFields() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    // Each entry is label, column, Enter target, Down target and an optional Up target. A {} Down
    // target, as on 期刊开本 and 存放位置, ends the Down run there. 配送物品 gets no Up target, which splits
    // the form into the two runs named above. The Enter chain goes on past both breaks: 期刊开本 leads
    // to 配送物品 and 存放位置 to 备注信息. The last two fields get no navigation and are unlit, and the 内容附注
    // label edits the 备注信息 column.
    return {
        F(u"期刊编号："_s, u"期刊编号"_s, u"标准ISSN"_s, u"标准ISSN"_s)
            .with(FieldAid::IssueNumber)
            .inked(FieldInk::Blue)
            .key(),
        F(u"标准ISSN："_s, u"标准ISSN"_s, u"期刊名称"_s, u"期刊名称"_s, u"期刊编号"_s),
        F(u"期刊名称："_s, u"期刊名称"_s, u"主编信息"_s, u"主编信息"_s, u"标准ISSN"_s).key(),
        F(u"主编信息："_s, u"主编信息"_s, u"期刊价格"_s, u"期刊价格"_s, u"期刊名称"_s),
        F(u"期刊价格："_s, u"期刊价格"_s, u"中图分类"_s, u"中图分类"_s, u"主编信息"_s)
            .inked(FieldInk::Blue),
        F(u"中图分类："_s, u"中图分类"_s, u"分类名称"_s, u"分类名称"_s, u"期刊价格"_s)
            .doing(E::ClassNumber)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"出版社名"_s, u"出版社名"_s, u"中图分类"_s),
        F(u"出版社名："_s, u"出版社名"_s, u"出版地点"_s, u"出版地点"_s, u"分类名称"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"出版地点："_s, u"出版地点"_s, u"期刊刊次"_s, u"期刊刊次"_s, u"出版社名"_s),
        F(u"期刊刊次："_s, u"期刊刊次"_s, u"总刊次数"_s, u"总刊次数"_s, u"出版地点"_s),
        F(u"总刊次数："_s, u"总刊次数"_s, u"馆藏总量"_s, u"馆藏总量"_s, u"期刊刊次"_s),
        F(u"馆藏总量："_s, u"馆藏总量"_s, u"馆内剩余"_s, u"馆内剩余"_s, u"总刊次数"_s)
            .inked(FieldInk::Red),
        F(u"馆内剩余："_s, u"馆内剩余"_s, u"期刊刊期"_s, u"期刊刊期"_s, u"馆藏总量"_s)
            .inked(FieldInk::Blue),
        F(u"期刊刊期："_s, u"期刊刊期"_s, u"所属语种"_s, u"所属语种"_s, u"馆内剩余"_s)
            .as(C::FixedList,
                {u"每日"_s, u"周刊"_s, u"半月刊"_s, u"月刊"_s, u"双月刊"_s, u"季刊"_s, u"年刊"_s}),
        F(u"所属语种："_s, u"所属语种"_s, u"期刊开本"_s, u"期刊开本"_s, u"期刊刊期"_s)
            .as(C::Dictionary),
        F(u"期刊开本："_s, u"期刊开本"_s, u"配送物品"_s, {}, u"所属语种"_s)
            .as(C::FixedList, {u"64开"_s, u"32开"_s, u"16开"_s, u"8开"_s, u"4开"_s}),
        F(u"配送物品："_s, u"配送物品"_s, u"期刊页数"_s, u"期刊页数"_s),
        F(u"期刊页数："_s, u"期刊页数"_s, u"存放位置"_s, u"存放位置"_s, u"配送物品"_s),
        F(u"存放位置："_s, u"存放位置"_s, u"备注信息"_s, {}, u"期刊页数"_s).as(C::Dictionary),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"内容附注："_s, u"备注信息"_s).as(C::Memo).unlit(),
    };
}

RecordForm editorForm() {
    RecordForm f;
    f.addTitle = u"添加新期刊资料"_s;
    f.changeTitle = u"修改期刊资料"_s;
    f.lookupCaption = u"特色功能：输入ISSN号自动通过互联网查找期刊信息"_s;
    f.searchBoxes = {{u"搜ISSN号"_s, u"8位ISSN号码 如：1002-8439"_s, true},
                     {u"搜期刊名称"_s, {}, true}};
    f.lookupControls = {{u"搜索"_s}};
    f.lookupStatus = u"等待搜索......"_s;
    f.fields = editorFields();
    f.fieldsPerRow = 2;
    // Both jumps skip the field that Enter would reach next. Enter on 中图分类 goes to 分类名称, but after
    // a class pick focus goes to 出版社名. Enter on 出版社名 goes to 出版地点, but after a publisher pick
    // focus goes to 期刊刊次.
    f.afterClassPick = u"出版社名"_s;
    f.afterPublisherPick = u"期刊刊次"_s;
    f.classPickerTitle = u"选择图书类型"_s;
    f.coverCaption = u"封面图片"_s;
    f.cameraCaption = u"视频照相"_s;
    f.cameraNumberMissing = u"请先输入期刊编号！"_s;
    f.cameraSavesPeriodical = true;
    f.masterCaption = u"超强版"_s;
    f.masterWindowKey = u"MasterPeriodicals"_s;
    f.copyNextCaption = u"复制上本信息"_s;
    f.copyExistingCaption = u"复制已有期刊"_s;
    f.chooserTitle = u"选择期刊"_s;
    f.continueQuestion = u"保存成功！是否继续添加？"_s;
    return f;
}

// Names the tables and the role columns for this kind. Each role column here, such as
// numberColumn, titleColumn or stockColumn, is also spelled out in the editor fields and the grids
// below, so renaming one means repeating it there.
void declareTables(ItemKind& k) {
    k.name = u"periodical"_s;
    k.keyPrefix = u"Periodical"_s;
    k.itemTable = u"期刊资料"_s;
    k.numberColumn = u"期刊编号"_s;
    k.titleColumn = u"期刊名称"_s;
    k.isbnColumn = u"标准ISSN"_s;
    k.authorColumn = u"主编信息"_s;
    k.classColumn = u"中图分类"_s;
    k.categoryColumn = u"分类名称"_s;
    k.priceColumn = u"期刊价格"_s;
    k.publisherColumn = u"出版社名"_s;
    k.locationColumn = u"存放位置"_s;
    k.lendCountColumn = u"借出次数"_s;
    k.searchTable = u"期刊检索"_s;
    k.statusColumn = u"在馆状态"_s;
    k.totalColumn = u"馆藏总量"_s;
    k.stockColumn = u"馆内剩余"_s;
    k.loanTable = u"期刊借阅清单"_s;
    k.historyTable = u"期刊归还清单"_s;
    k.indexColumn = u"期刊索引"_s;
    k.withdrawalTable = u"期刊注销"_s;
    // The periodical loan count and period carry 杂志 in their names.
    k.rules = {u"杂志借出册数"_s, u"杂志借出天数"_s, u"期刊续借次数"_s,
               u"期刊续借天数"_s, u"期刊每日租金"_s, u"期刊超期罚款"_s};
    k.issueColumn = u"期刊刊次"_s;
    k.contentsTable = u"期刊目录"_s;
    k.numbering = NumberKind::Periodical;
    // The periodical kind shares the books' class scheme rather than having one of its own.
    k.classScheme = ClassScheme::books();
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    k.captions = {u"期刊"_s, u"期刊编号："_s, u"qk"_s, u"期刊"_s};
}

void declareMessages(ItemKind& k) {
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入期刊编号！"_s;
    m.titleMissing = u"请输入期刊名称！"_s;
    m.priceInvalid = u"期刊价格输入错误！"_s;
    m.numberNotMapped = u"系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"_s;
    m.notFoundByNumber = u"没有找到该期刊编号！"_s;
    m.notFound = u"没有找到该期刊！"_s;
    m.notOnShelf = u"此期刊不在馆内！"_s;
    m.noStock = u"此期刊馆内剩余不足！"_s;
    m.alreadyPending = u"此期刊已经在借阅列表中！"_s;
    m.nothingPending = u"请输入期刊信息！"_s;
    m.lent = u"期刊借阅成功！"_s;
    m.noOpenLoans = u"该读者还未借阅期刊！"_s;
    m.notOnLoan = u"此期刊还没有借出！"_s;
    m.returnNoReader = u"请先输入读者编号或期刊编号！"_s;
    m.returnEmptyList = u"该读者没有借阅期刊！"_s;
    m.returnNoneTicked = u"请选中要归还的期刊！"_s;
    m.alreadyListed = u"此期刊已经在归还列表中！"_s;
    m.alreadyReturned = u"此期刊已经归还，请重新查询！"_s;
    m.returned = u"期刊归还成功！"_s;
    m.renewEmptyList = u"该读者没有续借期刊信息！"_s;
    m.renewNoneTicked = u"请选中要续借的期刊！达到续借次数的期刊将不能续借！"_s;
    m.renewGone = u"此期刊已经归还或已经续借，请重新查询！"_s;
    m.renewed = u"期刊续借成功！"_s;
    // Carries two placeholders, %1 then %2, so a caller filling it with QString::arg must supply
    // two values in that order.
    m.lentRefusal = u"此期刊已经被%1号读者%2借出，请先归还！"_s;
    m.readerHasLoans = u"此读者有期刊未归还，不能删除！"_s;
    // The lending group keeps the books' caption; every search is exact and takes the first
    // row found.
    k.desks = {u"期刊借阅"_s,
               u"期刊续借"_s,
               u"期刊归还"_s,
               u"书籍信息"_s,
               u"期刊编号【F3】"_s,
               u"期刊"_s,
               u"期刊租金罚款"_s,
               {{ItemSearch::ByNumber, u"期刊编号【F3】"_s, true, u"请输入期刊编号！"_s},
                {ItemSearch::ByTitle, u"期刊名称"_s, true, u"请输入期刊名称！"_s},
                {ItemSearch::ByIsbn, u"标准ISSN"_s, true, u"请输入ISSN！"_s}}};
    // These three desk flags are set after the braced assignment above, because assigning a braced
    // list replaces the whole desks value and would reset any member set before it.
    k.desks.chooser = false;
    k.desks.keepsScannedText = true;
    k.desks.heldLoans = true;
}

void declareCatalogue(ItemKind& k) {
    CatalogueView& c = k.catalogue;
    c.windowKey = u"Periodicals"_s;
    c.title = u"期刊资料管理"_s;
    c.allClassesText = u"全部期刊"_s;
    // Columns are name and width, then an optional footer kind and look. 期刊编号 carries F::Label and
    // 期刊名称 F::Count. Price, 馆藏总量, 馆内剩余 and 借出次数 carry F::Sum, and price is drawn with L::Money.
    c.columns = {
        column(u"选中"_s, 40),
        column(u"在馆状态"_s, 60),
        column(u"期刊编号"_s, 90, F::Label),
        column(u"期刊名称"_s, 160, F::Count),
        column(u"标准ISSN"_s, 90),
        column(u"主编信息"_s, 90),
        column(u"期刊价格"_s, 80, F::Sum, {}, L::Money),
        column(u"中图分类"_s, 70),
        column(u"分类名称"_s, 90),
        column(u"馆藏总量"_s, 60, F::Sum),
        column(u"馆内剩余"_s, 60, F::Sum),
        column(u"期刊刊次"_s, 70),
        column(u"出版社名"_s, 120),
        column(u"出版地点"_s, 60),
        column(u"所属语种"_s, 60),
        column(u"配送物品"_s, 60),
        column(u"存放位置"_s, 70),
        column(u"期刊开本"_s, 60),
        column(u"期刊刊期"_s, 60),
        column(u"总刊次数"_s, 60),
        column(u"期刊页数"_s, 60),
        column(u"借出次数"_s, 60, F::Sum),
        column(u"入库时间"_s, 80),
        column(u"备注信息"_s, 100),
    };
    // Each choice maps a caption to a column, and 拼音 is searched even though the grid does not
    // show it.
    c.searchFields = {{u"按期刊编号"_s, u"期刊编号"_s},
                      {u"按期刊拼音"_s, u"拼音"_s},
                      {u"按期刊名称"_s, u"期刊名称"_s}};
    c.reportTitle = u"期刊资料报表"_s;
    c.addCaption = u"添加期刊"_s;
    c.changeCaption = u"修改资料"_s;
    c.deleteCaption = u"删除期刊"_s;
    c.counters = {u"总行数："_s,  u"馆藏总量："_s, u"借出数量："_s, u"剩余数量："_s, {},
                  u"期刊总价："_s};
    // A periodical is deleted outright; its withdrawal is a desk of its own.
    c.withdrawOnDelete = false;
    c.outQuestion = u"此期刊已经被借出！是否继续删除？"_s;
    c.deleteQuestion = u"是否确定删除期刊：《%1》？"_s;
    c.countedBatchDelete = false;
    c.labels = {{u"qikanCode"_s, {}, {}}};
    c.borrowerColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"应还日期", u"期刊价格",
                 u"主编信息", u"分类名称", u"出版社名", u"期刊刊次", u"期刊页数", u"操作员"});
    c.returnColumns = columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"归还日期",
                               u"期刊价格", u"主编信息", u"分类名称", u"出版社名", u"期刊刊次",
                               u"期刊页数", u"超期天数", u"罚款金额", u"操作员"});
    k.editor = editorForm();
    k.recordRules.copiedColumns = {
        u"馆藏总量"_s, u"馆内剩余"_s, u"期刊名称"_s, u"拼音"_s,     u"标准ISSN"_s, u"主编信息"_s,
        u"期刊价格"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"期刊刊次"_s,
        u"总刊次数"_s, u"期刊刊期"_s, u"所属语种"_s, u"期刊开本"_s, u"期刊页数"_s, u"存放位置"_s};
    // mid(2) drops the first two copied columns, 馆藏总量 and 馆内剩余, so 16 of the 18 copied columns are
    // carried. The order of copiedColumns therefore decides what is carried, and those two must
    // stay first.
    k.recordRules.carriedColumns = k.recordRules.copiedColumns.mid(2);
}

void declareLists(ItemKind& k) {
    k.pick.title = u"选择期刊"_s;
    k.pick.columns = {column(u"期刊编号"_s, 100, F::Count),
                      column(u"期刊名称"_s, 200),
                      column(u"标准ISSN"_s, 100),
                      column(u"主编信息"_s, 120),
                      column(u"期刊价格"_s, 70),
                      column(u"中图分类"_s),
                      column(u"分类名称"_s),
                      column(u"馆藏总量"_s, 70),
                      column(u"馆内剩余"_s, 70),
                      column(u"期刊刊次"_s, 70),
                      column(u"出版社名"_s, 140),
                      column(u"出版地点"_s),
                      column(u"所属语种"_s, 70),
                      column(u"配送物品"_s),
                      column(u"存放位置"_s),
                      column(u"期刊开本"_s, 70),
                      column(u"期刊刊期"_s, 70),
                      column(u"总刊次数"_s, 70),
                      column(u"期刊页数"_s, 70),
                      column(u"借出次数"_s, 70),
                      column(u"入库时间"_s),
                      column(u"备注信息"_s, 160)};
    // The pick dialog searches 17 columns, including 拼音, which its own grid does not list.
    k.pick.searchFields = {
        u"期刊编号"_s, u"期刊名称"_s, u"拼音"_s,     u"标准ISSN"_s, u"主编信息"_s, u"中图分类"_s,
        u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"期刊刊次"_s, u"存放位置"_s, u"期刊开本"_s,
        u"所属语种"_s, u"配送物品"_s, u"期刊刊期"_s, u"总刊次数"_s, u"备注信息"_s};

    // One column list serves both histories. The flag only swaps the fifth column: 归还日期 for
    // returns and 应还日期 for loans.
    const auto item = [](bool returns) {
        return QList<ListColumn>{column(u"期刊编号"_s, 90, F::Count),
                                 column(u"期刊名称"_s, 200),
                                 column(u"中图分类"_s, 80),
                                 column(u"借阅日期"_s, 90),
                                 column(returns ? u"归还日期"_s : u"应还日期"_s, 90),
                                 column(u"期刊价格"_s, 80, F::Sum),
                                 column(u"主编信息"_s, 120),
                                 column(u"分类名称"_s, 100),
                                 column(u"出版社名"_s, 120),
                                 column(u"期刊刊次"_s, 70),
                                 column(u"期刊页数"_s, 70)};
    };
    // The periodical lists keep the book lists' message.
    const QString numberMissing = u"请输入书籍编号！"_s;
    // The loan and return lists differ in their first flag and in the history date column. Loans
    // use item(false) and returns use item(true), and both pass the same numberMissing text.
    k.loanList = {u"期刊借阅查询"_s,
                  numberMissing,
                  u"期刊借阅报表"_s,
                  u"qkLendfind"_s,
                  u"借出期刊"_s,
                  true,
                  true,
                  true,
                  historyColumns(item(false), false, true)};
    k.returnList = {u"期刊归还查询"_s,
                    numberMissing,
                    u"期刊归还报表"_s,
                    u"qkReturnfind"_s,
                    u"归还期刊"_s,
                    false,
                    true,
                    true,
                    historyColumns(item(true), true, true)};
    // overdueColumns receives the kind as filled so far, so whatever it reads from k comes from
    // the earlier declare functions. The periodical adds 中图分类 in one list and 期刊刊期 with 期刊页数 in
    // the other.
    k.overdue = {u"期刊未还超期查询"_s, u" 期刊借阅超期报表"_s,
                 overdueColumns(k, {column(u"中图分类"_s, 80)},
                                {column(u"期刊刊期"_s, 70), column(u"期刊页数"_s, 70)})};

    // Current and past loans share these columns except the fourth, which is the due date or the
    // return date passed in.
    const auto loans = [](const QString& dueOrBack) {
        return QList<ListColumn>{column(u"期刊编号"_s),      column(u"期刊名称"_s, 180),
                                 column(u"借阅日期"_s),      column(dueOrBack),
                                 column(u"期刊价格"_s, 70),  column(u"主编信息"_s, 120),
                                 column(u"分类名称"_s, 120), column(u"出版社名"_s, 140),
                                 column(u"期刊刊次"_s, 60),  column(u"期刊页数"_s, 60)};
    };
    k.readerLoans = {u"正在借阅的期刊"_s, u"借阅期刊历史"_s,
                     readerLoanColumns(loans(u"应还日期"_s), false),
                     readerLoanColumns(loans(u"归还日期"_s), true)};
    using J = JoinedColumn::From;
    // Each held-loan column names the joined source it is read from: the item, the reader or the
    // loan row. The list pairs with desks.heldLoans, which declareMessages sets true.
    k.heldLoans = {{J::Item, column(u"期刊编号"_s, 100, F::Count)},
                   {J::Item, column(u"期刊名称"_s, 200)},
                   {J::Reader, column(u"读者编号"_s, 90, F::Label)},
                   {J::Reader, column(u"读者姓名"_s, 80)},
                   {J::Reader, column(u"读者类型"_s, 80)},
                   {J::Item, column(u"中图分类"_s, 80)},
                   {J::Loan, column(u"借阅日期"_s, 90)},
                   {J::Loan, column(u"应还日期"_s, 90)},
                   {J::Item, column(u"期刊价格"_s, 70, F::Sum)},
                   {J::Item, column(u"主编信息"_s, 100)},
                   {J::Item, column(u"分类名称"_s, 90)},
                   {J::Item, column(u"出版社名"_s, 140)},
                   {J::Item, column(u"期刊刊次"_s, 80)},
                   {J::Item, column(u"期刊页数"_s, 70)},
                   {J::Reader, column(u"借阅次数"_s, 70, F::Sum)},
                   {J::Loan, column(u"操作员"_s, 70)}};
}

void declareWithdrawal(ItemKind& k) {
    WithdrawalTexts& t = k.withdrawal;
    t.dialogTitle = u"期刊注销"_s;
    t.infoGroup = u"期刊信息"_s;
    t.numberLabel = u"期刊编号："_s;
    t.shownFields = {{u"期刊名称:"_s, u"期刊名称"_s},  {u"标准ISSN:"_s, u"标准ISSN"_s},
                     {u"主编信息："_s, u"主编信息"_s}, {u"期刊价格："_s, u"期刊价格"_s},
                     {u"出版社名："_s, u"出版社名"_s}, {u"分 类 号："_s, u"中图分类"_s},
                     {u"分类名称："_s, u"分类名称"_s}, {u"存放位置："_s, u"存放位置"_s},
                     {u"期刊刊次："_s, u"期刊刊次"_s}};
    t.lentQuestion = u"此期刊已经被借出！是否继续注销？"_s;
    t.nothingFound = u"请查找要注销的期刊！"_s;
    t.confirm = u"是否确定注销当前期刊？"_s;
    t.done = u"期刊注销成功！"_s;
    t.managementTitle = u"期刊注销管理"_s;
    t.queryTitle = u"期刊注销查询"_s;
    t.searchLabel = u"期刊编号或名称"_s;
    t.emptySearch = u"请输入期刊编号或期刊名称！"_s;
    t.reshelveCaption = u"期刊上架"_s;
    t.reshelveQuestion = u"是否确定把当前期刊上架？"_s;
    t.reshelved = u"期刊上架成功！"_s;
    t.reportTitle = u"期刊注销报表"_s;
    t.gridColumns = {column(u"期刊编号"_s, 100, F::Count),
                     column(u"期刊名称"_s, 200),
                     column(u"标准ISSN"_s, 100),
                     column(u"主编信息"_s, 120),
                     column(u"注销原因"_s, 120),
                     column(u"备注"_s, 160, F::None, u"注销备注"_s),
                     column(u"期刊价格"_s, 90, F::Sum, {}, L::RedMoney),
                     column(u"中图分类"_s, 80),
                     column(u"分类名称"_s, 100),
                     column(u"馆藏总量"_s, 70, F::Sum, {}, L::Red),
                     column(u"馆内剩余"_s, 70, F::Sum, {}, L::Blue),
                     column(u"期刊刊次"_s, 70),
                     column(u"出版社名"_s, 140),
                     column(u"出版地点"_s, 80),
                     column(u"所属语种"_s, 70),
                     column(u"配送物品"_s, 90),
                     column(u"存放位置"_s, 90),
                     column(u"期刊开本"_s, 70),
                     column(u"期刊刊期"_s, 70),
                     column(u"总刊次数"_s, 70),
                     column(u"期刊页数"_s, 70),
                     column(u"借出次数"_s, 70, F::Sum),
                     column(u"入库时间"_s),
                     column(u"备注信息"_s, 160)};
    // Only the two withdrawal-only grid columns, 注销原因 and 备注, are editable. The record's own
    // columns are not.
    t.editableColumns = {u"注销原因"_s, u"备注"_s};
    t.conditionText = {u"期刊编号"_s, u"期刊名称"_s, u"标准ISSN"_s, u"主编信息"_s, u"注销原因"_s,
                       u"备注"_s,     u"中图分类"_s, u"分类名称"_s, u"出版社名"_s, u"出版地点"_s,
                       u"存放位置"_s, u"期刊刊次"_s, u"期刊开本"_s, u"所属语种"_s, u"配送物品"_s,
                       u"期刊刊期"_s, u"总刊次数"_s, u"备注信息"_s};
    t.conditionDates = {u"注销日期"_s};
}

void declareQueries(ItemKind& k) {
    k.find.title = u"期刊资料查询"_s;
    // After the shown columns, queryColumns gets the three count columns that the catalogue also
    // sums, 馆藏总量, 馆内剩余 and 借出次数, and then the price column on its own.
    k.find.columns = queryColumns(
        {u"在馆状态"_s, u"期刊编号"_s, u"期刊名称"_s, u"标准ISSN"_s, u"主编信息"_s, u"期刊价格"_s,
         u"中图分类"_s, u"分类名称"_s, u"馆藏总量"_s, u"馆内剩余"_s, u"期刊刊次"_s, u"出版社名"_s,
         u"出版地点"_s, u"所属语种"_s, u"配送物品"_s, u"存放位置"_s, u"期刊开本"_s, u"期刊刊期"_s,
         u"总刊次数"_s, u"期刊页数"_s, u"借出次数"_s, u"入库时间"_s},
        {u"馆藏总量"_s, u"馆内剩余"_s, u"借出次数"_s}, u"期刊价格"_s);
    k.find.searchFields = {{u"按期刊编号"_s, u"期刊编号"_s},
                           {u"按期刊拼音"_s, u"拼音"_s},
                           {u"按期刊名称"_s, u"期刊名称"_s}};
    k.find.layoutName = u"qkfind"_s;
    k.find.reportTitle = u"期刊资料报表"_s;
    k.ranking = {u"periodicals"_s, u"期刊借阅排行榜"_s, {}, {}};
    // keptLines is set after the braced assignment, because that assignment resets every member it
    // does not list.
    k.ranking.keptLines = 2;
    k.grouping = {u"periodicals"_s,
                  u"期刊资料分类统计"_s,
                  u"期刊分类报表"_s,
                  {{u"按期刊名称统计"_s, u"期刊名称"_s},
                   {u"按主编信息统计"_s, u"主编信息"_s},
                   {u"按期刊分类统计"_s, u"分类名称"_s},
                   {u"按出版社名统计"_s, u"出版社名"_s},
                   {u"按存放位置统计"_s, u"存放位置"_s},
                   {u"按期刊刊期统计"_s, u"期刊刊期"_s},
                   {u"按期刊开本统计"_s, u"期刊开本"_s},
                   {u"按所属语种统计"_s, u"所属语种"_s}}};
    // The preview layout qikanCode is the same name as the catalogue's label entry set in
    // declareCatalogue.
    k.labels = {u"打印期刊条形码"_s, {{u"预览期刊条形码"_s, u"qikanCode"_s}}};
    k.today = {u"今日入库期刊"_s, u"入库期刊"_s, u"今日入库期刊:"_s, u"今日借出期刊:"_s,
               u"今日归还期刊:"_s};
}

} // namespace

// Each call fills its own members of k, and declareCatalogue also sets k.editor and k.recordRules.
// The kind is built afresh on every call.
ItemKind periodicalKind() {
    ItemKind k;
    declareTables(k);
    declareMessages(k);
    declareCatalogue(k);
    declareLists(k);
    declareWithdrawal(k);
    declareQueries(k);
    return k;
}

} // namespace cangshu
