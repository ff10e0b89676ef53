#include "LibraryFixture.h"
#include "circulation/LendingDesk.h"
#include "circulation/RenewalDesk.h"
#include "circulation/ReturnDesk.h"

using namespace cangshu;
using namespace cangshu::test;

// The same desks lending periodicals and audio-visual items: what differs comes from the kind.
class KindDesksTest : public LibraryTest {
protected:
    DeskSettings settings() { return loadDeskSettings(db(), QStringLiteral("admin")); }
    qint64 addPeriodical(const QString& number, const QString& title,
                         const QString& status = QStringLiteral("在馆")) {
        return db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], "
                                          "[标准ISSN], [在馆状态], [馆内剩余], [借出次数]) "
                                          "values (?, ?, ?, ?, 1, 0)"),
                           {number, title, QStringLiteral("ISSN-") + number, status},
                           QStringLiteral("ID"));
    }
    qint64 addAudioVisual(const QString& number) {
        return db().insert(QStringLiteral("insert into [音像制品] ([编号], [名称], [在馆状态], "
                                          "[剩余数量], [借出次数]) values (?, ?, '在馆', 1, 0)"),
                           {number, QStringLiteral("光盘") + number}, QStringLiteral("ID"));
    }
};

TEST_P(KindDesksTest, PeriodicalsAreFoundWholeTakenFirstAndNeverLentReserved) {
    addReader(QStringLiteral("R1"));
    const qint64 first = addPeriodical(QStringLiteral("Q1"), QStringLiteral("读者文摘"));
    addPeriodical(QStringLiteral("Q1"), QStringLiteral("读者文摘"));
    const qint64 reserved =
        addPeriodical(QStringLiteral("Q2"), QStringLiteral("科学"), QStringLiteral("已被预定"));
    addPeriodical(QStringLiteral("Q3"), QStringLiteral("新知"));
    addPeriodical(QStringLiteral("Q4"), QStringLiteral("故事会"));
    addReservation(reserved, QStringLiteral("R1")); // a book's reservation row, not read here
    LendingDesk d(db(), ItemKind::periodicals(), settings());
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    EXPECT_EQ(d.rules().maxItems, 3); // 杂志借出册数
    EXPECT_EQ(d.rules().loanDays, 14);

    struct Refusal {
        ItemSearch by;
        QString text, message, focus;
        Reason reason;
    };
    const Refusal refusals[] = {
        {ItemSearch::ByTitle, QStringLiteral("读者"), QStringLiteral("没有找到该期刊！"),
         QStringLiteral("title"), Reason::NotFound},
        {ItemSearch::ByTitle, QString(), QStringLiteral("请输入期刊名称！"), QStringLiteral("title"),
         Reason::EmptyField},
        {ItemSearch::ByIsbn, QString(), QStringLiteral("请输入ISSN！"), QStringLiteral("isbn"),
         Reason::EmptyField},
        {ItemSearch::ByNumber, QStringLiteral("Q2"), QStringLiteral("此期刊不在馆内！"),
         QStringLiteral("item"), Reason::Unavailable},
    };
    for (const Refusal& r : refusals) {
        const LendingDesk::AddResult added = d.addItem(r.by, r.text);
        EXPECT_FALSE(added.outcome.ok) << r.text.toStdString();
        EXPECT_EQ(added.outcome.message, r.message);
        EXPECT_EQ(added.outcome.focus, r.focus);
        EXPECT_EQ(added.outcome.reason, r.reason);
    }

    // Two rows with one number: the first is taken without a choice.
    const LendingDesk::AddResult byNumber = d.addItem(ItemSearch::ByNumber, QStringLiteral("Q1"));
    ASSERT_TRUE(byNumber.outcome.ok) << byNumber.outcome.message.toStdString();
    EXPECT_TRUE(byNumber.candidates.isEmpty());
    EXPECT_EQ(d.pending().at(0).item.id, first);
    EXPECT_TRUE(d.addItem(ItemSearch::ByTitle, QStringLiteral("新知")).outcome.ok);
    EXPECT_TRUE(d.addItem(ItemSearch::ByIsbn, QStringLiteral("ISSN-Q4")).outcome.ok);
    // A full reader goes back to the number field whichever field was used.
    const Outcome full = d.addItem(ItemSearch::ByTitle, QStringLiteral("科学")).outcome;
    EXPECT_EQ(full.reason, Reason::LimitReached);
    EXPECT_EQ(full.focus, QStringLiteral("item"));

    const Outcome lent = d.commit();
    ASSERT_TRUE(lent.ok) << lent.message.toStdString();
    EXPECT_EQ(lent.message, QStringLiteral("期刊借阅成功！"));
    const auto loans = db().rows(QStringLiteral("select * from [期刊借阅清单] order by [期刊索引]"));
    ASSERT_EQ(loans.size(), 3);
    EXPECT_EQ(loans[0].value(QStringLiteral("期刊索引")).toLongLong(), first);
    EXPECT_EQ(loans[0].value(QStringLiteral("应还日期")).toDate(), today().addDays(14));
    EXPECT_EQ(loans[0].value(QStringLiteral("允许续借")).toInt(), 2); // 期刊续借次数
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);

    // Returned by a number that two rows share: the borrower of either is found.
    ReturnDesk back(db(), ItemKind::periodicals(), settings());
    const ReturnDesk::EntryResult scanned = back.enterItem(QStringLiteral("Q1"));
    ASSERT_TRUE(scanned.outcome.ok) << scanned.outcome.message.toStdString();
    EXPECT_TRUE(scanned.candidates.isEmpty());
    EXPECT_EQ(back.lines().size(), 3);
    const Outcome unknown = back.enterItem(QStringLiteral("Q9")).outcome;
    EXPECT_EQ(unknown.message, QStringLiteral("此期刊还没有借出！"));
    EXPECT_EQ(unknown.reason, Reason::NotOnLoan);
}

