/*
 * Exercises the reader-facing requests on each engine: reserving a copy, cancelling a reservation,
 * asking to return a loan, renewing a loan and reading the account. Each test builds books, loans
 * and reservations through the fixture helpers, calls the request function directly on the
 * database, then checks both the returned Outcome and the rows left behind. SetUp fixes the
 * reservation period at five days and gives reader R1 a name, phone, department and password, so
 * copied fields can be compared. R2 is a bare second reader, used to show that one reader cannot
 * act on another reader's rows.
 */
#include "circulation/ReaderRequests.h"
#include "LibraryFixture.h"
#include "circulation/LendingDesk.h"
#include "circulation/ReaderAccount.h"
#include "readers/ReaderPasswords.h"

using namespace cangshu;
using namespace cangshu::test;

class ReaderRequestsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Five days of reservation is what makes the end date today plus five, and the promised
        // date in the success message five days after the fixture's today.
        db().execute(QStringLiteral("update [系统信息] set [预约天数]=5"));
        addReader({QStringLiteral("R1"),
                   QStringLiteral("学生"),
                   QStringLiteral("正常"),
                   QStringLiteral("是"),
                   {},
                   0,
                   QStringLiteral("王芳")});
        addReader(QStringLiteral("R2"));
        db().execute(QStringLiteral("update [读者资料] set [联系电话]='138', [单位部门]='文学院' "
                                    "where [读者编号]='R1'"));
        // A failed password set aborts setup through the assertion rather than letting the tests
        // run with a half-prepared reader.
        ASSERT_TRUE(setReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-1")).ok);
    }
    // Settings are reloaded on each call, so database changes made earlier in a test reach the
    // next request.
    DeskSettings settings() { return loadDeskSettings(db(), {}); }
    // Always reserves as a book; the outcome carries ok and a user-facing message that the tests
    // compare verbatim.
    Outcome reserve(const QString& reader, qint64 id) {
        return reserveCopy(db(), ItemKind::books(), settings(), reader, id);
    }
    // Reads the copy's shelf status, which a successful reservation changes and a refused one
    // leaves alone.
    QString state(qint64 id) {
        return value(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {id})
            .toString();
    }
};

TEST_P(ReaderRequestsTest, ReservingCopiesTheReaderAndBookAndHoldsTheCopy) {
    const qint64 id =
        addBook(QStringLiteral("B1"), QStringLiteral("在馆"), 1, QStringLiteral("红楼梦"));
    // The update has no where clause, but B1 is the only book, so this sets the volume and class
    // that the reservation row must copy.
    db().execute(QStringLiteral("update [书籍资料] set [当前本数]='上册', [中图分类]='I24'"));
    const Outcome o = reserve(QStringLiteral("R1"), id);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, QStringLiteral("预定成功！请在2024-05-15之前到馆借阅。"));
    EXPECT_EQ(state(id), QStringLiteral("已被预定"));
    // Only one reservation exists, so the first row is the one just made; its reader and book
    // fields are copies taken at the moment of reserving.
    const auto row = db().row(QStringLiteral("select * from [读者预定]"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("书籍索引")).toLongLong(), id);
    EXPECT_EQ(row->value(QStringLiteral("读者姓名")).toString(), QStringLiteral("王芳"));
    EXPECT_EQ(row->value(QStringLiteral("联系电话")).toString(), QStringLiteral("138"));
    EXPECT_EQ(row->value(QStringLiteral("书籍名称")).toString(), QStringLiteral("红楼梦"));
    EXPECT_EQ(row->value(QStringLiteral("当前本数")).toString(), QStringLiteral("上册"));
    EXPECT_EQ(row->value(QStringLiteral("中图分类")).toString(), QStringLiteral("I24"));
    EXPECT_EQ(row->value(QStringLiteral("预定日期")).toDate(), today());
    // The end date follows the five-day setting from SetUp.
    EXPECT_EQ(row->value(QStringLiteral("终止日期")).toDate(), today().addDays(5));

    // The desk then lends it to that reader only.
    LendingDesk other(db(), ItemKind::books(), settings());
    // R2 can be identified, but adding the copy reserved for R1 is refused.
    ASSERT_TRUE(other.identifyReader(QStringLiteral("R2")).ok);
    EXPECT_FALSE(other.addItem(ItemSearch::ByNumber, QStringLiteral("B1")).outcome.ok);
    LendingDesk mine(db(), ItemKind::books(), settings());
    ASSERT_TRUE(mine.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(mine.addItem(ItemSearch::ByNumber, QStringLiteral("B1")).outcome.ok);
    // Committing R1's loan consumes the reservation, so the reservation table ends empty.
    ASSERT_TRUE(mine.commit().ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 0);
}

