/*
 * Checks the lending desk against a seeded library. A reader is identified, copies are added to a
 * pending list by number, ISBN or title, and then committed as loans in one step. Each case builds
 * its desk through desk(), which loads the settings for operator admin. It then reads the tables
 * back with the fixture's query helpers to see what the commit wrote: loan rows, item status and
 * counters, reader counters and reservations. The desk keeps the reader and the pending list
 * between calls, so the order identifyReader, addItem, commit matters, and several cases check
 * what a new reader, a refused reader or a failed commit leaves behind.
 */
#include "LibraryFixture.h"
#include "circulation/LendingDesk.h"

using namespace cangshu;
using namespace cangshu::test;

// Adds a desk factory and two single-column reads of [书籍资料] by row ID on top of the shared library
// fixture.
class LendingTest : public LibraryTest {
protected:
    // Returns a new desk on each call, so a case that needs the desk's state must keep the
    // returned object. Settings are loaded for operator admin, which is why the loan rows below
    // record admin as 操作员.
    LendingDesk desk() {
        return LendingDesk(db(), ItemKind::books(),
                           loadDeskSettings(db(), QStringLiteral("admin")));
    }
    // Reads [在馆状态] of one book row as text; the cases compare it with 借出, 在馆 or 已被预定.
    QString status(qint64 id) {
        return value(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {id})
            .toString();
    }
    // Reads [馆内剩余] of one book row through the fixture's count helper; the one-to-many case uses
    // it for the shelf count.
    int stock(qint64 id) {
        return count(QStringLiteral("select [馆内剩余] from [书籍资料] where [ID]=?"), {id});
    }
};

TEST_P(LendingTest, ThreeBooksInOneCommit) {
    addReader(QStringLiteral("R1"));
    const qint64 a = addBook(QStringLiteral("0001")), b = addBook(QStringLiteral("0002")),
                 c = addBook(QStringLiteral("0003"));
    // Clears the lend counter of the third copy only. The check after the commit still expects 1
    // for all three, so a NULL counter must be counted up as if it were zero.
    db().execute(QStringLiteral("update [书籍资料] set [借出次数]=NULL where [ID]=?"), {c});
    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    // R1's type, as the fixture adds it, allows five items; the limit case below relies on the
    // same five.
    EXPECT_EQ(d.rules().maxItems, 5);
    for (const char* n : {"0001", "0002", "0003"}) {
        const auto r = d.addItem(ItemSearch::ByNumber, QString::fromLatin1(n));
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    }
    ASSERT_EQ(d.pending().size(), 3);
    // The due date is fixed when the copy is added, from the type's loan days: today plus 30.
    EXPECT_EQ(d.pending()[0].due, today().addDays(30));

    // Due dates stay as fixed when added, even past midnight; the loan date is the commit day.
    db().clock().setToday(today().addDays(1));
    const Outcome o = d.commit();
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, QStringLiteral("书籍借阅成功！"));
    // A successful commit empties the pending list and forgets the reader, so any further loan
    // needs identifyReader again.
    EXPECT_TRUE(d.pending().isEmpty());
    EXPECT_FALSE(d.reader().has_value());
    // lastLoans still holds the three committed items after pending has been cleared.
    ASSERT_EQ(d.lastLoans().size(), 3);

    const auto loans = db().rows(
        QStringLiteral("select * from [书籍借阅清单] where [读者索引]='R1' order by [书籍索引]"));
    ASSERT_EQ(loans.size(), 3);
    for (const QSqlRecord& l : loans) {
        EXPECT_EQ(l.value(QStringLiteral("借阅日期")).toDate(), today().addDays(1));
        EXPECT_EQ(l.value(QStringLiteral("应还日期")).toDate(), today().addDays(30));
        EXPECT_EQ(l.value(QStringLiteral("操作员")).toString(), QStringLiteral("admin"));
        // 允许续借 holds 1 here, the renewal count of R1's type; the unlimited case expects 1000 in
        // the same column.
        EXPECT_EQ(l.value(QStringLiteral("允许续借")).toInt(), 1);
        EXPECT_EQ(l.value(QStringLiteral("已经续借")).toInt(), 0);
    }
    for (qint64 id : {a, b, c}) {
        EXPECT_EQ(status(id), QStringLiteral("借出"));
        EXPECT_EQ(count(QStringLiteral("select [借出次数] from [书籍资料] where [ID]=?"), {id}), 1);
    }
    // The reader's 借阅次数 rises by one for the whole commit, not once per copy: three books give a
    // count of 1.
    EXPECT_EQ(count(QStringLiteral("select [借阅次数] from [读者资料] where [读者编号]='R1'")), 1);
}

