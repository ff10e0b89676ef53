/*
 * Builds the description of books as an ItemKind: table and column names, messages, the catalogue
 * window, the loan, return and query lists, withdrawal texts, label layouts and the editor form.
 * bookKind fills one ItemKind by calling the six declare functions in turn. Later steps read what
 * earlier ones set: declareLists copies k.messages.numberMissing and passes k itself to
 * overdueColumns. The column names are repeated as literal strings in every list, with nothing
 * tying them to declareTables, so renaming a column means changing each occurrence by hand.
 */
#include "KindColumns.h"
#include "ShippedKinds.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

using F = FooterKind;
using L = ColumnLook;

// The editor's fields in the order of the form, three to a row: label, column, where Enter,
// Down and Up go, and each field's own work.
QList<FormField> editorFields() {
    using C = FieldControl;
    using E = EnterAction;
    using F = FormField;
    // Arguments after the column name are the Enter, Down and Up targets, and a field given fewer
    // of them leaves the rest unset. Targets need not follow list order. For example, Enter on
    // 馆内剩余 goes to 密级 while Down skips it and goes to 中图分类. The 29 fields fill ten rows at three
    // per row, and the last row holds two. The label 分卷册号 edits the column 当前本数, which is the
    // volumeColumn in declareTables, so a label and its column cannot be assumed to match.
    return {
        F(u"书籍编号："_s, u"书籍编号"_s, u"标准ISBN"_s, u"标准ISBN"_s)
            .doing(E::Number)
            .with(FieldAid::IssueNumber)
            .inked(FieldInk::Blue)
            .key(),
        F(u"标准ISBN："_s, u"标准ISBN"_s, u"书籍名称"_s, u"书籍名称"_s, u"书籍编号"_s)
            .doing(E::Isbn)
            .key()
            .tip(u"敲回车键，检查相同ISBN！"_s),
        F(u"书籍名称："_s, u"书籍名称"_s, u"当前本数"_s, u"当前本数"_s, u"标准ISBN"_s)
            .doing(E::Title)
            .key()
            .tip(u"敲回车键，进行书名查重！"_s),
        F(u"分卷册号："_s, u"当前本数"_s, u"出版社名"_s, u"出版社名"_s, u"书籍名称"_s),
        F(u"出版社名："_s, u"出版社名"_s, u"作者信息"_s, u"作者信息"_s, u"当前本数"_s)
            .doing(E::Publisher)
            .with(FieldAid::PublisherPicker),
        F(u"作者信息："_s, u"作者信息"_s, u"出版地点"_s, u"出版地点"_s, u"出版社名"_s),
        F(u"出版地点："_s, u"出版地点"_s, u"书籍价格"_s, u"书籍价格"_s, u"作者信息"_s),
        F(u"书籍价格："_s, u"书籍价格"_s, u"书籍页码"_s, u"书籍页码"_s, u"出版地点"_s)
            .inked(FieldInk::Blue),
        F(u"书籍页码："_s, u"书籍页码"_s, u"出版日期"_s, u"出版日期"_s, u"书籍价格"_s),
        F(u"出版日期："_s, u"出版日期"_s, u"书籍开本"_s, u"书籍开本"_s, u"书籍页码"_s),
        F(u"书籍开本："_s, u"书籍开本"_s, u"所属语种"_s, u"所属语种"_s).as(C::Dictionary),
        F(u"所属语种："_s, u"所属语种"_s, u"配送物品"_s, u"配送物品"_s).as(C::Dictionary),
        F(u"配送物品："_s, u"配送物品"_s, u"书籍版次"_s, u"书籍版次"_s, u"所属语种"_s),
        F(u"书籍版次："_s, u"书籍版次"_s, u"印刷版面"_s, u"印刷版面"_s, u"配送物品"_s),
        F(u"印刷版面："_s, u"印刷版面"_s, u"所属丛书"_s, u"所属丛书"_s).as(C::Dictionary),
        F(u"所属丛书："_s, u"所属丛书"_s, u"藏书总量"_s, u"藏书总量"_s, u"印刷版面"_s),
        F(u"藏书总量："_s, u"藏书总量"_s, u"馆内剩余"_s, u"馆内剩余"_s, u"所属丛书"_s)
            .inked(FieldInk::Red),
        F(u"馆内剩余："_s, u"馆内剩余"_s, u"密级"_s, u"中图分类"_s, u"藏书总量"_s)
            .inked(FieldInk::Blue),
        F(u"密    级："_s, u"密级"_s, u"中图分类"_s).as(C::Dictionary),
        F(u"分 类 号："_s, u"中图分类"_s, u"分类名称"_s, u"分类名称"_s, u"馆内剩余"_s)
            .doing(E::ClassNumber)
            .with(FieldAid::ClassPicker),
        F(u"分类名称："_s, u"分类名称"_s, u"种次号"_s, u"种次号"_s, u"中图分类"_s),
        F(u"种 次 号："_s, u"种次号"_s, {}, u"索书号"_s, u"分类名称"_s)
            .doing(E::CallNumber)
            .with(FieldAid::EnterHint),
        F(u"索 书 号："_s, u"索书号"_s, {}, u"存放位置"_s, u"种次号"_s),
        F(u"存放位置："_s, u"存放位置"_s, u"馆藏地"_s, u"密级"_s).as(C::Dictionary),
        F(u"馆 藏 地："_s, u"馆藏地"_s, u"内容简介"_s).as(C::Dictionary).unlit(),
        F(u"在馆状态："_s, u"在馆状态"_s)
            .as(C::FixedList, {u"在馆"_s, u"不可借"_s, u"借出"_s})
            .unlit(),
        F(u"入库时间："_s, u"入库时间"_s).as(C::Date).unlit(),
        F(u"内容简介："_s, u"内容简介"_s).as(C::Memo).unlit(),
        F(u"备注信息："_s, u"备注信息"_s).as(C::Memo),
    };
}

