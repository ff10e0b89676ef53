/*
 * Opens several connections to one database, as separate workstations would, and checks that
 * desks, editors, money entries and the readers' web requests stay consistent when they overlap.
 * SetUp builds the schema, a reader type 任意 and readers R1 and R2 on a first connection, m_db;
 * open() adds more connections with the same fixed date. Some cases interleave two desks step by
 * step on one thread. race() instead runs two functions on their own threads and connections,
 * released together, and reports which of them went through. The checks then read the tables back
 * through m_db: one winner per contested copy, reservation or reader slot, counters that add up,
 * and edits refused when the row changed under them.
 */
#include "catalogue/BookEditSession.h"
#include "circulation/Deposits.h"
#include "circulation/FineStatistics.h"
#include "circulation/Fines.h"
#include "circulation/LendingDesk.h"
#include "circulation/ReaderRequests.h"
#include "circulation/RenewalDesk.h"
#include "circulation/ReturnDesk.h"
#include "core/RowWrite.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "readers/ReaderRecord.h"
#include "readers/ReaderStatus.h"
#include "support/TestDatabase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace cangshu;
using namespace cangshu::test;

// Several connections to one database (a SQLite file, or the PostgreSQL test database), as
// several workstations would have.
class RaceTest : public ::testing::TestWithParam<Engine> {
protected:
    // For SQLite every connection opens the same file in a temporary folder. The first connection
    // then creates the schema and seed, a type 任意 allowing 100 books for 30 days with one renewal,
    // and readers R1 and R2 of that type with 借阅次数 0.
    void SetUp() override {
        if (GetParam() == Engine::SQLite)
            m_file = temporaryFolder() + QStringLiteral("/excel.cab");
        else
            openEmpty(Engine::PostgreSQL); // empties the test database
        m_db = open();
        createSchema(*m_db);
        seedNewDatabase(*m_db);
        m_db->execute(QStringLiteral("insert into [读者类型] ([类型名称], [书籍借出册数], "
                                     "[书籍借出天数], [书籍续借次数], [无限制]) "
                                     "values ('任意', 100, 30, 1, '否')"));
        for (const char* r : {"R1", "R2"})
            m_db->execute(QStringLiteral("insert into [读者资料] ([读者编号], [读者姓名], "
                                         "[读者类型], [借阅次数]) values (?, 'x', '任意', 0)"),
                          {QString::fromLatin1(r)});
    }
    // Every connection, m_db included, runs with its clock fixed at 2024-05-10, so dates written
    // by different connections agree and a 30-day loan is due 2024-06-09.
    std::unique_ptr<Database> open() const {
        auto db = openWorkstation(GetParam(), m_file);
        db->clock().setToday({2024, 5, 10});
        return db;
    }
    // Settings are loaded through the same connection the desk will use.
    LendingDesk desk(Database& db) {
        return LendingDesk(db, ItemKind::books(), loadDeskSettings(db, QStringLiteral("admin")));
    }
    // Reads the first value of a query as an int; used for counts and for numeric columns alike.
    int count(const QString& sql) { return m_db->scalar(sql, {}, 0).toInt(); }
    QString text(const QString& sql) { return m_db->scalar(sql).toString(); }
    // Inserts one 在馆 row with total and shelf count both equal to copies and 借出次数 0, and returns
    // its ID; the title is always t.
    qint64 addBook(const QString& number, int copies = 1) {
        return m_db->insert(
            QStringLiteral(
                "insert into [书籍资料] ([书籍编号], [书籍名称], [在馆状态], [藏书总量], "
                "[馆内剩余], [借出次数]) values (?, 't', '在馆', ?, ?, 0)"),
            {number, copies, copies}, QStringLiteral("ID"));
    }
    // An ASSERT failing in this void helper ends only the helper; the calling case goes on.
    void lend(Database& db, const QString& reader, const QString& book) {
        LendingDesk d = desk(db);
        ASSERT_TRUE(d.identifyReader(reader).ok);
        ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, book).outcome.ok);
        ASSERT_TRUE(d.commit().ok);
    }
    // Runs both on their own connections and threads, released together; each returns
    // whether it went through.
    std::pair<bool, bool> race(const std::function<bool(Database&)>& a,
                               const std::function<bool(Database&)>& b) {
        // ready holds each thread, after it has opened its connection, until the other has too, so
        // connection setup does not decide which work starts first.
        std::atomic<int> ready{0};
        std::atomic<int> errors{0};
        bool okA = false, okB = false;
        // A thread whose work throws DatabaseError leaves its ok flag false and counts an error,
        // which then fails the case through the errors check.
        auto run = [&](const std::function<bool(Database&)>& work, bool* ok) {
            try {
                auto db = open();
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                *ok = work(*db);
            } catch (const DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
                ++errors;
            }
        };
        // Each thread gets its own copy of the work function and writes its result through its own
        // flag.
        std::thread ta(run, a, &okA), tb(run, b, &okB);
        ta.join();
        tb.join();
        EXPECT_EQ(errors.load(), 0);
        return {okA, okB};
    }
    // R1 may hold one book; M1 and M2 are on the shelf.
    void roomForOneMoreBook() {
        // A type 一本 that allows one book. R1 has nothing on loan yet, so exactly one of M1 and M2
        // can still be lent to R1.
        m_db->execute(QStringLiteral("insert into [读者类型] ([类型名称], [书籍借出册数], "
                                     "[书籍借出天数], [书籍续借次数], [无限制]) "
                                     "values ('一本', 1, 30, 1, '否')"));
        m_db->execute(
            QStringLiteral("update [读者资料] set [读者类型]='一本' where [读者编号]='R1'"));
        addBook(QStringLiteral("M1"));
        addBook(QStringLiteral("M2"));
    }
    // The second desk's lend to R1 refused: R1 holds the first desk's loan only, M2 stays.
    void expectRefusedAtTheLimit(const Outcome& late) {
        EXPECT_FALSE(late.ok);
        EXPECT_EQ(late.message, QStringLiteral("借阅数量已经到达可借数量！"));
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from [书籍借阅清单] where [读者索引]='R1'")), 1);
        EXPECT_EQ(text(QStringLiteral("select [在馆状态] from [书籍资料] where [书籍编号]='M2'")),
                  QStringLiteral("在馆"));
    }
    // Writes the mode into every 参数设置 row; cases build their desks after calling this.
    void setOneToOne(bool oneToOne) {
        m_db->execute(QStringLiteral("update [参数设置] set [一对一]=?"), {oneToOne ? 1 : 0});
    }

    // The file every SQLite connection opens; left empty for PostgreSQL.
    QString m_file;
    // The first connection: it sets up the data and does all the reading back.
    std::unique_ptr<Database> m_db;
};