TEST_P(ReaderRequestsTest, ReservationRefusals) {
    const qint64 lent = addBook(QStringLiteral("B1"), QStringLiteral("借出"));
    const qint64 taken = addBook(QStringLiteral("B2"));
    // B2 becomes reserved by R2, so R1's later attempt hits the already-reserved case.
    ASSERT_TRUE(reserve(QStringLiteral("R2"), taken).ok);
    const qint64 free = addBook(QStringLiteral("B3"));
    // Readers with a lost card, a date that ended yesterday and a halted status each give one
    // refusal apiece.
    addReader({QStringLiteral("LOST"), QStringLiteral("学生"), QStringLiteral("挂失")});
    addReader({QStringLiteral("OLD"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("否"), today().addDays(-1)});
    addReader({QStringLiteral("HALT"), QStringLiteral("学生"), QStringLiteral("暂停")});
    const struct {
        const char* reader;
        qint64 id;
        const char16_t* message;
    } cases[] = {
        {"R1", lent, u"此书籍不在馆内，不能预定！"},
        {"R1", taken, u"此书籍已经被预定！"},
        {"R1", 999999, u"没有找到该书籍！"},
        {"LOST", free, u"该读者已经挂失！"},
        {"OLD", free, u"该读者已经过期！"},
        {"HALT", free, u"该读者状态为“暂停”，不能预定或续借！"},
        {"NOBODY", free, u"没有找到该读者编号！"},
    };
    // Each case must return ok false and exactly the shown message; SCOPED_TRACE names the reader
    // when a case fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        const Outcome o = reserve(QString::fromLatin1(c.reader), c.id);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf16(c.message));
    }
    // Nothing of the refused ones stayed: the free copy is on the shelf, one reservation.
    EXPECT_EQ(state(free), QStringLiteral("在馆"));
    // The one remaining reservation is R2's on B2, made before the loop.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 1);

    // Rows that stand for several copies take no reservations.
    setOneToOne(false);
    EXPECT_FALSE(reserve(QStringLiteral("R1"), free).ok);
    // The refusal also leaves the copy's status untouched.
    EXPECT_EQ(state(free), QStringLiteral("在馆"));
}

// Loans and reservations together stay within what the type allows.
TEST_P(ReaderRequestsTest, LoansAndReservationsShareTheLimit) {
    // Worked case: the type allows two books; one loan plus one reservation reaches two, so the
    // third request is refused even though B3 is on the shelf.
    db().execute(QStringLiteral("update [读者类型] set [书籍借出册数]=2"));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("B1"), QStringLiteral("借出")), today(),
            today().addDays(30));
    ASSERT_TRUE(reserve(QStringLiteral("R1"), addBook(QStringLiteral("B2"))).ok);
    const qint64 third = addBook(QStringLiteral("B3"));
    const Outcome o = reserve(QStringLiteral("R1"), third);
    EXPECT_EQ(o.message, QStringLiteral("借阅和预定数量已经到达可借数量！"));
    EXPECT_EQ(state(third), QStringLiteral("在馆"));
}

TEST_P(ReaderRequestsTest, CancellingFreesOnlyTheReadersOwnReservation) {
    const qint64 id = addBook(QStringLiteral("B1"));
    ASSERT_TRUE(reserve(QStringLiteral("R1"), id).ok);
    // Only one reservation exists, so this lone key is R1's.
    const qint64 key = value(QStringLiteral("select [ID] from [读者预定]")).toLongLong();
    // The key is right but the reader is not; this is reported as no such record, and the copy
    // stays reserved.
    const Outcome other = cancelReservation(db(), QStringLiteral("R2"), key);
    EXPECT_EQ(other.message, QStringLiteral("没有找到该预定记录！"));
    EXPECT_EQ(state(id), QStringLiteral("已被预定"));
    EXPECT_TRUE(cancelReservation(db(), QStringLiteral("R1"), key).ok);
    EXPECT_EQ(state(id), QStringLiteral("在馆"));
    // A second cancel by the owner fails, since the row is already gone.
    EXPECT_FALSE(cancelReservation(db(), QStringLiteral("R1"), key).ok);
}