RecordForm editorForm() {
    // The texts and switches of the add/change dialog. Its fields come from editorFields.
    RecordForm f;
    f.addTitle = u"添加新书籍资料"_s;
    f.changeTitle = u"修改书籍资料"_s;
    f.lookupCaption = u"特色功能：输入ISBN号或书籍名称自动通过互联网查找书目信息"_s;
    f.searchBoxes = {{u"ISBN号码："_s, u"13位ISBN号码"_s}, {u"按书名搜："_s, u"输入书名搜索"_s}};
    f.lookupControls = {{u"点击搜书名"_s},
                        {u"预编书库"_s, true},
                        {u"搜索"_s},
                        {u"搜封面"_s, false, PlacedControl::Shown::TitleSearch}};
    f.lookupStatus = u"等待搜索......"_s;
    f.fields = editorFields();
    f.fieldsPerRow = 3;
    f.recallIsbnCaption = u"存在相同的ISBN，调出对应书籍资料"_s;
    f.recallTitleCaption = u"书名查重"_s;
    // These hold column names, not labels. Each must match a field's column in editorFields: 书籍价格
    // and 作者信息 are both there.
    f.afterClassPick = u"书籍价格"_s;
    f.afterPublisherPick = u"作者信息"_s;
    f.classPickerTitle = u"选择图书类型"_s;
    f.coverCaption = u"封面图片"_s;
    f.cameraCaption = u"视频拍照"_s;
    f.cameraNumberMissing = u"请先输入书籍编号！"_s;
    f.masterCaption = u"超强版"_s;
    f.masterWindowKey = u"MasterBooks"_s;
    f.masterBesideCover = true;
    f.optionsPanel = true;
    f.copyExistingCaption = u"复制已有书籍"_s;
    f.chooserTitle = u"选择书籍"_s;
    return f;
}

