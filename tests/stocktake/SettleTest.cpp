/*
 * Tests settling a stocktake's missing items. settleMissing withdraws catalogue rows found missing
 * and records each in the withdrawal table with the stocktake's name in the note, and it refuses
 * the whole call when any one row cannot go. The helper settle first turns item numbers into
 * stocktake rows with rowsOfNumbers. Each test adds items, opens a stocktake through the fixture
 * and scans some items so they count as found. It then settles and reads back the catalogue, the
 * withdrawal table and the missing list.
 */
#include "StocktakeFixture.h"
#include "stocktake/StocktakeSettle.h"

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

class StocktakeSettleTest : public StocktakeTest {
protected:
    void SetUp() override {
        StocktakeTest::SetUp();
        // R1 is the reader the lent item goes to, and the refusal message names R1 and 张三 from
        // this row.
        addReader(ReaderRow{u"R1"_s, u"学生"_s, u"正常"_s, u"是"_s, {}, 0, u"张三"_s});
    }
    SettleResult settle(const StocktakeInfo& s, const QStringList& numbers,
                        const QString& reason = {}) {
        const RowsOfNumbers rows = rowsOfNumbers(db(), s, numbers);
        // A refusal from rowsOfNumbers is copied into a SettleResult, so callers read one kind of
        // result on either path and settleMissing is not called.
        if (!rows.ok) {
            SettleResult r;
            r.refuse(rows.message, rows.reason);
            return r;
        }
        return settleMissing(db(), s, rows.rows, reason, u"admin"_s);
    }
    // Counts catalogue rows with the number: 1 while the book is held, 0 once it is withdrawn.
    int inCatalogue(const QString& number) {
        return count(u"select count(*) from [书籍资料] where [书籍编号]=?"_s, {number});
    }
};

// Missing items go through the withdrawal with its reason; a lent, counted or partly found
// item, or one of a kind never withdrawn, refuses the whole settling.
TEST_P(StocktakeSettleTest, WithdrawsOnlyWhatIsMissing) {
    // B1 and B2 stay unseen, B3 is scanned, B4 is lent, and V1 is an audio-visual item on the same
    // floor.
    const Place shelf{u"总馆"_s, u"一楼"_s, u"I247"_s};
    addItem(ItemKind::books(), u"B1"_s, shelf);
    addItem(ItemKind::books(), u"B2"_s, shelf);
    addItem(ItemKind::books(), u"B3"_s, shelf);
    lendItem(ItemKind::books(), addItem(ItemKind::books(), u"B4"_s, shelf), u"R1"_s);
    addItem(ItemKind::audioVisual(), u"V1"_s, {{}, u"一楼"_s, u"J6"_s});
    // Both kinds are in scope, so V1 is one of the stocktake's rows and is refused for its kind,
    // not for being out of scope.
    const StocktakeInfo s = open({{&ItemKind::books(), &ItemKind::audioVisual()}, {}, {}, {}});
    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    ASSERT_TRUE(scanner.scan(u"B3"_s).counted);

    struct Refusal {
        QStringList numbers;
        QString message;
    };
    // Each case settles a list holding one bad number; B1 beside B4 shows that a good row is not
    // withdrawn when another row in the same call is refused.
    for (const Refusal& r : QList<Refusal>{
             {{u"B1"_s, u"B4"_s}, u"B4：此书已经被R1号读者（张三）借出，请先归还！"_s},
             {{u"B3"_s}, u"B3：已经清点到，不能注销！"_s},
             {{u"V1"_s}, u"V1：此类馆藏不能注销！"_s},
             {{u"B9"_s}, u"B9：不是本次清点未注销的馆藏！"_s},
         }) {
        const SettleResult refused = settle(s, r.numbers);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, r.message);
    }
    // After all four refusals, nothing has been withdrawn.
    EXPECT_EQ(inCatalogue(u"B1"_s), 1);
    EXPECT_EQ(count(u"select count(*) from [书籍注销]"_s), 0);

    // With no reason given, each withdrawal row reads 清点未见, and its note carries the stocktake's
    // name.
    const SettleResult done = settle(s, {u"B1"_s, u"B2"_s});
    EXPECT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.withdrawn, 2);
    EXPECT_EQ(inCatalogue(u"B1"_s) + inCatalogue(u"B2"_s), 0);
    EXPECT_EQ(count(u"select count(*) from [书籍注销] where [注销原因]='清点未见' and "
                    "[备注]='馆藏清点：年度清点' and [操作员]='admin'"_s),
              2);
    // Still listed, as settled; settled once only.
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing, {u"编号"_s, u"未见"_s, u"处理"_s}),
              (QStringList{u"B1|1|已注销"_s, u"B2|1|已注销"_s, u"V1|1|"_s}));
    // A second settle of a settled row is refused like a number outside the stocktake.
    EXPECT_EQ(settle(s, {u"B1"_s}).message, u"B1：不是本次清点未注销的馆藏！"_s);
}