// Books and periodicals alike: the last copy goes to one of two workstations.
TEST_P(RaceTest, TwoDesksPendingTheLastCopy) {
    // SetUp's insert sets no periodical limits, so they are raised here for the type shared by
    // both readers.
    m_db->execute(QStringLiteral("update [读者类型] set [杂志借出册数]=100, [杂志借出天数]=14"));
    auto other = open();
    for (const ItemKind* kind : {&ItemKind::books(), &ItemKind::periodicals()}) {
        SCOPED_TRACE(kind->itemTable.toStdString());
        auto deskOf = [kind](Database& db) {
            return LendingDesk(db, *kind, loadDeskSettings(db, QStringLiteral("admin")));
        };
        // One-to-one first, then one row per title, each on a fresh row: COPY, then TITLE.
        for (bool oneToOne : {true, false}) {
            setOneToOne(oneToOne);
            const QString number = oneToOne ? QStringLiteral("COPY") : QStringLiteral("TITLE");
            // Table and column names come from the item kind, so one insert serves books and
            // periodicals: one copy on the shelf, 在馆, never lent.
            m_db->execute(QStringLiteral("insert into [%1] ([%2], [%3], [%4], [%5], [%6]) "
                                         "values (?, '最后一本', '在馆', 1, 0)")
                              .arg(kind->itemTable, kind->numberColumn, kind->titleColumn,
                                   kind->statusColumn, kind->stockColumn, kind->lendCountColumn),
                          {number});
            // Both desks identify their readers and pend the copy before either commits, so both
            // adds succeed and only the commits can tell them apart.
            LendingDesk a = deskOf(*m_db), b = deskOf(*other);
            ASSERT_TRUE(a.identifyReader(QStringLiteral("R1")).ok);
            ASSERT_TRUE(b.identifyReader(QStringLiteral("R2")).ok);
            ASSERT_TRUE(a.addItem(ItemSearch::ByNumber, number).outcome.ok);
            ASSERT_TRUE(b.addItem(ItemSearch::ByNumber, number).outcome.ok);
            ASSERT_TRUE(a.commit().ok);
            // b's commit finds the copy taken. In one-to-one mode the status refuses it; otherwise
            // the shelf count does, which a's commit took from 1 to 0.
            const Outcome late = b.commit();
            EXPECT_FALSE(late.ok);
            EXPECT_EQ(late.message,
                      number + QStringLiteral("《最后一本》：") +
                          (oneToOne ? kind->messages.notOnShelf : kind->messages.noStock));
        }
        // Two loans per kind, both R1's: one per mode.
        EXPECT_EQ(count(QStringLiteral("select count(*) from [%1]").arg(kind->loanTable)), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from [%1] where [读者索引]='R2'")
                            .arg(kind->loanTable)),
                  0);
        EXPECT_EQ(count(QStringLiteral("select [%1] from [%2] where [%3]='TITLE'")
                            .arg(kind->stockColumn, kind->itemTable, kind->numberColumn)),
                  0);
    }
    // Four refused commits leave R2's 借阅次数 at 0.
    EXPECT_EQ(count(QStringLiteral("select [借阅次数] from [读者资料] where [读者编号]='R2'")), 0);
}