// Names the tables and the columns the rest of the program reaches through ItemKind's members,
// rather than by literal strings.
void declareTables(ItemKind& k) {
    k.name = u"book"_s;
    k.keyPrefix = u"Book"_s;
    k.itemTable = u"书籍资料"_s;
    k.numberColumn = u"书籍编号"_s;
    k.titleColumn = u"书籍名称"_s;
    k.volumeColumn = u"当前本数"_s;
    k.isbnColumn = u"标准ISBN"_s;
    k.authorColumn = u"作者信息"_s;
    k.classColumn = u"中图分类"_s;
    k.categoryColumn = u"分类名称"_s;
    k.priceColumn = u"书籍价格"_s;
    k.publisherColumn = u"出版社名"_s;
    k.locationColumn = u"存放位置"_s;
    k.holdingColumn = u"馆藏地"_s;
    k.secrecyColumn = u"密级"_s;
    // 借出次数 is not an editor field. It appears only in the lists, the catalogue and the query
    // columns.
    k.lendCountColumn = u"借出次数"_s;
    k.searchTable = u"书籍检索"_s;
    k.sequenceColumn = u"种次号"_s;
    k.callNumberColumn = u"索书号"_s;
    k.publishedColumn = u"出版日期"_s;
    k.statusColumn = u"在馆状态"_s;
    k.totalColumn = u"藏书总量"_s;
    k.stockColumn = u"馆内剩余"_s;
    k.loanTable = u"书籍借阅清单"_s;
    k.historyTable = u"书籍归还清单"_s;
    k.indexColumn = u"书籍索引"_s;
    k.reservationTable = u"读者预定"_s;
    k.returnRequestTable = u"申请归还"_s;
    k.withdrawalTable = u"书籍注销"_s;
    // Six rule names, in a fixed order inside a brace list, so any code reading them by position
    // depends on this order.
    k.rules = {u"书籍借出册数"_s, u"书籍借出天数"_s, u"书籍续借次数"_s,
               u"书籍续借天数"_s, u"书籍每日租金"_s, u"书籍超期罚款"_s};
    k.titleKinds = true;
    k.numbering = NumberKind::Book;
    k.classScheme = ClassScheme::books();
    k.pictureColumn = u"bookimage"_s;
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    // Four captions of differing use, in a fixed positional order.
    k.captions = {u"书籍"_s, u"书籍编号："_s, u"book"_s, u"图书"_s};
}

// User-facing texts of the book desks. reservedBy carries %1, and lentRefusal carries %1 and %2,
// so whoever fills them must supply that many arguments.
void declareMessages(ItemKind& k) {
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入书籍编号！"_s;
    m.titleMissing = u"请输入书籍名称！"_s;
    m.priceInvalid = u"书籍价格输入错误！"_s;
    m.numberNotMapped = u"系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"_s;
    m.notFoundByNumber = u"没有找到该书籍编号！"_s;
    m.notFound = u"没有找到该书籍！"_s;
    m.reservedBy = u"此书已经被%1号读者预定！"_s;
    m.notOnShelf = u"此书不在馆内或者不允许借出！"_s;
    m.noStock = u"此书馆内剩余不足！"_s;
    m.alreadyPending = u"此书已经在借阅列表中！"_s;
    m.nothingPending = u"请输入书籍信息！"_s;
    m.lent = u"书籍借阅成功！"_s;
    m.noOpenLoans = u"该读者还未借阅书籍！"_s;
    m.notOnLoan = u"此书还没有借出！"_s;
    m.returnNoReader = u"请先输入读者编号或书籍编号！"_s;
    m.returnEmptyList = u"该读者没有借阅图书！"_s;
    m.returnNoneTicked = u"请选中要归还的书籍！"_s;
    m.alreadyListed = u"此书已经在归还列表中！"_s;
    m.alreadyReturned = u"此书已经归还，请重新查询！"_s;
    m.returned = u"书籍归还成功！"_s;
    m.renewEmptyList = u"该读者没有续借图书信息！"_s;
    m.renewNoneTicked = u"请选中要续借的书籍！达到续借次数的书籍将不能续借！"_s;
    m.renewGone = u"此书已经归还或已经续借，请重新查询！"_s;
    m.renewed = u"书籍续借成功！"_s;
    m.lentRefusal = u"此书已经被%1号读者%2借出，请先归还！"_s;
    m.readerHasLoans = u"此读者有书籍未归还，不能删除！"_s;
    // Brace-initialised by position: seven captions and then the searches. Only the ByNumber
    // search has its flag set to true.
    k.desks = {u"书籍借阅"_s,
               u"书籍续借"_s,
               u"书籍归还"_s,
               u"书籍信息"_s,
               u"书籍编号【F3】"_s,
               u"书籍"_s,
               u"书籍租金罚款"_s,
               {{ItemSearch::ByNumber, u"书籍编号【F3】"_s, true, {}},
                {ItemSearch::ByIsbn, u"标准ISBN"_s, false, {}},
                {ItemSearch::ByTitle, u"书籍名称"_s, false, {}}}};
    // These flags are set after the brace assignment above because that assignment replaces the
    // whole desks value. If they were set first, they would be reset.
    k.desks.listsLocation = true;
    k.desks.listsSecrecy = true;
    k.desks.heldLoans = true;
}

