#include "ItemKind.h"

namespace cangshu {

using namespace Qt::StringLiterals;

ClassScheme ClassScheme::books() {
    return {u"图书类型"_s, u"excel/tree.txt"_s};
}

ClassScheme ClassScheme::audioVisual() {
    return {u"音像制品类型"_s, u"excel/treeyx.txt"_s};
}

namespace {

ItemKind makeBooks() {
    ItemKind k;
    k.id = ItemKindId::Books;
    k.itemTable = u"书籍资料"_s;
    k.keyColumn = u"ID"_s;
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
    k.secrecyColumn = u"密级"_s;
    k.lendCountColumn = u"借出次数"_s;
    k.sequenceColumn = u"种次号"_s;
    k.callNumberColumn = u"索书号"_s;
    k.publishedColumn = u"出版日期"_s;
    k.holdingColumn = u"馆藏地"_s;
    k.statusColumn = u"在馆状态"_s;
    k.totalColumn = u"藏书总量"_s;
    k.stockColumn = u"馆内剩余"_s;
    k.loanTable = u"书籍借阅清单"_s;
    k.historyTable = u"书籍归还清单"_s;
    k.indexColumn = u"书籍索引"_s;
    k.reservationTable = u"读者预定"_s;
    k.returnRequestTable = u"申请归还"_s;
    k.withdrawalTable = u"书籍注销"_s;
    k.rules = {u"书籍借出册数"_s, u"书籍借出天数"_s, u"书籍续借次数"_s,
               u"书籍续借天数"_s, u"书籍每日租金"_s, u"书籍超期罚款"_s};
    k.numbering = NumberKind::Book;
    k.classScheme = ClassScheme::books();
    k.pictureColumn = u"bookimage"_s;
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    k.captions = {u"书籍"_s, u"书籍编号："_s, u"book"_s};
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入书籍编号！"_s;
    m.titleMissing = u"请输入书籍名称！"_s;
    m.priceInvalid = u"书籍价格输入错误！"_s;
    m.numberNotMapped = u"系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"_s;
    m.limitReached = u"借阅数量已经到达可借数量！"_s;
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
    k.desks.listsLocation = true;
    k.desks.listsSecrecy = true;
    k.desks.heldLoans = true;
    return k;
}

ItemKind makePeriodicals() {
    ItemKind k;
    k.id = ItemKindId::Periodicals;
    k.itemTable = u"期刊资料"_s;
    k.keyColumn = u"ID"_s;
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
    k.issueColumn = u"期刊刊次"_s;
    k.contentsTable = u"期刊目录"_s;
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
    k.numbering = NumberKind::Periodical;
    k.classScheme = ClassScheme::books();
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    k.captions = {u"期刊"_s, u"期刊编号："_s, u"qk"_s};
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入期刊编号！"_s;
    m.titleMissing = u"请输入期刊名称！"_s;
    m.priceInvalid = u"期刊价格输入错误！"_s;
    m.numberNotMapped = u"系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"_s;
    m.limitReached = u"借阅数量已经到达可借数量！"_s;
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
    k.desks.chooser = false;
    k.desks.keepsScannedText = true;
    k.desks.heldLoans = true;
    return k;
}

ItemKind makeAudioVisual() {
    ItemKind k;
    k.id = ItemKindId::AudioVisual;
    k.itemTable = u"音像制品"_s;
    k.keyColumn = u"ID"_s;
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
    k.publishedColumn = u"出版日期"_s;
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
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入编号！"_s;
    m.titleMissing = u"请输入名称！"_s;
    m.priceInvalid = u"价格输入错误！"_s;
    m.limitReached = u"借阅数量已经到达可借数量！"_s;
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
    // Lent by number only, never renewed, and without rent or fine.
    k.desks = {u"音像、资料、物品借阅"_s,
               QString(),
               u"音像、资料、物品归还"_s,
               u"音像资料物品信息"_s,
               u"资料编号【F3】"_s,
               QString(),
               QString(),
               {{ItemSearch::ByNumber, u"编号【F3】"_s, true, u"请输入编号！"_s}}};
    k.desks.chooser = false;
    k.desks.keepsScannedText = true;
    return k;
}

// Records prepared before the books arrive: the book's descriptive columns, no copies, no
// circulation and no numbers of their own.
ItemKind makePreCatalogue() {
    const ItemKind& b = ItemKind::books();
    ItemKind k;
    k.id = ItemKindId::PreCatalogue;
    k.itemTable = u"书籍预编"_s;
    k.keyColumn = b.keyColumn;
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
    k.captions.layoutName.clear();
    k.messages.numberMissing = b.messages.numberMissing;
    k.messages.titleMissing = b.messages.titleMissing;
    k.messages.priceInvalid = b.messages.priceInvalid;
    return k;
}

} // namespace

const ItemKind& ItemKind::books() {
    static const ItemKind kind = makeBooks();
    return kind;
}

const ItemKind& ItemKind::periodicals() {
    static const ItemKind kind = makePeriodicals();
    return kind;
}

const ItemKind& ItemKind::audioVisual() {
    static const ItemKind kind = makeAudioVisual();
    return kind;
}

const ItemKind& ItemKind::preCatalogue() {
    static const ItemKind kind = makePreCatalogue();
    return kind;
}

const QList<const ItemKind*>& ItemKind::catalogued() {
    static const QList<const ItemKind*> kinds{&books(), &periodicals(), &audioVisual()};
    return kinds;
}

const ItemKind& ItemKind::of(ItemKindId id) {
    switch (id) {
    case ItemKindId::Periodicals:
        return periodicals();
    case ItemKindId::AudioVisual:
        return audioVisual();
    case ItemKindId::PreCatalogue:
        return preCatalogue();
    case ItemKindId::Books:
        break;
    }
    return books();
}

} // namespace cangshu