TEST_P(LendingTest, LimitArithmeticAndTheUnlimitedTypes) {
    addReader(QStringLiteral("R1"));
    // A type named 无限 with zero limits and its last field set to 是. Reader U of this type is
    // expected to get the 1000 limits, unlike Z's type below, whose zero limits lend nothing.
    addType({QStringLiteral("无限"), 0, 0, 0, 0, QStringLiteral("0"), QStringLiteral("0"),
             QStringLiteral("是")});
    addReader(QStringLiteral("U"), QStringLiteral("无限"));
    // 已删除的类型 is never added as a type, so M's reader type has no row.
    addReader(QStringLiteral("M"), QStringLiteral("已删除的类型"));
    addType({QStringLiteral("新类型"), 0, 0, 0, 0});
    addReader(QStringLiteral("Z"), QStringLiteral("新类型"));
    for (int i = 1; i <= 9; ++i)
        addBook(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
    // Three loans already on R1's record, so onLoan starts at 3 and only two more items fit under
    // the five.
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("X1"), QStringLiteral("借出")), today(),
            today());
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("X2"), QStringLiteral("借出")), today(),
            today());
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("X3"), QStringLiteral("借出")), today(),
            today());

    // Five allowed, three out: two more, then the limit.
    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    EXPECT_EQ(d.onLoan(), 3);
    EXPECT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0001")).outcome.ok);
    EXPECT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0002")).outcome.ok);
    // Third add: 3 on loan plus 2 pending equals maxItems 5, so the add is refused and the focus
    // goes back to the item field.
    const auto third = d.addItem(ItemSearch::ByNumber, QStringLiteral("0003"));
    EXPECT_EQ(third.outcome.message, QStringLiteral("借阅数量已经到达可借数量！"));
    EXPECT_EQ(third.outcome.focus, focus::item);

    // Unlimited or missing type: 1000 items, 1000 days, 1000 renewals written into the loan.
    for (const char* who : {"U", "M"}) {
        // Identifying U and then M replaces the reader each time. M stays identified and receives
        // the add below. R1's two pending copies are dropped, which is why pending()[0] is 0004
        // and not 0001.
        ASSERT_TRUE(d.identifyReader(QString::fromLatin1(who)).ok);
        EXPECT_EQ(d.rules().maxItems, 1000);
        EXPECT_EQ(d.rules().loanDays, 1000);
    }
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0004")).outcome.ok);
    EXPECT_EQ(d.pending()[0].due, today().addDays(1000));
    ASSERT_TRUE(d.commit().ok);
    // M's loan row carries the 1000 renewals in 允许续借.
    EXPECT_EQ(count(QStringLiteral("select [允许续借] from [书籍借阅清单] where [读者索引]='M'")),
              1000);

    // A new type saved without changes lends nothing.
    ASSERT_TRUE(d.identifyReader(QStringLiteral("Z")).ok);
    // Z's type has a limit of zero, so even the first add is refused with the at-the-limit
    // message.
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QStringLiteral("0005")).outcome.message,
              QStringLiteral("借阅数量已经到达可借数量！"));
}

TEST_P(LendingTest, OneToOneAvailabilityAndReservations) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    // MINE and OTHER are 已被预定 with reservation rows added below. NORES has the same status but no
    // reservation row, and the cases expect it to lend.
    const qint64 mine = addBook(QStringLiteral("MINE"), QStringLiteral("已被预定"));
    const qint64 other = addBook(QStringLiteral("OTHER"), QStringLiteral("已被预定"));
    addBook(QStringLiteral("NORES"), QStringLiteral("已被预定"));
    addBook(QStringLiteral("OUT"), QStringLiteral("借出"));
    addBook(QStringLiteral("LOST"), QStringLiteral("丢失"));
    addBook(QStringLiteral("FREE"));
    addReservation(mine, QStringLiteral("R1"));
    addReservation(other, QStringLiteral("R2"));

    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    struct Case {
        const char* number;
        QString message; // empty: added
    };
    // Run in order against R1. Only MINE, NORES and FREE are added; OUT and LOST are refused by
    // status, and OTHER names its reserving reader.
    const Case cases[] = {
        {"MINE", {}},
        {"OTHER", QStringLiteral("此书已经被R2号读者预定！")},
        {"NORES", {}},
        {"OUT", QStringLiteral("此书不在馆内或者不允许借出！")},
        {"LOST", QStringLiteral("此书不在馆内或者不允许借出！")},
        {"NONE", QStringLiteral("没有找到该书籍编号！")},
        {"FREE", {}},
        {"FREE", QStringLiteral("此书已经在借阅列表中！")}, // the same copy twice
    };
    for (const Case& c : cases) {
        const auto r = d.addItem(ItemSearch::ByNumber, QString::fromLatin1(c.number));
        EXPECT_EQ(r.outcome.message, c.message) << c.number;
        EXPECT_EQ(r.outcome.ok, c.message.isEmpty()) << c.number;
    }
    // Three pending: MINE, NORES and the first FREE.
    EXPECT_EQ(d.pending().size(), 3);
    ASSERT_TRUE(d.commit().ok);
    // Lending removes every reservation of the lent book; the other reader's stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定] where [书籍索引]=?"), {mine}),
              0);
    // The one reservation left is OTHER's, held for R2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 1);
    EXPECT_EQ(status(mine), QStringLiteral("借出"));
    EXPECT_EQ(status(other), QStringLiteral("已被预定"));
}