// Fills the catalogue window: its grid, search choices, reduced column set, counters, delete
// prompts and label designs. It also sets the editor form and the columns copied into a new
// record.
void declareCatalogue(ItemKind& k) {
    CatalogueView& c = k.catalogue;
    c.windowKey = u"Books"_s;
    c.title = u"书籍资料管理"_s;
    c.allClassesText = u"全部图书"_s;
    // Footer kinds: Label on the number column, Count on the title, and Sum on price, total and
    // stock. Only price gets the Money look.
    c.columns = {
        column(u"选中"_s, 40),
        column(u"在馆状态"_s, 60),
        column(u"书籍编号"_s, 90, F::Label),
        column(u"书籍名称"_s, 180, F::Count),
        column(u"当前本数"_s, 60, F::None, u"卷册号"_s),
        column(u"标准ISBN"_s, 110),
        column(u"作者信息"_s, 110),
        column(u"中图分类"_s, 70, F::None, u"分类号"_s),
        column(u"分类名称"_s, 90),
        column(u"种次号"_s, 50),
        column(u"索书号"_s, 80),
        column(u"书籍价格"_s, 80, F::Sum, {}, L::Money),
        column(u"藏书总量"_s, 60, F::Sum),
        column(u"馆内剩余"_s, 60, F::Sum),
        column(u"出版社名"_s, 120),
        column(u"出版地点"_s, 60),
        column(u"出版日期"_s, 70),
        column(u"书籍页码"_s, 60),
        column(u"密级"_s, 50),
        column(u"馆藏地"_s, 70),
        column(u"存放位置"_s, 70),
    };
    // bookEditionColumns is appended after the 21 columns above, and four more follow, for 31 in
    // all. Only 内容简介 is hidden.
    c.columns << bookEditionColumns() << column(u"借出次数"_s, 60) << column(u"入库时间"_s, 80)
              << column(u"备注信息"_s, 100) << column(u"内容简介"_s, 100).hidden();
    c.searchFields = {{u"按书籍编号"_s, u"书籍编号"_s},
                      {u"按书名拼音"_s, u"拼音"_s},
                      {u"按书籍名称"_s, u"书籍名称"_s},
                      {u"按ISBN"_s, u"标准ISBN"_s}};
    // searchFields above holds four entries. Adding or removing one can change which entry this
    // number picks.
    c.defaultSearchField = 3;
    // A ready SQL column list in brackets. It includes columns missing from the grid, such as
    // 书籍流水, 拼音, 图片 and ID. The adjacent literals join before the _s suffix applies, so the
    // trailing "[" and the next line's "ID]" form [ID].
    c.reducedColumns =
        u"[书籍编号],[书籍名称],[标准ISBN],[作者信息],[书籍价格],[中图分类],[当前本数],[分类名称],"
        "[出版社名],[出版地点],[出版日期],[书籍页码],[藏书总量],[馆内剩余],[存放位置],[书籍开本],"
        "[所属语种],[配送物品],[书籍版次],[所属丛书],[印刷版面],[入库时间],[备注信息],[在馆状态],"
        "[书籍流水],[借出次数],[内容简介],[图片],[密级],[索书号],[种次号],[拼音],[选中],[馆藏地],["
        "ID]"_s;
    c.reportTitle = u"书籍资料报表"_s;
    c.addCaption = u"添加新书"_s;
    c.changeCaption = u"修改资料"_s;
    c.deleteCaption = u"删除书籍"_s;
    c.counters = {u"总行数："_s,   u"馆藏总量："_s, u"借出数量："_s,
                  u"剩余数量："_s, u"书籍种类:"_s,  u"图书总价："_s};
    c.outQuestion = u"此书已经被借出！是否继续删除？"_s;
    // %1 takes the book's title, inside the 《》 quotes.
    c.deleteQuestion = u"是否确定继续删除图书：《%1》？"_s;
    c.footerLabel = u"本页合计"_s;
    // Each entry holds a layout key, a print caption and a design caption. declareQueries previews
    // five of these six keys, but not fenlei_bianhao_b.
    c.labels = {
        {u"bookCode"_s, u"打印书籍条形码"_s, u"设计书籍条形码"_s},
        {u"suoshuhao"_s, u"打印书标--方案1--分类号/种次号"_s, u"设计书标--方案1--分类号/种次号"_s},
        {u"fenlei_bianhao"_s, u"打印书标--方案2--分类号/种次号/书籍编号_A"_s,
         u"设计书标--方案2--分类号/种次号/书籍编号_A"_s},
        {u"fenlei_bianhao_b"_s, u"打印书标--方案2--分类号/种次号/书籍编号_B"_s,
         u"设计书标--方案2--分类号/种次号/书籍编号_B"_s},
        {u"fenlei_name"_s, u"打印书标--方案3--分类号/种次号/书籍名称"_s,
         u"设计书标--方案3--分类号/种次号/书籍名称"_s},
        {u"fenlei_zdy"_s, u"自定义书标方案"_s, u"设计自定义书标方案"_s},
    };
    c.borrowerColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"借阅日期", u"应还日期", u"书籍价格",
                 u"作者信息", u"分类名称", u"出版社名", u"出版日期", u"书籍页码", u"操作员"});
    c.returnColumns =
        columns({u"读者编号", u"读者姓名", u"读者类型", u"书籍编号", u"书籍名称", u"中图分类",
                 u"借阅日期", u"归还日期", u"书籍价格", u"作者信息", u"分类名称", u"出版社名",
                 u"出版日期", u"书籍页码", u"超期天数", u"罚款金额", u"操作员"});
    k.editor = editorForm();
    // Excludes 书籍编号, 在馆状态, 入库时间, 借出次数, 馆藏地 and ID. A copied record gets these from elsewhere,
    // while the call number and stock counts are copied with the rest.
    k.recordRules.copiedColumns = {
        u"书籍名称"_s, u"拼音"_s,     u"标准ISBN"_s, u"作者信息"_s, u"书籍价格"_s, u"中图分类"_s,
        u"分类名称"_s, u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"书籍页码"_s, u"存放位置"_s,
        u"密级"_s,     u"当前本数"_s, u"书籍开本"_s, u"所属语种"_s, u"配送物品"_s, u"书籍版次"_s,
        u"所属丛书"_s, u"印刷版面"_s, u"备注信息"_s, u"内容简介"_s, u"图片"_s,     u"bookimage"_s,
        u"藏书总量"_s, u"馆内剩余"_s, u"索书号"_s,   u"种次号"_s};
}

