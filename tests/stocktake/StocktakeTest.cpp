/*
 * Tests opening, scanning, undoing and closing stocktakes on each engine. Scope tests check which
 * catalogue rows a new stocktake takes and when opening is refused without writing anything. Scan
 * tests feed numbers through StocktakeScanner and render each answer as one string. They then
 * compare the stocktake's reloaded totals and the result lists read by the fixture's listRows.
 * Items and loans are always set up before open, because opening writes the stocktake's rows.
 */
#include "StocktakeFixture.h"
#include "stocktake/StocktakeSettle.h"

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

// Short names for the three kinds the cases use.
const ItemKind& books = ItemKind::books();
const ItemKind& periodicals = ItemKind::periodicals();
const ItemKind& media = ItemKind::audioVisual();

// An empty list places no condition of that sort.
StocktakeScope scopeOf(QList<const ItemKind*> kinds, QStringList holdings = {},
                       QStringList shelves = {}, QStringList classes = {}) {
    return {std::move(kinds), std::move(holdings), std::move(shelves), std::move(classes)};
}

} // namespace

class StocktakeScopeTest : public StocktakeTest {};

// Any value of one sort of condition matches, all sorts given must; a kind without the column
// of a sort given has nothing in scope.
TEST_P(StocktakeScopeTest, ExpectsTheItemsOfTheScope) {
    // B4 has no holding or shelf and three copies; P1 and V1 have no holding.
    addItem(books, u"B1"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
    addItem(books, u"B2"_s, {u"总馆"_s, u"二楼"_s, u"K825"_s});
    addItem(books, u"B3"_s, {u"东区分馆"_s, u"一楼"_s, u"I712"_s});
    addItem(books, u"B4"_s, {{}, {}, u"TP31"_s}, 3);
    addItem(periodicals, u"P1"_s, {{}, u"一楼"_s, u"I"_s});
    addItem(media, u"V1"_s, {{}, u"二楼"_s, u"J6"_s});
    struct Case {
        StocktakeScope scope;
        QStringList expected;
    };
    const QList<Case> cases{
        {scopeOf({&books}), {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s}},
        {scopeOf({&books}, {u"总馆"_s}), {u"B1"_s, u"B2"_s}},
        {scopeOf({&books}, {u"总馆"_s, u"东区分馆"_s}), {u"B1"_s, u"B2"_s, u"B3"_s}},
        {scopeOf({&books}, {u"总馆"_s}, {u"一楼"_s}), {u"B1"_s}},
        {scopeOf({&books}, {}, {u"一楼"_s}), {u"B1"_s, u"B3"_s}},
        {scopeOf({&books}, {}, {}, {u"I"_s}), {u"B1"_s, u"B3"_s}},
        {scopeOf({&books}, {}, {}, {u"I2"_s, u"K"_s}), {u"B1"_s, u"B2"_s}},
        // A prefix is compared as characters: no pattern in it.
        {scopeOf({&books}, {}, {}, {u"%"_s, u"T"_s}), {u"B4"_s}},
        {scopeOf({&books, &periodicals}, {}, {u"一楼"_s}), {u"B1"_s, u"B3"_s, u"P1"_s}},
        {scopeOf({&books, &periodicals}, {u"总馆"_s}), {u"B1"_s, u"B2"_s}},
        {scopeOf({&periodicals, &media}, {}, {}, {u"I"_s, u"J"_s}), {u"P1"_s, u"V1"_s}},
    };
    // Each case opens its own stocktake over the same items, so the rows are selected by that
    // stocktake's id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope.describe().toStdString());
        const StocktakeInfo s = open(c.scope);
        QStringList numbers;
        for (const QSqlRecord& r :
             db().rows(u"select [编号] from [清点项目] where [清点ID]=? order by [编号]"_s, {s.id}))
            numbers << r.value(0).toString();
        EXPECT_EQ(numbers, c.expected);
        // Each row one copy: the rows; B4's three copies count as one row.
        EXPECT_EQ(s.expected, c.expected.size());
    }
    // When rows stand for several copies, all three of B4's shelved copies are expected from its
    // one row.
    setOneToOne(false);
    EXPECT_EQ(open(scopeOf({&books}, {}, {}, {u"T"_s})).expected, 3);
}