TEST_P(KindDesksTest, AudioVisualItemsAreDueIn1000DaysAndComeBackWithoutCharges) {
    addType({QStringLiteral("罚款型"), 1, 5, 0, 0, QStringLiteral("2"), QStringLiteral("3")});
    addReader(QStringLiteral("R1"), QStringLiteral("罚款型"));
    const qint64 item = addAudioVisual(QStringLiteral("V1"));
    addAudioVisual(QStringLiteral("V2"));
    LendingDesk d(db(), ItemKind::audioVisual(), settings());
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    EXPECT_EQ(d.rules().maxItems, 1000); // the reader type's one-book limit does not apply
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QString()).outcome.message,
              QStringLiteral("请输入编号！"));
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("V1")).outcome.ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("V2")).outcome.ok);
    const Outcome lent = d.commit();
    ASSERT_TRUE(lent.ok) << lent.message.toStdString();
    EXPECT_EQ(lent.message, QStringLiteral("借阅成功！"));
    EXPECT_EQ(value(QStringLiteral("select [应还日期] from [音像借阅清单] where [音像索引]=?"),
                    {item})
                  .toDate(),
              today().addDays(1000));

    // Long overdue, and still nothing to pay.
    db().clock().setToday(today().addDays(1010));
    ReturnDesk back(db(), ItemKind::audioVisual(), settings());
    ASSERT_TRUE(back.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_EQ(back.lines().size(), 2);
    EXPECT_EQ(back.lines()[0].fee.overdueDays, 10);
    EXPECT_TRUE(back.totals().total().isZero());
    const Outcome returned = back.commit();
    ASSERT_TRUE(returned.ok) << returned.message.toStdString();
    EXPECT_EQ(returned.message, QStringLiteral("归还成功！"));
    EXPECT_EQ(count(QStringLiteral("select [借出天数] from [音像归还清单] where [音像索引]=?"),
                    {item}),
              1000);
    EXPECT_EQ(value(QStringLiteral("select [在馆状态] from [音像制品] where [ID]=?"), {item})
                  .toString(),
              QStringLiteral("在馆"));
    const Outcome none = back.identifyReader(QStringLiteral("R1"));
    EXPECT_EQ(none.message, QStringLiteral("该读者还未借阅音像资料物品！"));
    EXPECT_EQ(none.reason, Reason::NothingOnLoan);
}

CANGSHU_ENGINES(KindDesksTest);