// Where a row stands for several copies, only a title none of whose copies was found goes.
TEST_P(StocktakeSettleTest, ManyCopiesGoOnlyWhenNoneWasFound) {
    // Rows now stand for several copies: T1 has 3 at the default 10.5 and T2 has 2 at 8.
    setOneToOne(false);
    addItem(ItemKind::books(), u"T1"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s}, 3);
    addItem(ItemKind::books(), u"T2"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s}, 2, u"8"_s);
    const StocktakeInfo s = open({{&ItemKind::books()}, {}, {}, {}});
    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    ASSERT_TRUE(scanner.scan(u"T1"_s).counted);
    // One of T1's three copies was counted, so its row is refused even though two copies are still
    // unseen.
    EXPECT_EQ(settle(s, {u"T1"_s}).message, u"T1：已经清点到部分复本，不能整条注销！"_s);
    EXPECT_TRUE(settle(s, {u"T2"_s}).ok);
    // T1 stays with 2 unseen at 10.5 each, which is 21; T2, though settled, still shows 2 unseen
    // at 8, which is 16.
    EXPECT_EQ(listRows(s, StocktakeListKind::Missing, {u"编号"_s, u"未见"_s, u"未见金额"_s}),
              (QStringList{u"T1|2|21"_s, u"T2|2|16"_s}));
}

// The marks of the missing list: all of it, and only of this stocktake.
TEST_P(StocktakeSettleTest, MarkingTheMissingList) {
    const Place shelf{u"总馆"_s, u"一楼"_s, u"I247"_s};
    for (const QString& n : {u"B1"_s, u"B2"_s, u"B3"_s})
        addItem(ItemKind::books(), n, shelf);
    const StocktakeInfo s = open({{&ItemKind::books()}, {}, {}, {}});
    const StocktakeInfo other = open({{&ItemKind::books()}, {}, {}, {}}, u"另一次"_s);
    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    ASSERT_TRUE(scanner.scan(u"B2"_s).counted);
    // Marks every missing row of s: B1 and B3, since B2 was counted.
    markAllMissing(db(), s, true);
    EXPECT_EQ(markedRows(db(), s).size(), 2);
    // The second stocktake over the same books shares none of s's marks.
    EXPECT_TRUE(markedRows(db(), other).isEmpty());
    const SettleResult done = settleMissing(db(), s, markedRows(db(), s), {}, u"admin"_s);
    EXPECT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.withdrawn, 2);
    // Withdrawing the marked rows leaves no marks behind.
    EXPECT_TRUE(markedRows(db(), s).isEmpty());
    // With no rows at all, settleMissing refuses with its nothing-marked message.
    EXPECT_EQ(settleMissing(db(), s, {}, {}, u"admin"_s).message, stocktake::kNothingMarked);
}

CANGSHU_ENGINES(StocktakeSettleTest);
