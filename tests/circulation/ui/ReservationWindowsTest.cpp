/*
 * Tests the reservations window and the overdue list against an in-memory database that has the
 * schema, seed data and a clock fixed at kToday. Library builds that database and has helpers to
 * add a book with a given status, add a reservation that started a week earlier, and read a book's
 * status back. rows counts the rows of a list window's grid. The tests show the windows, answer
 * their message boxes through ModalAnswers, and check row counts and book statuses after each
 * step.
 */
#include "support/TestDatabase.h"

#include "ModalAnswers.h"
#include "circulation/ui/OverdueWindow.h"
#include "circulation/ui/ReservationsWindow.h"
#include "core/Schema.h"
#include "core/Seed.h"

#include <QTest>

using namespace cangshu;
using namespace cangshu::test;

namespace {

const QDate kToday(2024, 5, 10);

struct Library {
    Library() {
        createSchema(*db);
        seedNewDatabase(*db);
        // The clock is set after seeding, so every date check the windows make uses kToday.
        db->clock().setToday(kToday);
    }
    // Returns the new row's ID, which the reservation and status helpers then take as the book
    // key.
    qint64 book(const QString& number, const QString& status) {
        return db->insert(QStringLiteral("insert into [书籍资料] ([书籍编号], [书籍名称], "
                                         "[在馆状态], [书籍价格]) values (?, 't', ?, 20.5)"),
                          {number, status}, QStringLiteral("ID"));
    }
    void reserve(qint64 book, const QString& reader, const QDate& ends) {
        db->execute(QStringLiteral("insert into [读者预定] ([书籍索引], [读者编号], [预定日期], "
                                   "[终止日期]) values (?, ?, ?, ?)"),
                    {book, reader, kToday.addDays(-7), ends});
    }
    QString status(qint64 book) {
        return db->scalar(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {book})
            .toString();
    }
    // Member initialisers run before the constructor body, so the schema and seed go into this
    // very database.
    std::unique_ptr<Database> db = Database::openMemory();
};

int rows(ListWindow* list) {
    return list->grid()->model()->rowCount();
}

} // namespace

// Showing expires what ended yesterday (a lent copy stays lent); the deletions ask first and
// act on the current row only.
TEST(ReservationWindowsTest, ShowingExpiresAndDeletionsAskFirst) {
    Library lib;
    const qint64 old = lib.book(QStringLiteral("B1"), QStringLiteral("已被预定"));
    const qint64 current = lib.book(QStringLiteral("B2"), QStringLiteral("已被预定"));
    const qint64 lent = lib.book(QStringLiteral("B3"), QStringLiteral("借出"));
    // old ended yesterday and current ends today, so only old expires on showing. lent also ended
    // yesterday, but its book is out on loan.
    lib.reserve(old, QStringLiteral("R1"), kToday.addDays(-1));
    lib.reserve(current, QStringLiteral("R2"), kToday);
    lib.reserve(lent, QStringLiteral("R3"), kToday.addDays(-1));
    for (int i = 0; i < 2; ++i)
        lib.db->execute(QStringLiteral("insert into [申请归还] ([读者编号], [申请日期]) values "
                                       "('R1', ?)"),
                        {kToday});

    ReservationsWindow w(*lib.db, Home());
    w.show();
    // Only the reservation ending today survives the expiry done by show().
    ASSERT_EQ(rows(w.reservations()), 1);
    EXPECT_EQ(rows(w.returnRequests()), 2);
    EXPECT_EQ(lib.status(old), QStringLiteral("在馆"));
    EXPECT_EQ(lib.status(lent), QStringLiteral("借出"));

    {
        // No current row: nothing is asked.
        ModalAnswers none;
        // With no current row, the call returns false before any box appears, so ModalAnswers sees
        // nothing unexpected.
        EXPECT_FALSE(w.deleteCurrentReservation());
        QTest::qWait(30);
        EXPECT_EQ(none.unexpected, 0);
    }
    w.reservations()->grid()->view()->setCurrentIndex(
        w.reservations()->grid()->model()->index(0, 0));
    {
        ModalAnswers answers;
        // Answers are queued in order: Yes to the confirmation, then Ok to the success message.
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(w.deleteCurrentReservation());
        EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("是否删除当前预定记录？"),
                                              QStringLiteral("删除成功！")}));
    }
    EXPECT_EQ(rows(w.reservations()), 0);
    // Deleting the reservation puts its book back to the on-shelf status.
    EXPECT_EQ(lib.status(current), QStringLiteral("在馆"));

    {
        ModalAnswers answers;
        // Answering No leaves both return requests in place and makes the call return false.
        answers.button(QMessageBox::No);
        EXPECT_FALSE(w.deleteAllRequests());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否确定删除全部申请记录？")});
    }
    EXPECT_EQ(rows(w.returnRequests()), 2);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        EXPECT_TRUE(w.deleteAllRequests());
    }
    EXPECT_EQ(rows(w.returnRequests()), 0);

    // Esc in either half closes the whole window.
    QTest::keyClick(w.returnRequests()->grid()->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The overdue list relists at every showing, as of that day.
TEST(ReservationWindowsTest, OverdueListRelistsAtEveryShowing) {
    Library lib;
    lib.db->execute(QStringLiteral("insert into [读者资料] ([读者编号], [读者姓名]) values "
                                   "('R1', 'x')"));
    const qint64 a = lib.book(QStringLiteral("B1"), QStringLiteral("借出"));
    const qint64 b = lib.book(QStringLiteral("B2"), QStringLiteral("借出"));
    // Book a falls due yesterday and book b today, so on kToday only a is overdue.
    for (const auto& [book, due] : {std::pair{a, kToday.addDays(-1)}, std::pair{b, kToday}})
        lib.db->execute(QStringLiteral("insert into [书籍借阅清单] ([读者索引], [书籍索引], "
                                       "[借阅日期], [应还日期]) values ('R1', ?, ?, ?)"),
                        {book, kToday.addDays(-30), due});
    OverdueWindow w(*lib.db, Home(), ItemKind::books());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("书籍未还超期查询"));
    w.show();
    EXPECT_EQ(rows(&w), 1);
    EXPECT_EQ(w.grid()->model()->headerData(5, Qt::Horizontal).toString(),
              QStringLiteral("卷册号"));
    w.hide();
    // After moving the clock one day on, b is past due as well, and showing the window again
    // relists with both.
    lib.db->clock().setToday(kToday.addDays(1));
    w.show();
    EXPECT_EQ(rows(&w), 2);
}