// An audio-visual loan taken back at two workstations comes back once.
TEST_P(RaceTest, AnAudioVisualLoanReturnedAtTwoDesksComesBackOnce) {
    auto other = open();
    const ItemKind& media = ItemKind::audioVisual();
    // One disc on the shelf; only R1 borrows it.
    m_db->execute(QStringLiteral("insert into [音像制品] ([编号], [名称], [在馆状态], [剩余数量]) "
                                 "values ('V1', '光盘', '在馆', 1)"));
    {
        LendingDesk lend(*m_db, media, loadDeskSettings(*m_db, QStringLiteral("admin")));
        ASSERT_TRUE(lend.identifyReader(QStringLiteral("R1")).ok);
        ASSERT_TRUE(lend.addItem(ItemSearch::ByNumber, QStringLiteral("V1")).outcome.ok);
        ASSERT_TRUE(lend.commit().ok);
    }
    // Both return desks list R1's loan before either commits.
    ReturnDesk a(*m_db, media, loadDeskSettings(*m_db, QStringLiteral("admin")));
    ReturnDesk b(*other, media, loadDeskSettings(*other, QStringLiteral("admin")));
    ASSERT_TRUE(a.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(b.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(a.commit().ok);
    const Outcome late = b.commit();
    EXPECT_FALSE(late.ok);
    // The late desk reports the loan as gone instead of writing a second return row.
    EXPECT_EQ(late.reason, Reason::Gone);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [音像归还清单]")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [音像借阅清单]")), 0);
}

TEST_P(RaceTest, ConcurrentDesksNeverLendACopyTwice) {
    // Fifteen single copies. Each thread tries every one, in the same order, for its own reader,
    // whose type allows 100.
    constexpr int books = 15;
    for (int i = 0; i < books; ++i)
        m_db->execute(QStringLiteral("insert into [书籍资料] ([书籍编号], [书籍名称], [在馆状态], "
                                     "[馆内剩余], [借出次数]) values (?, 't', '在馆', 1, 0)"),
                      {QStringLiteral("B%1").arg(i)});
    std::atomic<int> lent{0}, errors{0};
    auto work = [&](const QString& reader) {
        try {
            auto db = open();
            LendingDesk d = desk(*db);
            // A commit clears the reader, so each pass identifies again before adding.
            for (int i = 0; i < books; ++i) {
                if (!d.identifyReader(reader).ok)
                    continue;
                if (!d.addItem(ItemSearch::ByNumber, QStringLiteral("B%1").arg(i)).outcome.ok)
                    continue;
                if (d.commit().ok)
                    ++lent;
            }
        } catch (const DatabaseError&) {
            ++errors;
        }
    };
    std::thread t1(work, QStringLiteral("R1")), t2(work, QStringLiteral("R2"));
    t1.join();
    t2.join();
    EXPECT_EQ(errors.load(), 0);
    // Each book is lent once in total: 15 loans, 15 distinct books, 15 lent statuses. Which thread
    // got which book does not matter.
    EXPECT_EQ(lent.load(), books);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), books);
    EXPECT_EQ(count(QStringLiteral("select count(distinct [书籍索引]) from [书籍借阅清单]")),
              books);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [在馆状态]='借出'")),
              books);
}