TEST_P(ReaderRequestsTest, AskingToReturnOnceForOwnLoans) {
    const qint64 id =
        addBook(QStringLiteral("B1"), QStringLiteral("借出"), 1, QStringLiteral("活着"));
    const qint64 loan = addLoan(QStringLiteral("R1"), id, today(), today().addDays(30));
    // R2 asking about R1's loan gets the same not-found message as an unknown key would.
    EXPECT_EQ(requestReturn(db(), ItemKind::books(), QStringLiteral("R2"), loan).message,
              QStringLiteral("没有找到该借阅记录！"));
    const Outcome o = requestReturn(db(), ItemKind::books(), QStringLiteral("R1"), loan);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // The request row carries copies of the reader's name and department and the book's number and
    // title.
    const auto row = db().row(QStringLiteral("select * from [申请归还]"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("读者编号")).toString(), QStringLiteral("R1"));
    EXPECT_EQ(row->value(QStringLiteral("读者姓名")).toString(), QStringLiteral("王芳"));
    EXPECT_EQ(row->value(QStringLiteral("单位部门")).toString(), QStringLiteral("文学院"));
    EXPECT_EQ(row->value(QStringLiteral("书籍编号")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(row->value(QStringLiteral("书籍名称")).toString(), QStringLiteral("活着"));
    EXPECT_EQ(row->value(QStringLiteral("书籍索引")).toLongLong(), id);
    // A repeat request is refused and adds no second row.
    EXPECT_EQ(requestReturn(db(), ItemKind::books(), QStringLiteral("R1"), loan).message,
              QStringLiteral("已经申请归还，请等待处理！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [申请归还]")), 1);
    // The key belongs to a book loan, so asking under the periodical kind fails.
    EXPECT_FALSE(requestReturn(db(), ItemKind::periodicals(), QStringLiteral("R1"), loan).ok);
}

TEST_P(ReaderRequestsTest, RenewingGoesThroughTheRenewalDesk) {
    // Borrowed twenty days ago and due in ten.
    const qint64 loan =
        addLoan(QStringLiteral("R1"), addBook(QStringLiteral("B1"), QStringLiteral("借出")),
                today().addDays(-20), today().addDays(10), 1, 0);
    EXPECT_EQ(renewLoan(db(), ItemKind::books(), settings(), QStringLiteral("R2"), loan).message,
              QStringLiteral("没有找到该借阅记录！"));
    const Outcome o = renewLoan(db(), ItemKind::books(), settings(), QStringLiteral("R1"), loan);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("书籍续借成功！"));
    // After one renewal the due date moves from ten to fifteen days ahead.
    EXPECT_EQ(value(QStringLiteral("select [应还日期] from [书籍借阅清单]")).toDate(),
              today().addDays(15));
    // A second renewal is refused with the message about renewal counts.
    EXPECT_EQ(renewLoan(db(), ItemKind::books(), settings(), QStringLiteral("R1"), loan).message,
              QStringLiteral("请选中要续借的书籍！达到续借次数的书籍将不能续借！"));
    // Reader status is checked on renewal too: marking R1 lost turns the next attempt into the
    // lost-card refusal.
    db().execute(QStringLiteral("update [读者资料] set [读者状态]='挂失' where [读者编号]='R1'"));
    EXPECT_EQ(renewLoan(db(), ItemKind::books(), settings(), QStringLiteral("R1"), loan).message,
              QStringLiteral("该读者已经挂失！"));
}

// The account shows the reader's own rows and what each loan costs returned today, by the
// return desk's rules.
TEST_P(ReaderRequestsTest, AccountShowsOwnRowsWithTodaysCharges) {
    // This type pays a daily rent of 0.1 and an overdue fine of 0.5 per day.
    db().execute(QStringLiteral("update [读者类型] set [书籍每日租金]=0.1, [书籍超期罚款]=0.5"));
    const qint64 b1 = addBook(QStringLiteral("B1"), QStringLiteral("借出"));
    const qint64 b2 = addBook(QStringLiteral("B2"), QStringLiteral("借出"));
    addLoan(QStringLiteral("R1"), b1, today().addDays(-40), today().addDays(-10)); // overdue
    addLoan(QStringLiteral("R1"), b2, today().addDays(-3), today().addDays(27));
    addLoan(QStringLiteral("R2"), addBook(QStringLiteral("B3"), QStringLiteral("借出")), today(),
            today().addDays(30));
    ASSERT_TRUE(reserve(QStringLiteral("R1"), addBook(QStringLiteral("B4"))).ok);
    ASSERT_TRUE(reserve(QStringLiteral("R2"), addBook(QStringLiteral("B5"))).ok);

    // Only R1's rows come back: two of the three loans and one of the two reservations.
    const auto account = readerAccount(db(), QStringLiteral("R1"));
    ASSERT_TRUE(account);
    ASSERT_EQ(account->loans.size(), 2);
    // The test relies on the overdue B1 loan being listed first.
    EXPECT_TRUE(account->loans[0].overdue());
    // 30 days' rent and 10 days' fine.
    EXPECT_EQ(account->loans[0].costToday().toString(), QStringLiteral("8"));
    EXPECT_FALSE(account->loans[1].overdue());
    // Three days held at 0.1 gives 0.3, with no fine because the loan is not yet due.
    EXPECT_EQ(account->loans[1].costToday().toString(), QStringLiteral("0.3"));
    ASSERT_EQ(account->reservations.size(), 1);
    EXPECT_EQ(account->reservations[0].number, QStringLiteral("B4"));
    // The restriction is empty for R1 in this state, overdue loan included.
    EXPECT_TRUE(account->restriction.isEmpty());
}

// Instantiates every test above once per database engine the macro lists.
CANGSHU_ENGINES(ReaderRequestsTest);