TEST_P(StocktakeScopeTest, RefusesWithoutNameKindsOrItemsAndWritesNothing) {
    addItem(books, u"B1"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
    struct Case {
        QString name;
        StocktakeScope scope;
        QString message;
    };
    // The cases are a blank name, no kinds, a kind that is never counted, and a holding no item
    // has.
    for (const Case& c : QList<Case>{
             {u" "_s, scopeOf({&books}), stocktake::kNameMissing},
             {u"x"_s, scopeOf({}), stocktake::kNoKinds},
             {u"x"_s, scopeOf({&ItemKind::preCatalogue()}), stocktake::kNoKinds},
             {u"x"_s, scopeOf({&books}, {u"西区分馆"_s}), stocktake::kNothingInScope},
         }) {
        const OpenedStocktake o = openStocktake(db(), c.name, c.scope, u"admin"_s);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    // None of the refusals leaves a stocktake, scope or item row behind.
    for (const QString& table : {u"馆藏清点"_s, u"清点范围"_s, u"清点项目"_s})
        EXPECT_EQ(count(u"select count(*) from [%1]"_s.arg(table)), 0) << table.toStdString();
}

CANGSHU_ENGINES(StocktakeScopeTest);

class StocktakeScanTest : public StocktakeTest {
protected:
    void SetUp() override {
        StocktakeTest::SetUp();
        addReader(ReaderRow{u"R1"_s, u"学生"_s, u"正常"_s, u"是"_s, {}, 0, u"张三"_s});
    }
    // Renders a scan as number|outcome|+1 or 0|detail, or as the refusal message, so a run of
    // scans compares as one list.
    QString scanned(StocktakeScanner& scanner, const QString& number) {
        const ScanResult r = scanner.scan(number);
        if (!r.ok)
            return u"refused: "_s + r.message;
        return QStringList{r.number, scanOutcomeText(r.result), r.counted ? u"+1"_s : u"0"_s,
                           r.detail}
            .join(u'|');
    }
};

// Every outcome of a scan, and what the lists make of the scans, where each row is one copy.
TEST_P(StocktakeScanTest, EveryOutcomeAndTheListsOfThem) {
    // B2 and B5 are lent, B3 is set to 已被预定, and X1 sits in another holding outside the 总馆 scope.
    const Place shelf{u"总馆"_s, u"一楼"_s, u"I247"_s};
    addItem(books, u"B1"_s, shelf, 1, u"20"_s);
    const qint64 b2 = addItem(books, u"B2"_s, shelf, 1, u"30"_s);
    const qint64 b3 = addItem(books, u"B3"_s, {u"总馆"_s, u"二楼"_s, u"K825"_s}, 1, u"12.5"_s);
    addItem(books, u"B4"_s, shelf, 1, u"40"_s);
    const qint64 b5 = addItem(books, u"B5"_s, shelf, 1, u"50"_s);
    addItem(books, u"X1"_s, {u"东区分馆"_s, u"三楼"_s, u"I712"_s});
    lendItem(books, b2, u"R1"_s);
    lendItem(books, b5, u"R1"_s);
    db().execute(u"update [书籍资料] set [在馆状态]='已被预定' where [ID]=?"_s, {b3});
    const StocktakeInfo s = open(scopeOf({&books}, {u"总馆"_s}));
    // Lent B2 and B5 are still expected when each row is one copy.
    ASSERT_EQ(s.expected, 5);

    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    // A padded B3 is trimmed and found. X1 answers as misplaced with its own holding and shelf.
    // Empty and 51-character entries are refused.
    const QStringList answers{
        scanned(scanner, u"B1"_s), scanned(scanner, u"B2"_s),  scanned(scanner, u" B3 "_s),
        scanned(scanner, u"X1"_s), scanned(scanner, u"ZZZ"_s), scanned(scanner, u"B1"_s),
        scanned(scanner, u"B2"_s), scanned(scanner, u""_s),    scanned(scanner, QString(51, u'9'))};
    EXPECT_EQ(answers,
              (QStringList{u"B1|已清点|+1|"_s, u"B2|借出未还|+1|读者：R1 张三"_s,
                           u"B3|已清点|+1|"_s, u"X1|位置不符|0|东区分馆 / 三楼"_s,
                           u"ZZZ|无此编号|0|"_s, u"B1|已清点过|0|"_s, u"B2|已清点过|0|"_s,
                           u"refused: 请输入条码！"_s, u"refused: 条码不能超过50个字符！"_s}));
    // Seven scans were recorded, without the two refused entries; three counted: B1, B2 and B3.
    const StocktakeInfo now = reload(s);
    EXPECT_EQ(now.counted, 3);
    EXPECT_EQ(now.scans, 7);
    EXPECT_EQ(count(u"select count(*) from [清点记录] where [清点ID]=?"_s, {s.id}), 7);

    // B4 was never scanned and is not lent; B5 is lent.
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing,
                       {u"编号"_s, u"应在架"_s, u"已清点"_s, u"未见"_s, u"未见金额"_s}),
              (QStringList{u"B4|1|0|1|40"_s}));
    // Only the lent copy that was scanned, B2, is listed with its due date; B5, lent and never
    // scanned, appears on neither list.
    EXPECT_EQ(listRows(s, StocktakeListKind::Lent,
                       {u"编号"_s, u"读者编号"_s, u"读者姓名"_s, u"应还日期"_s}),
              (QStringList{u"B2|R1|张三|2024-06-06"_s}));
    EXPECT_EQ(listRows(s, StocktakeListKind::Misplaced,
                       {u"编号"_s, u"馆藏地"_s, u"存放位置"_s, u"次数"_s}),
              (QStringList{u"X1|东区分馆|三楼|1"_s}));
    EXPECT_EQ(listRows(s, StocktakeListKind::Unknown, {u"条码"_s, u"次数"_s}),
              (QStringList{u"ZZZ|1"_s}));
    EXPECT_EQ(listRows(s, StocktakeListKind::Summary,
                       {u"分组"_s, u"名称"_s, u"应有"_s, u"已清点"_s, u"借出"_s, u"未见"_s,
                        u"未见金额"_s, u"总金额"_s}),
              (QStringList{u"分类|I|4|2|2|1|40|140"_s, u"分类|K|1|1|0|0|0|12.5"_s,
                           u"馆藏地|总馆|5|3|2|1|40|152.5"_s, u"存放位置|一楼|4|2|2|1|40|140"_s,
                           u"存放位置|二楼|1|1|0|0|0|12.5"_s}));
}