// Fills the picker, the loan and return queries, the overdue list, a reader's loans and the
// held-loans join.
void declareLists(ItemKind& k) {
    k.pick.title = u"选择书籍"_s;
    k.pick.columns = {column(u"在馆状态"_s, 70, F::Label),
                      column(u"书籍编号"_s, 100, F::Count),
                      column(u"书籍名称"_s, 200),
                      column(u"当前本数"_s, 60, F::None, u"卷册号"_s),
                      column(u"标准ISBN"_s, 120),
                      column(u"中图分类"_s),
                      column(u"分类名称"_s),
                      column(u"种次号"_s, 60),
                      column(u"索书号"_s),
                      column(u"作者信息"_s, 120),
                      column(u"书籍价格"_s, 70),
                      column(u"藏书总量"_s, 70),
                      column(u"密级"_s, 50),
                      column(u"馆内剩余"_s, 70),
                      column(u"出版社名"_s, 140),
                      column(u"出版地点"_s),
                      column(u"出版日期"_s),
                      column(u"书籍页码"_s, 70),
                      column(u"存放位置"_s),
                      column(u"书籍开本"_s, 70),
                      column(u"所属语种"_s, 70),
                      column(u"配送物品"_s),
                      column(u"书籍版次"_s, 70),
                      column(u"所属丛书"_s),
                      column(u"印刷版面"_s, 70),
                      column(u"入库时间"_s)};
    k.pick.searchFields = {u"书籍编号"_s, u"书籍名称"_s, u"拼音"_s,     u"标准ISBN"_s,
                           u"作者信息"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s,
                           u"出版地点"_s, u"出版日期"_s, u"存放位置"_s, u"书籍开本"_s,
                           u"所属语种"_s, u"配送物品"_s, u"书籍版次"_s, u"所属丛书"_s,
                           u"印刷版面"_s, u"内容简介"_s, u"备注信息"_s};

    // Shared by the loan and return queries. Only the sixth column changes: 应还日期 for loans (false)
    // and 归还日期 for returns (true).
    const auto item = [](bool returns) {
        return QList<ListColumn>{column(u"书籍编号"_s, 90, F::Count),
                                 column(u"书籍名称"_s, 200),
                                 column(u"当前本数"_s, 60, F::None, u"卷册号"_s),
                                 column(u"中图分类"_s, 80),
                                 column(u"借阅日期"_s, 90),
                                 column(returns ? u"归还日期"_s : u"应还日期"_s, 90),
                                 column(u"书籍价格"_s, 80, F::Sum),
                                 column(u"作者信息"_s, 120),
                                 column(u"分类名称"_s, 100),
                                 column(u"出版社名"_s, 120),
                                 column(u"出版日期"_s, 80),
                                 column(u"书籍页码"_s, 70)};
    };
    // Reuses k.messages.numberMissing, so declareMessages must already have run, as it does in
    // bookKind.
    k.loanList = {u"书籍借阅查询"_s,
                  k.messages.numberMissing,
                  u"书籍借阅报表"_s,
                  u"bookLendfind"_s,
                  u"借出图书"_s,
                  true,
                  true,
                  true,
                  historyColumns(item(false), false, true)};
    k.returnList = {u"书籍归还查询"_s,
                    k.messages.numberMissing,
                    u"书籍归还报表"_s,
                    u"bookReturnfind"_s,
                    u"归还图书"_s,
                    false,
                    true,
                    true,
                    historyColumns(item(true), true, true)};
    // overdueColumns is given the kind being built. It sees whatever the earlier declare calls and
    // the assignments above have set, and nothing from the steps after this one.
    k.overdue = {
        u"书籍未还超期查询"_s, u" 书籍借阅超期报表"_s,
        overdueColumns(k,
                       {column(u"当前本数"_s, 60, F::None, u"卷册号"_s), column(u"中图分类"_s, 80)},
                       {column(u"出版日期"_s, 80), column(u"书籍页码"_s, 70)}),
        true};

    // Like item, but the date column is passed by name, and most columns keep the width column()
    // chooses. No footer kinds are set.
    const auto loans = [](const QString& dueOrBack) {
        return QList<ListColumn>{column(u"书籍编号"_s),
                                 column(u"书籍名称"_s, 180),
                                 column(u"当前本数"_s, 60, F::None, u"卷册号"_s),
                                 column(u"中图分类"_s),
                                 column(u"借阅日期"_s),
                                 column(dueOrBack),
                                 column(u"书籍价格"_s, 70),
                                 column(u"作者信息"_s, 120),
                                 column(u"分类名称"_s, 120),
                                 column(u"出版社名"_s, 140),
                                 column(u"出版日期"_s),
                                 column(u"书籍页码"_s, 60)};
    };
    k.readerLoans = {u"正在借阅的图书"_s, u"借阅图书历史"_s,
                     readerLoanColumns(loans(u"应还日期"_s), false),
                     readerLoanColumns(loans(u"归还日期"_s), true)};
    using J = JoinedColumn::From;
    // Each column is tagged with the table it is read from (item, reader or loan), so one grid can
    // join the three. Reader name carries Count and price carries Sum.
    k.heldLoans = {{J::Item, column(u"书籍编号"_s, 100)},
                   {J::Item, column(u"书籍名称"_s, 200)},
                   {J::Reader, column(u"读者编号"_s, 90, F::Label)},
                   {J::Reader, column(u"读者姓名"_s, 80, F::Count)},
                   {J::Reader, column(u"读者类型"_s, 80)},
                   {J::Item, column(u"书籍价格"_s, 70, F::Sum)},
                   {J::Item, column(u"中图分类"_s, 80)},
                   {J::Item, column(u"分类名称"_s, 90)},
                   {J::Item, column(u"出版社名"_s, 140)},
                   {J::Loan, column(u"借阅日期"_s, 90)},
                   {J::Loan, column(u"应还日期"_s, 90)}};
}

