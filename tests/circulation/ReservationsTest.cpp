/*
 * Tests the staff-side cleanup of reservations and return requests, and the overdue listings, on
 * each engine, plus a two-connection race. The fixture inserts reservation rows directly, dated a
 * week back, so the release functions are tested apart from the reserving path. Releasing removes
 * a reservation by key and puts the book back on the shelf only when the book is reserved and no
 * other reservation still holds it. Bulk release and expiry follow the same rule. The race test
 * checks that the rule holds when two connections release the last two reservations of one book at
 * once.
 */
#include "circulation/Reservations.h"
#include "circulation/OverdueList.h"
#include "core/ReservationRelease.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "readers/LibraryFixture.h"
#include "support/LockWait.h"

#include <atomic>
#include <thread>

using namespace cangshu;
using namespace cangshu::test;

class ReservationsTest : public LibraryTest {
protected:
    // Writes the row straight into the table with a start date a week ago and returns the
    // generated ID. It changes no book status, so each test sets the status itself through
    // addBook.
    qint64 reserve(qint64 book, const QString& reader, const QDate& ends) {
        return db().insert(QStringLiteral("insert into [读者预定] ([书籍索引], [读者编号], "
                                          "[预定日期], [终止日期]) values (?, ?, ?, ?)"),
                           {book, reader, today().addDays(-7), ends}, QStringLiteral("ID"));
    }
    QString status(qint64 book) {
        return value(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {book})
            .toString();
    }
    int reservations() { return count(QStringLiteral("select count(*) from [读者预定]")); }
};

// Removing one reservation by its key frees the book only when nothing else holds it.
TEST_P(ReservationsTest, OneReservationGoesByItsKey) {
    const QString reserved = QStringLiteral("已被预定");
    const qint64 shared = addBook(QStringLiteral("B1"), reserved);
    const qint64 lent = addBook(QStringLiteral("B2"), QStringLiteral("借出"));
    const qint64 first = reserve(shared, QStringLiteral("R1"), today().addDays(3));
    const qint64 second = reserve(shared, QStringLiteral("R2"), today().addDays(5));
    // Releasing this reservation on a lent copy must leave the copy's status alone.
    const qint64 onLent = reserve(lent, QStringLiteral("R1"), today().addDays(3));
    // A duplicate of the first row in all but its key: only the keyed row goes.
    reserve(shared, QStringLiteral("R1"), today().addDays(3));

    EXPECT_TRUE(releaseReservation(db(), first));
    EXPECT_EQ(status(shared), reserved); // R2 and the duplicate still hold it
    EXPECT_EQ(reservations(), 3);
    EXPECT_FALSE(releaseReservation(db(), first)); // gone already

    EXPECT_TRUE(releaseReservation(db(), onLent));
    EXPECT_EQ(status(lent), QStringLiteral("借出"));

    EXPECT_TRUE(releaseReservation(db(), second));
    EXPECT_EQ(status(shared), reserved);
    // Only the duplicate is left, so the bulk release removes one row, and with no holder left the
    // book returns to the shelf.
    EXPECT_EQ(releaseAllReservations(db()), 1);
    EXPECT_EQ(status(shared), QStringLiteral("在馆"));
    EXPECT_EQ(reservations(), 0);
}

// "删除全部预定(&D)" puts back reserved copies only.
TEST_P(ReservationsTest, DeletingAllLeavesLentCopiesLent) {
    const qint64 reserved = addBook(QStringLiteral("B1"), QStringLiteral("已被预定"));
    const qint64 lent = addBook(QStringLiteral("B2"), QStringLiteral("借出"));
    reserve(reserved, QStringLiteral("R1"), today());
    reserve(lent, QStringLiteral("R2"), today().addDays(-1));
    // Both rows go, whether they ended today or yesterday, and only the reserved copy's status
    // changes.
    EXPECT_EQ(releaseAllReservations(db()), 2);
    EXPECT_EQ(status(reserved), QStringLiteral("在馆"));
    EXPECT_EQ(status(lent), QStringLiteral("借出"));
}

// A reservation ending yesterday goes, one ending today stays, with the full schema (the
// start-up's own case runs on the bare columns).
TEST_P(ReservationsTest, ExpiryKeepsTodaysReservation) {
    const qint64 old = addBook(QStringLiteral("B1"), QStringLiteral("已被预定"));
    const qint64 current = addBook(QStringLiteral("B2"), QStringLiteral("已被预定"));
    reserve(old, QStringLiteral("R1"), today().addDays(-1));
    reserve(current, QStringLiteral("R2"), today());
    // Only the reservation that ended yesterday is expired; an end date equal to today still
    // counts as current.
    EXPECT_EQ(expireReservations(db()), 1);
    EXPECT_EQ(status(old), QStringLiteral("在馆"));
    EXPECT_EQ(status(current), QStringLiteral("已被预定"));
}

TEST_P(ReservationsTest, DeletingReturnRequestsLeavesLoansAlone) {
    addReader(QStringLiteral("R1"));
    const qint64 book = addBook(QStringLiteral("B1"), QStringLiteral("借出"));
    addLoan(QStringLiteral("R1"), book, today().addDays(-10), today().addDays(20));
    // Each call adds an identical request for the same loan and returns its generated key.
    const auto request = [&] {
        return db().insert(QStringLiteral("insert into [申请归还] ([读者编号], [书籍编号], "
                                          "[书籍索引], [申请日期]) values ('R1', 'B1', ?, ?)"),
                           {book, today()}, QStringLiteral("序号"));
    };
    const qint64 first = request();
    request();
    // Deleting by key removes one request; a second delete of the same key finds nothing.
    EXPECT_TRUE(deleteReturnRequest(db(), first));
    EXPECT_FALSE(deleteReturnRequest(db(), first));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [申请归还]")), 1);
    // The bulk delete reports the one remaining request, and the loan row and its lent status are
    // untouched.
    EXPECT_EQ(deleteAllReturnRequests(db()), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 1);
    EXPECT_EQ(status(book), QStringLiteral("借出"));
}