TEST_P(LendingTest, OneToManyCountsCopiesOnTheShelf) {
    // One row per title: the shelf count [馆内剩余] decides, set to 2 for TWO and 0 for NONE, whatever
    // the status says.
    setOneToOne(false);
    addReader(QStringLiteral("R1"));
    const qint64 two = addBook(QStringLiteral("TWO"), QStringLiteral("借出"), 2);
    addBook(QStringLiteral("NONE"), QStringLiteral("在馆"), 0);

    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    // The status plays no part; the shelf count does, including copies already pending.
    EXPECT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("TWO")).outcome.ok);
    EXPECT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("TWO")).outcome.ok);
    // Third add: 2 on the shelf minus 2 already pending leaves 0, so it is refused.
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QStringLiteral("TWO")).outcome.message,
              QStringLiteral("此书馆内剩余不足！"));
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QStringLiteral("NONE")).outcome.message,
              QStringLiteral("此书馆内剩余不足！"));
    ASSERT_TRUE(d.commit().ok);
    // The commit takes both pending copies off the shelf (2 to 0), adds 2 to 借出次数 and leaves the
    // status as it was.
    EXPECT_EQ(stock(two), 0);
    EXPECT_EQ(status(two), QStringLiteral("借出"));
    EXPECT_EQ(count(QStringLiteral("select [借出次数] from [书籍资料] where [ID]=?"), {two}), 2);
}

TEST_P(LendingTest, SearchesByIsbnAndTitleAndEmptyFields) {
    addReader(QStringLiteral("R1"));
    const qint64 a =
        addBook(QStringLiteral("A"), QStringLiteral("在馆"), 1, QStringLiteral("红楼梦"));
    addBook(QStringLiteral("B"), QStringLiteral("在馆"), 1, QStringLiteral("红楼梦 评注"));
    // ISBN and 当前本数 are set on A only; the ISBN search below then expects A's title shown as 书籍名称
    // and 当前本数 joined by a space.
    db().execute(QStringLiteral("update [书籍资料] set [标准ISBN]='9787020002207', [当前本数]='上' "
                                "where [ID]=?"),
                 {a});
    LendingDesk d = desk();
    // Before any reader is identified, an add is refused and asks for the reader number first.
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QStringLiteral("A")).outcome.message,
              QStringLiteral("请先输入读者编号！"));
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);

    // An empty field passes the focus on without a message.
    const auto empty = d.addItem(ItemSearch::ByNumber, QStringLiteral("  "));
    EXPECT_FALSE(empty.outcome.ok);
    EXPECT_TRUE(empty.outcome.message.isEmpty());
    // A blank number moves the focus to the field named isbn, with ok false and no message to
    // show.
    EXPECT_EQ(empty.outcome.focus, QStringLiteral("isbn"));

    // 02000220 is only a middle part of 9787020002207, and the search is expected to find A by it.
    const auto byIsbn = d.addItem(ItemSearch::ByIsbn, QStringLiteral("02000220"));
    ASSERT_TRUE(byIsbn.outcome.ok);
    EXPECT_EQ(d.pending()[0].item.title, QStringLiteral("红楼梦 上"));
    EXPECT_EQ(d.addItem(ItemSearch::ByIsbn, QStringLiteral("0000")).outcome.message,
              QStringLiteral("没有找到该书籍！"));

    // Several rows: nothing added until one is chosen.
    const auto several = d.addItem(ItemSearch::ByTitle, QStringLiteral("红楼"));
    EXPECT_EQ(several.candidates.size(), 2);
    EXPECT_EQ(d.pending().size(), 1);
    EXPECT_EQ(d.addChosen(several.candidates[1].id).ok, true);
    EXPECT_EQ(d.pending().size(), 2);
    // Removing index 0, which is A, moves B to the front.
    d.removePending(0);
    EXPECT_EQ(d.pending()[0].item.number, QStringLiteral("B"));
}