// Texts and grid of the withdrawal dialog, its management window and its query.
void declareWithdrawal(ItemKind& k) {
    WithdrawalTexts& t = k.withdrawal;
    t.dialogTitle = u"书籍注销"_s;
    t.infoGroup = u"书籍信息"_s;
    t.numberLabel = u"书籍编号:"_s;
    t.shownFields = {{u"书籍名称:"_s, u"书籍名称"_s},  {u"标准ISBN:"_s, u"标准ISBN"_s},
                     {u"作者信息："_s, u"作者信息"_s}, {u"书籍价格："_s, u"书籍价格"_s},
                     {u"出版社名："_s, u"出版社名"_s}, {u"分 类 号："_s, u"中图分类"_s},
                     {u"分类名称："_s, u"分类名称"_s}, {u"存放位置："_s, u"存放位置"_s},
                     {u"书籍页码："_s, u"书籍页码"_s}};
    t.lentQuestion = u"此书已经被借出！是否继续注销？"_s;
    t.nothingFound = u"请查找要注销的书籍！"_s;
    t.confirm = u"是否确定注销当前书籍？"_s;
    t.done = u"书籍注销成功！"_s;
    t.managementTitle = u"书籍注销管理"_s;
    t.queryTitle = u"书籍注销查询"_s;
    t.searchLabel = u"书籍编号或名称"_s;
    t.emptySearch = u"请输入书籍编号或书籍名称！"_s;
    t.reshelveCaption = u"单个上架"_s;
    t.reshelveQuestion = u"是否确定把当前书籍上架？"_s;
    t.reshelved = u"书籍上架成功！"_s;
    t.batchReshelving = true;
    t.reportTitle = u"书籍注销报表"_s;
    // The columns 注销日期, 注销原因 and 备注 belong to the withdrawal record, not the item table. 备注 is
    // passed here with the text 注销备注 beside it.
    t.gridColumns = {column(u"书籍编号"_s, 100, F::Label),
                     column(u"书籍名称"_s, 200, F::Count),
                     column(u"标准ISBN"_s, 120, F::None, u"ISBN"_s),
                     column(u"作者信息"_s, 120),
                     column(u"注销日期"_s),
                     column(u"注销原因"_s, 120),
                     column(u"备注"_s, 160, F::None, u"注销备注"_s),
                     column(u"中图分类"_s, 80, F::None, u"分类号"_s),
                     column(u"分类名称"_s, 100),
                     column(u"种次号"_s, 60),
                     column(u"索书号"_s, 100),
                     column(u"书籍价格"_s, 90, F::Sum, {}, L::RedMoney),
                     column(u"藏书总量"_s, 70, F::Sum, {}, L::Red),
                     column(u"馆内剩余"_s, 70, F::Sum, {}, L::Blue),
                     column(u"出版社名"_s, 140),
                     column(u"出版地点"_s, 80),
                     column(u"出版日期"_s, 80),
                     column(u"书籍页码"_s, 70),
                     column(u"密级"_s, 60),
                     column(u"存放位置"_s, 90),
                     column(u"书籍开本"_s, 70),
                     column(u"所属语种"_s, 70),
                     column(u"配送物品"_s, 90),
                     column(u"书籍版次"_s, 70),
                     column(u"所属丛书"_s, 120),
                     column(u"印刷版面"_s, 70),
                     column(u"借出次数"_s, 70, F::Sum),
                     column(u"入库时间"_s)};
    // Uses the stored name 备注, not 注销备注. All three names must appear in gridColumns above.
    t.editableColumns = {u"注销日期"_s, u"注销原因"_s, u"备注"_s};
    // Text columns the query's conditions may be built on. Dates are kept apart in conditionDates.
    t.conditionText = {u"书籍编号"_s, u"书籍名称"_s, u"标准ISBN"_s, u"作者信息"_s, u"注销原因"_s,
                       u"备注"_s,     u"中图分类"_s, u"分类名称"_s, u"出版社名"_s, u"出版地点"_s,
                       u"出版日期"_s, u"存放位置"_s, u"书籍开本"_s, u"所属语种"_s, u"配送物品"_s,
                       u"书籍版次"_s, u"所属丛书"_s, u"印刷版面"_s, u"内容简介"_s, u"备注信息"_s};
    t.conditionDates = {u"注销日期"_s};
}