// Where a row stands for several copies, scans count up to the copies on the shelf.
TEST_P(StocktakeScanTest, ManyCopiesCountUpToThoseOnTheShelf) {
    // Rows now stand for several copies: T1 has 3 with one of them lent, T2 has 3, and T3's only
    // copy is lent.
    setOneToOne(false);
    const Place shelf{u"总馆"_s, u"一楼"_s, u"I247"_s};
    const qint64 t1 = addItem(books, u"T1"_s, shelf, 3, u"10"_s);
    addItem(books, u"T2"_s, shelf, 3, u"10"_s);
    const qint64 t3 = addItem(books, u"T3"_s, shelf, 1, u"10"_s);
    lendItem(books, t1, u"R1"_s);
    lendItem(books, t3, u"R1"_s);
    const StocktakeInfo s = open(scopeOf({&books}));
    EXPECT_EQ(s.expected, 5); // 2 + 3 + 0 on the shelf
    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    // A third T1 scan is a repeat because only two copies are on the shelf; T3, with no copy on
    // the shelf, counts nothing.
    EXPECT_EQ((QStringList{scanned(scanner, u"T1"_s), scanned(scanner, u"T1"_s),
                           scanned(scanner, u"T1"_s), scanned(scanner, u"T2"_s),
                           scanned(scanner, u"T3"_s)}),
              (QStringList{u"T1|已清点|+1|"_s, u"T1|已清点|+1|"_s, u"T1|已清点过|0|"_s,
                           u"T2|已清点|+1|"_s, u"T3|借出未还|0|读者：R1 张三"_s}));
    // T2 had 3 on the shelf and 1 counted, leaving 2 unseen at 10 each, which is 20; T1 reached
    // its shelf count and is not listed.
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing,
                       {u"编号"_s, u"应在架"_s, u"已清点"_s, u"未见"_s, u"未见金额"_s}),
              (QStringList{u"T2|3|1|2|20"_s}));
    EXPECT_EQ(listRows(s, StocktakeListKind::Lent, {u"编号"_s, u"读者编号"_s}),
              (QStringList{u"T3|R1"_s}));
    // 2 for T1 plus 1 for T2.
    EXPECT_EQ(reload(s).counted, 3);
}

