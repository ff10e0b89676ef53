/*
 * Tests book distribution: quantity parsing, plus the DistributionDesk flow of looking up a
 * recipient, queuing pending books and committing them. A commit writes one record per pending
 * item and lowers 馆内剩余, leaving 藏书总量 alone. On success it clears the queue; on failure it writes
 * nothing and keeps the queue. A race between two workstations shows the shelf count is checked
 * again at commit time. addStock inserts a title with total and on-shelf counts, addReader a
 * reader card, and stockOf reads a row's on-shelf count.
 */
#include "catalogue/Distribution.h"
#include "CatalogueFixture.h"

using namespace cangshu;
using namespace cangshu::test;

class DistributionTest : public CatalogueTest {
protected:
    qint64 addStock(const QString& number, int total, int stock, const QVariant& price) {
        return addBook({{QStringLiteral("书籍编号"), number},
                        {QStringLiteral("书籍名称"), QStringLiteral("高等数学")},
                        {QStringLiteral("书籍价格"), price},
                        {QStringLiteral("分类名称"), QStringLiteral("数学")},
                        {QStringLiteral("藏书总量"), total},
                        {QStringLiteral("馆内剩余"), stock}});
    }
    void addReader(const QString& number, const QString& status, const QString& unlimited,
                   const QDate& expiry) {
        db().execute(
            QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],"
                           "[读者状态],[无限制],[截止日期]) values (?,?,?,?,?,?)"),
            {number, QStringLiteral("张三"), QStringLiteral("教师"), status, unlimited, expiry});
    }
    int stockOf(qint64 id) {
        // count returns the single value of the query, here a column value rather than a count.
        return int(count(QStringLiteral("select [馆内剩余] from [书籍资料] where [ID]=?"), {id}));
    }
};
CANGSHU_ENGINES(DistributionTest);

TEST_P(DistributionTest, QuantitiesAreWholeNumbersOfAtLeastOne) {
    const struct {
        const char* text;
        int quantity; // 0: refused
        const char* message;
    } cases[] = {{"3", 3, ""},
                 {" 12 ", 12, ""},
                 {"", 0, "请输入发放数量！"},
                 {"0", 0, "发放数量输入错误！"},
                 {"-2", 0, "发放数量输入错误！"},
                 {"1.5", 0, "发放数量输入错误！"},
                 {"abc", 0, "发放数量输入错误！"},
                 {"99999999999", 0, "发放数量输入错误！"}};
    for (const auto& c : cases) {
        const QuantityCheck q = parseQuantity(QString::fromUtf8(c.text));
        EXPECT_EQ(q.quantity, c.quantity) << c.text;
        EXPECT_EQ(q.outcome.message, QString::fromUtf8(c.message)) << c.text;
    }
}

TEST_P(DistributionTest, ThreeOfFiveOnTheShelfOfEight) {
    // Eight copies in all, five on the shelf, priced "33.30".
    const qint64 id = addStock(QStringLiteral("B1"), 8, 5, QStringLiteral("33.30"));
    // A card with 无限制 = 是 and no expiry date, accepted by the lookup.
    addReader(QStringLiteral("R1"), QStringLiteral("正常"), QStringLiteral("是"), {});
    DistributionDesk desk(db(), QStringLiteral("admin"));
    const auto reader = desk.lookUpReader(QStringLiteral("R1"));
    ASSERT_TRUE(reader.reader);
    ASSERT_TRUE(desk.addBook(QStringLiteral("3"), QStringLiteral("B1")).outcome.ok);
    ASSERT_EQ(desk.pending().size(), 1);
    // The pending price drops the trailing zero: "33.30" shows as "33.3".
    EXPECT_EQ(desk.pending().first().price, QStringLiteral("33.3"));
    EXPECT_EQ(desk.pending().first().category, QStringLiteral("数学"));
    const Outcome done = desk.commit(*reader.reader);
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("书籍发放成功！"));
    EXPECT_TRUE(desk.pending().isEmpty());
    // 5 − 3 = 2 on the shelf, while 藏书总量 stays 8.
    EXPECT_EQ(stockOf(id), 2);
    EXPECT_EQ(count(QStringLiteral("select [藏书总量] from [书籍资料]")), 8);
    const auto r = db().row(QStringLiteral("select * from [书籍发放]"));
    ASSERT_TRUE(r);
    // The record's value is quantity times price: 3 × 33.3 = 99.9.
    EXPECT_EQ(Money::fromVariant(r->value(QStringLiteral("价值金额"))),
              Money::parse(QStringLiteral("99.9")));
    EXPECT_EQ(r->value(QStringLiteral("发放数量")).toInt(), 3);
    EXPECT_EQ(r->value(QStringLiteral("读者姓名")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(r->value(QStringLiteral("读者类型")).toString(), QStringLiteral("教师"));
    EXPECT_EQ(r->value(QStringLiteral("书籍名称")).toString(), QStringLiteral("高等数学"));
    EXPECT_EQ(r->value(QStringLiteral("发放日期")).toDate(), today());
    EXPECT_EQ(r->value(QStringLiteral("操作员")).toString(), QStringLiteral("admin"));

    // Deleting the record leaves the shelf as it is.
    deleteDistributionRecord(db(), r->value(QStringLiteral("ID")).toLongLong());
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍发放]")), 0);
    EXPECT_EQ(stockOf(id), 2);
}

