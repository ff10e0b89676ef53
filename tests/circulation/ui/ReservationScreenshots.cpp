/*
 * Saves two pictures, one of the reservations window and one of the book overdue list, into the
 * folder named by CANGSHU_SCREENSHOT_DIR, and skips when that variable is unset. The demo library,
 * opened as of a fixed day, first gets extra reservations and return requests through plain SQL.
 * Each window is then sized, shown and saved by one shared lambda.
 */
#include "support/Screenshots.h"
#include "support/TestDatabase.h"

#include "circulation/ui/OverdueWindow.h"
#include "circulation/ui/ReservationsWindow.h"

#include <QDir>
#include <QTest>

using namespace cangshu;

// Pictures of the reservations window and the overdue list for docs/circulation:
// CANGSHU_SCREENSHOT_DIR=docs/circulation circulation_ui_tests --gtest_filter=Screenshots.*
TEST(Screenshots, ReservationsAndOverdue) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    // A fixed day keeps the reservation and request dates in the pictures the same from run to
    // run.
    const QDate today(2024, 5, 10);
    auto db = test::openDemoLibrary(today);
    // A few more reservations and return requests, as the web application leaves them.
    db->execute(
        QStringLiteral(
            "insert into [读者预定] "
            "([书籍索引],[读者编号],[读者姓名],[联系电话],[书籍名称],[当前本数],"
            "[中图分类],[预定日期],[终止日期]) select "
            "b.[ID],r.[读者编号],r.[读者姓名],r.[联系电话],"
            "b.[书籍名称],b.[书籍编号],b.[中图分类],?,? from [书籍资料] b,[读者资料] r where "
            "b.[在馆状态]='在馆' and r.[读者编号] in ('00000004','00000005') and b.[ID]%7=1"),
        {today.addDays(-2), today.addDays(5)});
    // One return request for each row of the book borrowing list, filed the day before, with the
    // reader and book details joined in.
    db->execute(
        QStringLiteral(
            "insert into [申请归还] "
            "([读者编号],[读者姓名],[单位部门],[联系电话],[书籍名称],[中图分类],"
            "[书籍编号],[书籍索引],[申请日期]) select r.[读者编号],r.[读者姓名],r.[单位部门],"
            "r.[联系电话],b.[书籍名称],b.[中图分类],b.[书籍编号],b.[ID],? from [书籍借阅清单] l,"
            "[书籍资料] b,[读者资料] r where b.[ID]=l.[书籍索引] and r.[读者编号]=l.[读者索引]"),
        {today.addDays(-1)});
    auto grab = [&](QWidget& w, const QString& name) {
        w.resize(1200, 620);
        w.show();
        // The short wait lets the event loop lay out and paint the window before it is grabbed.
        QTest::qWait(50);
        EXPECT_TRUE(w.grab().save(dir + u'/' + name));
    };
    ReservationsWindow reservations(*db, Home());
    grab(reservations, QStringLiteral("reservations-window.png"));
    OverdueWindow overdue(*db, Home(), ItemKind::books());
    grab(overdue, QStringLiteral("book-overdue-window.png"));
}