// Due yesterday is overdue, due today is not; for books and periodicals alike.
TEST_P(ReservationsTest, OverdueListsLoansDueBeforeToday) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R0"));
    const qint64 b1 = addBook(QStringLiteral("B1"), QStringLiteral("借出"));
    const qint64 b2 = addBook(QStringLiteral("B2"), QStringLiteral("借出"));
    const qint64 b3 = addBook(QStringLiteral("B3"), QStringLiteral("借出"));
    addLoan(QStringLiteral("R1"), b1, today().addDays(-40), today().addDays(-1));
    addLoan(QStringLiteral("R1"), b2, today().addDays(-30), today());
    // B1 was due yesterday and B2 is due today; B3 belongs to R0 and is long overdue.
    addLoan(QStringLiteral("R0"), b3, today().addDays(-50), today().addDays(-20));
    // Periodicals get the same yesterday-and-today pair, both lent to R1.
    for (const auto& [number, due] :
         {std::pair{"P1", today().addDays(-1)}, std::pair{"P2", today()}}) {
        const qint64 id =
            db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号], "
                                       "[期刊名称], [期刊价格]) values (?, 't', 12.5)"),
                        {QString::fromLatin1(number)}, QStringLiteral("ID"));
        db().execute(QStringLiteral("insert into [期刊借阅清单] ([读者索引], [期刊索引], "
                                    "[借阅日期], [应还日期]) values ('R1', ?, ?, ?)"),
                     {id, today().addDays(-20), due});
    }

    const struct {
        const ItemKind& kind;
        QStringList numbers; // in reader order
    } cases[] = {{ItemKind::books(), {QStringLiteral("B3"), QStringLiteral("B1")}},
                 {ItemKind::periodicals(), {QStringLiteral("P1")}}};
    for (const auto& c : cases) {
        // The list builds SQL and parameters for the kind; the test runs them and reads the kind's
        // number column from each row.
        const OverdueList list = OverdueList::of(c.kind);
        const ListQuery overdue = list.query(db());
        QSqlQuery q = db().run(overdue.sql(), overdue.params());
        QStringList numbers;
        while (q.next())
            numbers << q.value(list.kind->numberColumn).toString();
        EXPECT_EQ(numbers, c.numbers) << list.title.toStdString();
    }
}

CANGSHU_ENGINES(ReservationsTest);

// Two workstations remove the two reservations of one book at once: the book must end on
// the shelf, not reserved by nobody.
class ReservationRaceTest : public ::testing::TestWithParam<Engine> {};

TEST_P(ReservationRaceTest, TheLastOfTwoConcurrentRemovalsFreesTheBook) {
    QString file;
    // SQLite needs a shared file for two connections; the PostgreSQL branch opens an empty
    // database through the fixture and leaves file empty.
    if (GetParam() == Engine::SQLite)
        file = temporaryFolder() + QStringLiteral("/reservations.cab");
    else
        openEmpty(Engine::PostgreSQL);
    // Workstation a creates and seeds the schema that both connections then use.
    auto a = openWorkstation(GetParam(), file);
    createSchema(*a);
    seedNewDatabase(*a);
    const QDate today(2024, 5, 10);
    a->clock().setToday(today);
    // The book starts reserved, and two readers each hold one reservation on it.
    const qint64 book = a->insert(QStringLiteral("insert into [书籍资料] ([书籍编号], "
                                                 "[在馆状态]) values ('B1', '已被预定')"),
                                  {}, QStringLiteral("ID"));
    QList<qint64> keys;
    for (const char* r : {"R1", "R2"})
        keys << a->insert(QStringLiteral("insert into [读者预定] ([书籍索引], [读者编号], "
                                         "[终止日期]) values (?, ?, ?)"),
                          {book, QString::fromLatin1(r), today.addDays(3)}, QStringLiteral("ID"));

    std::thread other;
    LockWaitWatch watch;
    // b sets this after its release returns; it is passed to the watch together with a.
    std::atomic<bool> ended{false};
    {
        Transaction tx(*a);
        // Inside a's open transaction, R2's row is still present, so the book stays reserved for
        // now.
        ASSERT_TRUE(releaseReservation(*a, keys[0]));
        // b starts while a's removal is not yet committed; it waits for a's lock.
        other = std::thread([&] {
            // b opens its own connection on the same file with the same date, and is watched so
            // the test can tell when it blocks.
            auto c = openWorkstation(GetParam(), file);
            c->clock().setToday(today);
            watch.watch(*c);
            EXPECT_TRUE(releaseReservation(*c, keys[1]));
            ended = true;
        });
        // Committing only after b is seen waiting forces the interleaving; b then finds no
        // reservation left and must put the book back on the shelf.
        EXPECT_TRUE(watch.waitUntilWaiting(*a, ended)) << "b did not wait for a's lock";
        tx.commit();
    }
    // Joined before the checks so that b's release has finished.
    other.join();
    EXPECT_EQ(a->scalar(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {book})
                  .toString(),
              QStringLiteral("在馆"));
    EXPECT_EQ(a->scalar(QStringLiteral("select count(*) from [读者预定]")).toInt(), 0);
}

// Runs the race once per engine.
CANGSHU_ENGINES(ReservationRaceTest);