TEST_P(DistributionTest, PendingItemsOfOneBookTogetherStayWithinTheShelf) {
    const qint64 id = addStock(QStringLiteral("B1"), 8, 5, QStringLiteral("10"));
    DistributionDesk desk(db());
    // 6 exceeds the 5 on the shelf.
    EXPECT_EQ(desk.addBook(QStringLiteral("6"), QStringLiteral("B1")).outcome.message,
              QStringLiteral("此书馆内剩余数量小于发放数量！"));
    ASSERT_TRUE(desk.addBook(QStringLiteral("3"), QStringLiteral("B1")).outcome.ok);
    // The queue counts together: 3 already pending plus 3 makes 6 > 5, refused; 3 + 2 = 5 fits.
    EXPECT_EQ(desk.addBook(QStringLiteral("3"), QStringLiteral("B1")).outcome.message,
              QStringLiteral("此书馆内剩余数量小于发放数量！"));
    ASSERT_TRUE(desk.addBook(QStringLiteral("2"), QStringLiteral("B1")).outcome.ok);
    EXPECT_EQ(desk.addBook(QStringLiteral("1"), QStringLiteral("NONE")).outcome.message,
              QStringLiteral("没有找到该书籍编号！"));
    EXPECT_EQ(desk.addBook(QStringLiteral("1"), QStringLiteral(" ")).outcome.message,
              QStringLiteral("请输入书籍编号！"));
    // A hand-typed recipient, without a number.
    ASSERT_TRUE(desk.commit({{}, QStringLiteral("校外来宾"), {}}).ok);
    // Both items, 3 + 2, are taken: 5 − 5 = 0.
    EXPECT_EQ(stockOf(id), 0);
    // Each pending item becomes its own record, so two rows, totalling 5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍发放] where [读者编号] is null or "
                                   "[读者编号]=''")),
              2);
    EXPECT_EQ(count(QStringLiteral("select sum([发放数量]) from [书籍发放] where [读者姓名]=?"),
                    {QStringLiteral("校外来宾")}),
              5);
    // A fresh desk with nothing pending refuses to commit.
    EXPECT_EQ(DistributionDesk(db()).commit({}).message, QStringLiteral("请输入书籍信息！"));
}

TEST_P(DistributionTest, RecipientCardsAreChecked) {
    const QDate t = today();
    addReader(QStringLiteral("LOST"), QStringLiteral("挂失"), QStringLiteral("是"), {});
    addReader(QStringLiteral("GONE"), QStringLiteral("注销"), QStringLiteral("是"), {});
    // Without 无限制, expiry yesterday is refused while expiry today is still accepted.
    addReader(QStringLiteral("OLD"), QStringLiteral("正常"), QStringLiteral("否"), t.addDays(-1));
    addReader(QStringLiteral("LAST"), QStringLiteral("正常"), QStringLiteral("否"), t);
    const struct {
        const char* number;
        const char* message; // empty: accepted
        bool filled;
    } cases[] = {{"LOST", "该读者已经挂失！", false},
                 {"GONE", "该读者已经注销！", false},
                 {"OLD", "该读者已经过期！", false},
                 {"LAST", "", true},
                 {"NOBODY", "", false},
                 {"  ", "", false}};
    DistributionDesk desk(db());
    for (const auto& c : cases) {
        const auto r = desk.lookUpReader(QString::fromLatin1(c.number));
        EXPECT_EQ(r.outcome.message, QString::fromUtf8(c.message)) << c.number;
        EXPECT_EQ(r.reader.has_value(), c.filled) << c.number;
    }
    // The commit checks a numbered recipient again.
    addStock(QStringLiteral("B1"), 1, 1, QStringLiteral("1"));
    ASSERT_TRUE(desk.addBook(QStringLiteral("1"), QStringLiteral("B1")).outcome.ok);
    // The commit checks the card again even for a hand-filled recipient, and writes nothing when
    // it fails.
    EXPECT_EQ(desk.commit({QStringLiteral("LOST"), QStringLiteral("张三"), {}}).message,
              QStringLiteral("该读者已经挂失！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍发放]")), 0);
}

class DistributionRaceTest : public TwoWorkstationsTest {};
CANGSHU_ENGINES(DistributionRaceTest);

// Both desks saw five copies; the second commit finds only one left and writes nothing.
TEST_P(DistributionRaceTest, TheShelfNeverGoesBelowZero) {
    // B1 has five on the shelf, the title both desks compete for.
    const qint64 id = db().insert(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍价格],"
                                                 "[藏书总量],[馆内剩余]) values ('B1',5,8,5)"),
                                  {}, QStringLiteral("ID"));
    // B2 is spare stock that the failed commit must leave untouched.
    const qint64 spare = db().insert(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍价格],"
                                                    "[藏书总量],[馆内剩余]) values ('B2',5,3,3)"),
                                     {}, QStringLiteral("ID"));
    auto second = other();
    DistributionDesk here(db());
    DistributionDesk there(*second);
    ASSERT_TRUE(here.addBook(QStringLiteral("2"), QStringLiteral("B2")).outcome.ok);
    ASSERT_TRUE(here.addBook(QStringLiteral("3"), QStringLiteral("B1")).outcome.ok);
    // Each desk checks against the five it saw, so both queue without conflict.
    ASSERT_TRUE(there.addBook(QStringLiteral("4"), QStringLiteral("B1")).outcome.ok);
    // The other desk commits first: B1 drops from 5 to 1.
    ASSERT_TRUE(there.commit({{}, QStringLiteral("甲"), {}}).ok);

    // Three of B1 no longer fit; the whole commit fails, B2's two copies included, and the message
    // names the book number.
    const Outcome late = here.commit({{}, QStringLiteral("乙"), {}});
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.message, QStringLiteral("B1：此书馆内剩余数量小于发放数量！"));
    EXPECT_EQ(here.pending().size(), 2); // kept for correction
    EXPECT_EQ(count(QStringLiteral("select [馆内剩余] from [书籍资料] where [ID]=?"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("select [馆内剩余] from [书籍资料] where [ID]=?"), {spare}), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍发放]")), 1);
}