TEST_P(RaceTest, TwoDesksLendingToAReaderWithRoomForOneMoreBook) {
    roomForOneMoreBook();
    auto other = open();
    // Both desks identify R1 while R1 holds no loan, so each add passes the limit check.
    LendingDesk a = desk(*m_db), b = desk(*other);
    for (LendingDesk* d : {&a, &b})
        ASSERT_TRUE(d->identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(a.addItem(ItemSearch::ByNumber, QStringLiteral("M1")).outcome.ok);
    ASSERT_TRUE(b.addItem(ItemSearch::ByNumber, QStringLiteral("M2")).outcome.ok);
    ASSERT_TRUE(a.commit().ok);
    // b's commit counts R1's loans again, finds a's loan and reaches the limit of one.
    const Outcome late = b.commit();
    expectRefusedAtTheLimit(late);
    // 借阅次数 counts a's commit only.
    EXPECT_EQ(count(QStringLiteral("select [借阅次数] from [读者资料] where [读者编号]='R1'")), 1);
}

TEST_P(RaceTest, AReservationMadeAfterTheBookWasListedWins) {
    const qint64 id = addBook(QStringLiteral("V1"));
    LendingDesk a = desk(*m_db);
    ASSERT_TRUE(a.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(a.addItem(ItemSearch::ByNumber, QStringLiteral("V1")).outcome.ok);
    {
        // R2 reserves the copy at another workstation, as the web application does.
        auto other = open();
        // The reservation row and the status change are written in one transaction on another
        // connection, and committed before a's commit.
        Transaction tx(*other);
        other->execute(QStringLiteral("insert into [读者预定] ([书籍索引], [读者编号], [预定日期]) "
                                      "values (?, 'R2', ?)"),
                       {id, QDate(2024, 5, 10)});
        other->execute(QStringLiteral("update [书籍资料] set [在馆状态]='已被预定' where [ID]=?"),
                       {id});
        tx.commit();
    }
    const Outcome late = a.commit();
    EXPECT_FALSE(late.ok);
    // The refusal names the copy, its title and the reader holding the reservation; the copy keeps
    // 已被预定.
    EXPECT_EQ(late.message, QStringLiteral("V1《t》：此书已经被R2号读者预定！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
    EXPECT_EQ(text(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=%1").arg(id)),
              QStringLiteral("已被预定"));
}

TEST_P(RaceTest, AReturnChargesTheLoanAsTheCommitFindsIt) {
    // Renewals add 15 days and each overdue day costs 0.5.
    m_db->execute(QStringLiteral("update [读者类型] set [书籍续借天数]=15, [书籍超期罚款]=0.5 "
                                 "where [类型名称]='任意'"));
    addBook(QStringLiteral("F1"));
    lend(*m_db, QStringLiteral("R1"), QStringLiteral("F1")); // due 2024-06-09
    auto other = open();
    // Both connections move to 2024-06-19, 10 days past 2024-06-09, so the listed fine is 10 × 0.5
    // = 5.
    for (Database* db : {m_db.get(), other.get()})
        db->clock().setToday({2024, 6, 19});
    DeskSettings settings = loadDeskSettings(*m_db, QStringLiteral("admin"));
    settings.returnMode = 1;
    ReturnDesk returns(*m_db, ItemKind::books(), settings);
    // Identifying R1 lists the one loan with its fine as it stands at listing time.
    ASSERT_TRUE(returns.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_EQ(returns.lines().size(), 1);
    EXPECT_EQ(returns.lines().first().fee.fine.toString(), QStringLiteral("5"));

    // Renewed at another desk while the return list was open: nothing is overdue any more.
    RenewalDesk renewals(*other, ItemKind::books(),
                         loadDeskSettings(*other, QStringLiteral("admin")));
    ASSERT_TRUE(renewals.identifyReader(QStringLiteral("R1")).ok);
    // Ticks every listed loan for renewal; 15 days carry the due date past the 19th.
    renewals.tickAll(true);
    ASSERT_TRUE(renewals.commit().ok);

    // The commit reads the loan again: no overdue days and no fine, and the return row says 未超期
    // with a zero amount.
    ASSERT_TRUE(returns.commit().ok);
    EXPECT_EQ(returns.lastReturned().first().fee.overdueDays, 0);
    EXPECT_TRUE(returns.lastReturned().first().fee.fine.isZero());
    EXPECT_EQ(text(QStringLiteral("select [超期天数] from [书籍归还清单]")),
              QStringLiteral("未超期"));
    EXPECT_TRUE(
        Money::fromVariant(m_db->scalar(QStringLiteral("select [罚款金额] from [书籍归还清单]")))
            .isZero());
}

TEST_P(RaceTest, ALendBlockedByAnotherWorkstationsLockGivesUp) {
    addBook(QStringLiteral("L1"));
    auto holder = open();
    // An open transaction that rewrites L1's 借出次数 with its own value holds the row's write lock
    // without changing it; held stays open to the end of the case.
    Transaction held(*holder);
    holder->execute(QStringLiteral("update [书籍资料] set [借出次数]=[借出次数] "
                                   "where [书籍编号]='L1'"));
    LendingDesk d = desk(*m_db);
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("L1")).outcome.ok);
    // The desk's commit needs that row. It is expected to throw the busy message rather than
    // return, and to write no loan.
    try {
        d.commit();
        ADD_FAILURE() << "the lend did not wait for the lock";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库忙，请稍后再试！"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
}

TEST_P(RaceTest, ABookEditorNeverUndoesWhatADeskDidMeanwhile) {
    auto other = open();
    setOneToOne(true);
    const qint64 copy = addBook(QStringLiteral("E1"));
    // The editor reads E1 before the other connection lends it.
    BookEditSession editor(*m_db, true, QString());
    ASSERT_TRUE(editor.beginEdit(copy));
    lend(*other, QStringLiteral("R1"), QStringLiteral("E1"));
    // Only the title changes, and the post keeps the status and 借出次数 the loan wrote: 借出 and 1.
    editor.setValue(QStringLiteral("书籍名称"), QStringLiteral("新书名"));
    ASSERT_TRUE(editor.post().ok);
    const QString where = QStringLiteral(" from [书籍资料] where [ID]=%1").arg(copy);
    EXPECT_EQ(text(QStringLiteral("select [书籍名称]") + where), QStringLiteral("新书名"));
    EXPECT_EQ(text(QStringLiteral("select [在馆状态]") + where), QStringLiteral("借出"));
    EXPECT_EQ(count(QStringLiteral("select [借出次数]") + where), 1);

    // One row per title: the copy counts are the operator's, but not over a loan made meanwhile.
    setOneToOne(false);
    const qint64 title = addBook(QStringLiteral("E2"), 3);
    BookEditSession counts(*m_db, false, QString());
    ASSERT_TRUE(counts.beginEdit(title));
    // Another connection lends one of three copies while the counts are open, taking the shelf
    // from 3 to 2.
    lend(*other, QStringLiteral("R2"), QStringLiteral("E2"));
    counts.setValue(QStringLiteral("藏书总量"), 5);
    counts.setValue(QStringLiteral("馆内剩余"), 5);
    // The new counts rest on a shelf count of 3 that has changed since, so the post is refused and
    // neither count is written.
    const Outcome stale = counts.post();
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(stale.message, kChangedMeanwhile);
    const QString at = QStringLiteral(" from [书籍资料] where [ID]=%1").arg(title);
    EXPECT_EQ(count(QStringLiteral("select [馆内剩余]") + at), 2);
    EXPECT_EQ(count(QStringLiteral("select [藏书总量]") + at), 3);
    // Editing again reads the current counts; 5 in total with 4 on the shelf is accepted, and 借出次数
    // keeps the loan's 1.
    ASSERT_TRUE(counts.beginEdit(title));
    counts.setValue(QStringLiteral("藏书总量"), 5);
    counts.setValue(QStringLiteral("馆内剩余"), 4);
    ASSERT_TRUE(counts.post().ok);
    EXPECT_EQ(count(QStringLiteral("select [馆内剩余]") + at), 4);
    EXPECT_EQ(count(QStringLiteral("select [借出次数]") + at), 1);
}

TEST_P(RaceTest, AReaderEditorKeepsDepositsAndLossReportsMadeMeanwhile) {
    auto other = open();
    // Snapshot of R1 taken before the other connection's changes; both saves below pass it as the
    // old values.
    const ReaderRecord read = *loadReaderRecord(*m_db, QStringLiteral("R1"));
    DepositRequest deposit{QStringLiteral("R1"), DepositDirection::PayIn, QStringLiteral("10")};
    deposit.operatorName = QStringLiteral("admin");
    // A pay-in of 10 and a loss report, both on the other connection after the snapshot.
    ASSERT_TRUE(recordDeposit(*other, deposit).ok);
    ASSERT_TRUE(applyStatusOperation(*other, StatusOperation::Lose, QStringLiteral("R1"),
                                     QStringLiteral("x"), QStringLiteral("任意"))
                    .ok);
    ReaderRecord phone = read;
    phone.phone = QStringLiteral("123");
    // The save changes only the phone, so it writes that field and keeps the deposit and the 挂失
    // status made meanwhile.
    ASSERT_TRUE(saveReaderChanges(*m_db, read, phone).ok);
    const QString where = QStringLiteral(" from [读者资料] where [读者编号]='R1'");
    EXPECT_EQ(
        Money::fromVariant(m_db->scalar(QStringLiteral("select [押金金额]") + where)).toString(),
        QStringLiteral("10"));
    EXPECT_EQ(text(QStringLiteral("select [读者状态]") + where), QStringLiteral("挂失"));
    EXPECT_EQ(text(QStringLiteral("select [联系电话]") + where), QStringLiteral("123"));

    // The deposit typed over in the stale form is refused, not written.
    ReaderRecord overwrite = read;
    overwrite.deposit = QStringLiteral("50");
    // The deposit field differs from the snapshot and the stored 押金金额 is no longer what the
    // snapshot read, so this save is refused and the 10 stays.
    EXPECT_EQ(saveReaderChanges(*m_db, read, overwrite).message, kChangedMeanwhile);
    EXPECT_EQ(
        Money::fromVariant(m_db->scalar(QStringLiteral("select [押金金额]") + where)).toString(),
        QStringLiteral("10"));
}

TEST_P(RaceTest, DepositsAtTwoDesksAddUpExactly) {
    auto other = open();
    // Two pay-ins on two connections: 0.1, then 0.2.
    DepositRequest r{QStringLiteral("R1"), DepositDirection::PayIn, QStringLiteral("0.1")};
    ASSERT_TRUE(recordDeposit(*m_db, r).ok);
    r.amountText = QStringLiteral("0.2");
    ASSERT_TRUE(recordDeposit(*other, r).ok);
    // An exact match against 0.3 holds only if the sum was kept in decimal; binary floating point
    // makes 0.1 + 0.2 slightly more than 0.3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者资料] where [押金金额]=0.3")), 1);
    r.amountText = QStringLiteral("1.005");
    // Amounts with a third decimal are refused, for deposits and for fines alike.
    EXPECT_EQ(recordDeposit(*m_db, r).message, QStringLiteral("金额输入错误！"));
    FineRequest fine;
    fine.readerNumber = QStringLiteral("R1");
    fine.amountText = QStringLiteral("1.005");
    EXPECT_EQ(recordFine(*m_db, fine).message, QStringLiteral("罚款金额输入错误！"));

    // A third decimal that an older version stored reads as one amount everywhere.
    m_db->execute(QStringLiteral("insert into [丢失罚款] ([读者编号], [罚款金额], [罚款日期]) "
                                 "values ('R1', 1.005, ?)"),
                  {QDate(2024, 5, 10)});
    // A 1.005 written straight into the table reads back as 1.01, both as one row and in the May
    // statistics that cover its date.
    EXPECT_EQ(Money::fromVariant(m_db->scalar(QStringLiteral("select [罚款金额] from [丢失罚款]")))
                  .toFixed2(),
              QStringLiteral("1.01"));
    EXPECT_EQ(fineStatistics(*m_db, {2024, 5, 1}, {2024, 5, 31}).lossFines.toFixed2(),
              QStringLiteral("1.01"));
}

// A reader with room for one more book, served at two desks at the same moment: the count of
// the reader's loans is taken once the reader's row is held, so it sees the other desk's loan.
TEST_P(RaceTest, TwoDesksAtOnceLendingToAReaderWithRoomForOneMoreBook) {
    roomForOneMoreBook();
    const auto lendOne = [this](const QString& number) {
        return [this, number](Database& db) {
            LendingDesk d = desk(db);
            return d.identifyReader(QStringLiteral("R1")).ok &&
                   d.addItem(ItemSearch::ByNumber, number).outcome.ok && d.commit().ok;
        };
    };
    DeskSettings listAll = loadDeskSettings(*m_db, QStringLiteral("admin"));
    listAll.returnMode = 1;
    // back lists and returns R1's loan at the end of each round, so every round starts with room
    // for exactly one book.
    ReturnDesk back(*m_db, ItemKind::books(), listAll);
    for (int round = 0; round < 12; ++round) {
        // M1 and M2 race for R1's single slot: exactly one is lent.
        const auto [a, b] = race(lendOne(QStringLiteral("M1")), lendOne(QStringLiteral("M2")));
        EXPECT_NE(a, b) << "round " << round;
        EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [在馆状态]='借出'")),
                  1);
        // One successful commit per round adds one to 借阅次数: round + 1 after this round.
        EXPECT_EQ(count(QStringLiteral("select [借阅次数] from [读者资料] where [读者编号]='R1'")),
                  round + 1);
        ASSERT_TRUE(back.identifyReader(QStringLiteral("R1")).ok);
        ASSERT_TRUE(back.commit().ok);
    }
}

// The same, the other workstation's loan written under the reader's row while this desk's
// commit waits: the count is taken once the desk holds the row, so the loan counts.
TEST_P(RaceTest, ALoanWrittenWhileTheDeskWaitedForTheReaderCounts) {
    roomForOneMoreBook();
    auto holder = open();
    // held keeps R1's row and M1's row locked, holding a counted but uncommitted loan to R1.
    Transaction held(*holder);
    holder->execute(
        QStringLiteral("update [读者资料] set [借阅次数]=[借阅次数]+1 where [读者编号]='R1'"));
    holder->execute(
        QStringLiteral("update [书籍资料] set [在馆状态]='借出' where [书籍编号]='M1'"));
    holder->execute(
        QStringLiteral("insert into [书籍借阅清单] ([读者索引], [书籍索引], [借阅日期], "
                       "[应还日期]) select 'R1', [ID], ?, ? from [书籍资料] where "
                       "[书籍编号]='M1'"),
        {QDate(2024, 5, 10), QDate(2024, 6, 9)});
    std::atomic<bool> committing{false};
    Outcome late;
    // desk2 identifies R1 while the held loan is uncommitted, so its add of M2 is accepted; its
    // commit then has to wait for R1's row.
    std::thread desk2([&] {
        auto db = open();
        LendingDesk d = desk(*db);
        if (!d.identifyReader(QStringLiteral("R1")).ok ||
            !d.addItem(ItemSearch::ByNumber, QStringLiteral("M2")).outcome.ok)
            return;
        committing = true;
        late = d.commit();
    });
    // Waits until desk2 is committing, then gives it 300 ms to block on the row before the held
    // loan is committed.
    while (!committing)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.commit();
    desk2.join();
    // Once released, desk2 counts the now committed loan and is refused at the limit of one.
    expectRefusedAtTheLimit(late);
}

// Two desks lending and taking back copies of the same titles, listed in opposite orders:
// every desk takes the rows in one order, so neither waits for the other for ever (which the
// server would end with an error), and the shelf counts come out right.
TEST_P(RaceTest, DesksListingTheSameTitlesInOppositeOrdersNeverDeadlock) {
    setOneToOne(false);
    const QStringList titles{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")};
    // Three titles with 50 copies each, one row per title.
    for (const QString& t : titles)
        addBook(t, 50);
    QStringList reversed = titles;
    std::reverse(reversed.begin(), reversed.end());
    // Each desk adds two copies of every title: R1 in the order T1 to T3, R2 in reverse.
    const auto lendAll = [this](const QString& reader, const QStringList& numbers) {
        return [this, reader, numbers](Database& db) {
            LendingDesk d = desk(db);
            if (!d.identifyReader(reader).ok)
                return false;
            for (const QString& n : numbers)
                for (int copy = 0; copy < 2; ++copy)
                    if (!d.addItem(ItemSearch::ByNumber, n).outcome.ok)
                        return false;
            return d.commit().ok;
        };
    };
    // A return desk in mode 1 lists everything the reader has and returns it all in one commit.
    const auto returnAll = [](const QString& reader) {
        return [reader](Database& db) {
            DeskSettings settings = loadDeskSettings(db, QStringLiteral("admin"));
            settings.returnMode = 1;
            ReturnDesk d(db, ItemKind::books(), settings);
            return d.identifyReader(reader).ok && d.commit().ok;
        };
    };
    for (int round = 0; round < 12; ++round) {
        const auto [a, b] =
            race(lendAll(QStringLiteral("R1"), titles), lendAll(QStringLiteral("R2"), reversed));
        EXPECT_TRUE(a && b) << "round " << round;
        // After both lend, each title stands at 50 − 2 − 2 = 46.
        EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [馆内剩余]=46")), 3);
        const auto [c, d] = race(returnAll(QStringLiteral("R1")), returnAll(QStringLiteral("R2")));
        EXPECT_TRUE(c && d) << "round " << round;
    }
    // Everything is back: shelves at 50. 12 rounds × 2 readers × 3 titles × 2 copies = 144 = 12 *
    // 12 lends, and as many return rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [馆内剩余]=50")), 3);
    EXPECT_EQ(count(QStringLiteral("select sum([借出次数]) from [书籍资料]")), 12 * 12);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍归还清单]")), 12 * 12);
}

// Runs every RaceTest case once for each engine engines() lists, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, RaceTest, ::testing::ValuesIn(engines()), engineName);

// Readers' own requests (the web catalogue's) against each other and against the desks.
class ReaderRequestRaceTest : public RaceTest {
protected:
    // Adds a [读者网上密码] row for R1 and R2 on top of RaceTest's data.
    void SetUp() override {
        RaceTest::SetUp();
        for (const char* r : {"R1", "R2"}) // signed-in readers have an account row
            m_db->execute(QStringLiteral("insert into [读者网上密码] ([读者编号], [密码]) "
                                         "values (?, 'x')"),
                          {QString::fromLatin1(r)});
    }
    // Settings loaded with an empty operator name, for requests that come from readers.
    static DeskSettings settingsOf(Database& db) { return loadDeskSettings(db, {}); }
};

TEST_P(ReaderRequestRaceTest, TwoReadersReservingTheLastCopy) {
    constexpr int rounds = 12;
    for (int i = 0; i < rounds; ++i) {
        // A fresh single copy each round, so every round starts from one 在馆 copy with no
        // reservation.
        const qint64 id = addBook(QStringLiteral("L%1").arg(i));
        auto reserveFor = [id](const QString& reader) {
            return [id, reader](Database& db) {
                return reserveCopy(db, ItemKind::books(), settingsOf(db), reader, id).ok;
            };
        };
        const auto [a, b] =
            race(reserveFor(QStringLiteral("R1")), reserveFor(QStringLiteral("R2")));
        // Exactly one reader's reservation goes through, leaving one reservation row.
        EXPECT_NE(a, b) << "round " << i;
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from [读者预定] where [书籍索引]=%1").arg(id)),
            1);
    }
    // Every round's copy ends as 已被预定.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [在馆状态]='已被预定'")),
              rounds);
}

TEST_P(ReaderRequestRaceTest, AReservationAgainstADeskLendingTheSameCopy) {
    constexpr int rounds = 12;
    int reserved = 0;
    for (int i = 0; i < rounds; ++i) {
        const QString number = QStringLiteral("D%1").arg(i);
        const qint64 id = addBook(number);
        // R1 reserves on the web while R2's desk lends the same copy; exactly one may win.
        const auto [web, desk] = race(
            [id](Database& db) {
                return reserveCopy(db, ItemKind::books(), settingsOf(db), QStringLiteral("R1"), id)
                    .ok;
            },
            [this, number](Database& db) {
                LendingDesk d = this->desk(db);
                return d.identifyReader(QStringLiteral("R2")).ok &&
                       d.addItem(ItemSearch::ByNumber, number).outcome.ok && d.commit().ok;
            });
        EXPECT_NE(web, desk) << "round " << i;
        const QString state =
            text(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=%1").arg(id));
        const int reservations =
            count(QStringLiteral("select count(*) from [读者预定] where [书籍索引]=%1").arg(id));
        const int loans = count(
            QStringLiteral("select count(*) from [书籍借阅清单] where [书籍索引]=%1").arg(id));
        // The winner decides the copy's state: a reservation leaves it 已被预定 with no loan, and a
        // loan leaves it 借出 with no reservation.
        if (web) {
            ++reserved;
            EXPECT_EQ(state, QStringLiteral("已被预定"));
            EXPECT_EQ(reservations, 1);
            EXPECT_EQ(loans, 0);
        } else {
            EXPECT_EQ(state, QStringLiteral("借出"));
            EXPECT_EQ(reservations, 0);
            EXPECT_EQ(loans, 1);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), reserved);
}

TEST_P(ReaderRequestRaceTest, AnOnlineRenewalAgainstAReturnAtTheDesk) {
    constexpr int rounds = 12;
    for (int i = 0; i < rounds; ++i) {
        const QString number = QStringLiteral("N%1").arg(i);
        addBook(number);
        lend(*m_db, QStringLiteral("R1"), number);
        // The loan just written has the highest 序号.
        const qint64 loan =
            m_db->scalar(QStringLiteral("select max([序号]) from [书籍借阅清单]")).toLongLong();
        // R1's web renewal of that loan races a desk return of all R1's loans.
        const auto [renewed, returned] = race(
            [loan](Database& db) {
                return renewLoan(db, ItemKind::books(), settingsOf(db), QStringLiteral("R1"), loan)
                    .ok;
            },
            [](Database& db) {
                ReturnDesk d(db, ItemKind::books(), settingsOf(db));
                return d.identifyReader(QStringLiteral("R1")).ok && d.commit().ok;
            });
        // The desk always takes the book back, once; a renewal that came too late says so
        // and changes nothing.
        EXPECT_TRUE(returned) << "round " << i;
        EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from [书籍归还清单] where [书籍索引]=(select "
                                 "[ID] from [书籍资料] where [书籍编号]='%1')")
                      .arg(number)),
            1);
        (void)renewed;
    }
}

CANGSHU_ENGINES(ReaderRequestRaceTest);