// Fills the find window, the loan ranking, grouped statistics, class statistics, label previews
// and today's counters.
void declareQueries(ItemKind& k) {
    k.find.title = u"书籍资料查询"_s;
    // The arguments, in order: the shown columns, the three summed counts, the price column, and
    // pairs giving three columns a second name. The same pairs appear as the fourth argument of
    // column() in the grids above.
    k.find.columns = queryColumns(
        {u"在馆状态"_s, u"书籍编号"_s, u"书籍名称"_s, u"当前本数"_s, u"标准ISBN"_s, u"作者信息"_s,
         u"中图分类"_s, u"分类名称"_s, u"种次号"_s,   u"索书号"_s,   u"书籍价格"_s, u"藏书总量"_s,
         u"馆内剩余"_s, u"出版社名"_s, u"出版地点"_s, u"出版日期"_s, u"书籍页码"_s, u"密级"_s,
         u"馆藏地"_s,   u"存放位置"_s, u"书籍开本"_s, u"所属语种"_s, u"配送物品"_s, u"书籍版次"_s,
         u"所属丛书"_s, u"印刷版面"_s, u"借出次数"_s, u"入库时间"_s, u"备注信息"_s, u"内容简介"_s},
        {u"藏书总量"_s, u"馆内剩余"_s, u"借出次数"_s}, u"书籍价格"_s,
        {{u"当前本数"_s, u"卷册号"_s}, {u"标准ISBN"_s, u"ISBN"_s}, {u"中图分类"_s, u"分类号"_s}});
    k.find.searchFields = {{u"按书籍编号"_s, u"书籍编号"_s},
                           {u"按书名拼音"_s, u"拼音"_s},
                           {u"按书籍名称"_s, u"书籍名称"_s}};
    k.find.layoutName = u"bookfind"_s;
    k.find.reportTitle = u"书籍资料报表"_s;
    // Brace-assigned first, which resets keptLines and countsForReaders, so those two are set
    // afterwards.
    k.ranking = {u"books"_s, u"书籍借阅排行榜"_s, u"ISBN"_s, u"分类号"_s};
    k.ranking.keptLines = 1;
    k.ranking.countsForReaders = true;
    k.grouping = {u"books"_s,
                  u"书籍资料分类统计"_s,
                  u"书籍分类报表"_s,
                  {{u"按书籍名称统计"_s, u"书籍名称"_s},
                   {u"按作者信息统计"_s, u"作者信息"_s},
                   {u"按图书分类统计"_s, u"分类名称"_s},
                   {u"按出版社名统计"_s, u"出版社名"_s},
                   {u"按存放位置统计"_s, u"存放位置"_s},
                   {u"按书籍开本统计"_s, u"书籍开本"_s},
                   {u"按所属语种统计"_s, u"所属语种"_s},
                   {u"按印刷版面统计"_s, u"印刷版面"_s}}};
    k.classStatistics = {u"书籍分类统计"_s, u"书籍分类报表"_s, u"书籍类型"_s, u"书籍分类统计"_s};
    // Preview captions paired with layout keys. Each key must be one of those declared in the
    // catalogue's labels.
    k.labels = {u"书籍条码书标打印"_s,
                {{u"预览书籍条形码"_s, u"bookCode"_s},
                 {u"预览书标方案1--分类号/种次号"_s, u"suoshuhao"_s},
                 {u"预览书标方案2--分类号/种次号/书籍编号"_s, u"fenlei_bianhao"_s},
                 {u"预览书标方案3--分类号/种次号/书籍名称"_s, u"fenlei_name"_s},
                 {u"预览书标自定义方案"_s, u"fenlei_zdy"_s}}};
    k.today = {u"今日入库书籍"_s, u"入库书籍"_s, u"今日入库书籍:"_s, u"今日借出书籍:"_s,
               u"今日归还书籍:"_s};
}

} // namespace

// Lies outside the anonymous namespace, so other files can reuse these six columns.
// declareCatalogue appends them after its base columns.
QList<ListColumn> bookEditionColumns() {
    return {column(u"书籍开本"_s, 60), column(u"所属语种"_s, 60), column(u"配送物品"_s, 60),
            column(u"书籍版次"_s, 60), column(u"所属丛书"_s, 90), column(u"印刷版面"_s, 60)};
}

// Calls the six steps in this order. declareLists reads the messages set by declareMessages, and
// declareCatalogue builds the editor form.
ItemKind bookKind() {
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