TEST_P(LendingTest, ANewOrRefusedReaderClearsThePendingList) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    addBook(QStringLiteral("0001"));
    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0001")).outcome.ok);
    // Identifying an unknown number fails, empties the pending list and drops R1 as well.
    EXPECT_FALSE(d.identifyReader(QStringLiteral("NOBODY")).ok);
    EXPECT_TRUE(d.pending().isEmpty());
    // The commit cannot fall back on the refused number or the earlier reader.
    EXPECT_EQ(d.commit().message, QStringLiteral("请先输入读者编号！"));

    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0001")).outcome.ok);
    // Switching to R2 drops R1's pending copy, so the commit has a reader but no items.
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R2")).ok);
    EXPECT_EQ(d.commit().message, QStringLiteral("请输入书籍信息！"));
}

TEST_P(LendingTest, TheCommitVetsTheReaderAgainAndTakesOnlyAvailableCopies) {
    addReader(QStringLiteral("R1"));
    const qint64 a = addBook(QStringLiteral("0001")), b = addBook(QStringLiteral("0002"));
    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0001")).outcome.ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0002")).outcome.ok);

    // Another desk lends the second copy meanwhile: nothing is lent, the book is named.
    db().execute(QStringLiteral("update [书籍资料] set [在馆状态]='借出' where [ID]=?"), {b});
    const Outcome lost = d.commit();
    EXPECT_FALSE(lost.ok);
    // The whole commit fails on the copy it cannot take. The message is the copy's number, its
    // title in 《》 and the one-to-one refusal text, and a is not lent either, although it is still
    // available.
    EXPECT_EQ(lost.message, QStringLiteral("0002《书0002》：此书不在馆内或者不允许借出！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
    EXPECT_EQ(status(a), QStringLiteral("在馆"));
    EXPECT_EQ(count(QStringLiteral("select [借阅次数] from [读者资料] where [读者编号]='R1'")), 0);
    EXPECT_EQ(d.pending().size(), 2); // kept so the operator can remove the book

    // The card is reported lost before the commit: refused, nothing written.
    d.removePending(1);
    db().execute(QStringLiteral("update [读者资料] set [读者状态]='挂失'"));
    EXPECT_EQ(d.commit().message, QStringLiteral("该读者已经挂失！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
    EXPECT_TRUE(d.pending().isEmpty());
}

// The server restarts between the scan and the commit: the desk opens its connection again
// and lends. When the server cannot be reached the desk says that the database connection
// failed, with the client library's reason below; nothing is lent and the scanned copy stays
// on the desk, lent by the next commit once the server is back.
TEST_P(LendingTest, ADeskGoesOnAfterTheServerRestarted) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server connection";
    addReader(QStringLiteral("R1"));
    addBook(QStringLiteral("0001"));
    addBook(QStringLiteral("0002"));
    LendingDesk d = desk();
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0001")).outcome.ok);
    test::endServerSession(db());
    const Outcome restarted = d.commit();
    EXPECT_TRUE(restarted.ok) << restarted.message.toStdString();

    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("0002")).outcome.ok);
    QString message;
    {
        // While this object lives, new connections are meant to fail; leaving the scope lets the
        // last commit reconnect.
        test::ServerRefusingConnections unreachable;
        test::endServerSession(db());
        // Either form of failure is accepted, an Outcome with ok false or a thrown DatabaseError,
        // but both must carry the same text.
        try {
            const Outcome o = d.commit();
            EXPECT_FALSE(o.ok);
            message = o.message;
        } catch (const DatabaseError& e) {
            message = e.message();
        }
    }
    const QString said = QStringLiteral("数据库连接错误！\n");
    EXPECT_TRUE(message.startsWith(said)) << message.toStdString();
    // Something must follow the first line: the client library's reason.
    EXPECT_GT(message.size(), said.size()) << "the reason";
    // The failed commit keeps the pending copy, so the commit after the scope lends it without
    // scanning again.
    ASSERT_EQ(d.pending().size(), 1);
    const Outcome back = d.commit();
    EXPECT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [书籍借阅清单]")).toInt(), 2);
}

CANGSHU_ENGINES(LendingTest);