// Undo takes back this workstation's scans, last first, with the copy each counted.
TEST_P(StocktakeScanTest, UndoTakesBackThisWorkstationsLastScans) {
    const Place shelf{u"总馆"_s, u"一楼"_s, u"I247"_s};
    addItem(books, u"B1"_s, shelf);
    addItem(books, u"B2"_s, shelf);
    const StocktakeInfo s = open(scopeOf({&books}));
    // Two scanners on one database, told apart only by workstation name.
    StocktakeScanner mine(db(), s, u"甲"_s, u"admin"_s);
    StocktakeScanner other(db(), s, u"乙"_s, u"admin"_s);
    ASSERT_TRUE(mine.scan(u"B1"_s).counted);
    ASSERT_TRUE(mine.scan(u"ZZZ"_s).ok);
    ASSERT_TRUE(other.scan(u"B2"_s).counted);

    // Undo takes 甲's latest scan even though 乙 scanned after it; the unknown ZZZ had counted
    // nothing, so the total stays 2.
    const UndoResult first = mine.undoLast();
    EXPECT_EQ(first.number, u"ZZZ"_s);
    EXPECT_EQ(first.countedTotal, 2);
    // Undoing B1 takes its count back and leaves only 乙's B2 counted.
    const UndoResult second = mine.undoLast();
    EXPECT_EQ(second.number, u"B1"_s);
    EXPECT_EQ(second.countedTotal, 1);
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing, {u"编号"_s}), (QStringList{u"B1"_s}));
    // 甲 has nothing left to undo, and 乙's scan is not touched.
    const UndoResult none = mine.undoLast();
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, stocktake::kNothingToUndo);
    // Counted again after its undo.
    EXPECT_EQ(scanned(mine, u"B1"_s), u"B1|已清点|+1|"_s);
    // The undone scans no longer count: two remain, 乙's B2 and 甲's new B1.
    const StocktakeInfo now = reload(s);
    EXPECT_EQ(now.counted, 2);
    EXPECT_EQ(now.scans, 2);
}

// A closed stocktake keeps its results and takes no more scans, undos or settling.
TEST_P(StocktakeScanTest, AClosedStocktakeIsReadOnly) {
    addItem(books, u"B1"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
    addItem(books, u"B2"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
    const StocktakeInfo s = open(scopeOf({&books}));
    StocktakeScanner open(db(), s, u"甲"_s, u"admin"_s);
    ASSERT_TRUE(open.scan(u"B1"_s).counted);
    // The second close is refused.
    EXPECT_TRUE(closeStocktake(db(), s.id).ok);
    EXPECT_EQ(closeStocktake(db(), s.id).message, stocktake::kClosed);

    // A scanner opened before the close is refused by the stocktake's row.
    EXPECT_EQ(scanned(open, u"B2"_s), u"refused: "_s + stocktake::kClosed);
    EXPECT_FALSE(open.undoLast().ok);
    // A scanner built from the reloaded, closed info is refused just the same.
    StocktakeScanner late(db(), reload(s), u"甲"_s, u"admin"_s);
    EXPECT_EQ(scanned(late, u"B2"_s), u"refused: "_s + stocktake::kClosed);
    // Settling is refused with the closed message, not with a reason about B2 itself.
    EXPECT_EQ(settleMissing(db(), reload(s), rowsOfNumbers(db(), s, {u"B2"_s}).rows, {}, u"admin"_s)
                  .message,
              stocktake::kClosed);
    // The close keeps B1's count and B2 on the missing list.
    EXPECT_EQ(reload(s).counted, 1);
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing, {u"编号"_s}), (QStringList{u"B2"_s}));
}

CANGSHU_ENGINES(StocktakeScanTest);
