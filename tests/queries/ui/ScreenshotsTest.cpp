/*
 * Renders the loan history, fine entry, fines list and fine statistics windows over an in-memory
 * demo library. Each picture is saved as a PNG into the folder named by CANGSHU_SCREENSHOT_DIR,
 * and the test is skipped when that variable is unset. The database clock is pinned to a fixed
 * date, so the demo rows and the fines carry the same dates on every run. Two fines are recorded
 * against the first two readers, in number order, before any window opens, so the fines windows
 * have rows to show.
 */
#include "circulation/Fines.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "queries/ui/FineStatisticsWindow.h"
#include "queries/ui/FineWindow.h"
#include "queries/ui/FinesListWindow.h"
#include "queries/ui/HistoryWindow.h"
#include "support/TestDatabase.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace cangshu;

// Pictures of the history and fines windows on the demo library for docs/:
// CANGSHU_SCREENSHOT_DIR=docs queries_ui_tests --gtest_filter=QueryScreenshots.*
TEST(QueryScreenshots, HistoryAndFines) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const QDate today(2024, 5, 20);
    auto db = Database::openMemory();
    db->clock().setToday(today);
    createSchema(*db);
    ASSERT_TRUE(addDemoLibrary(*db, today));
    const auto readers =
        db->rows(QStringLiteral("select [读者编号] from [读者资料] order by [读者编号]"));
    // The fines below index readers[0] and readers[1], so at least two readers are needed.
    ASSERT_GE(readers.size(), 2);
    recordFine(*db, {readers[0].value(0).toString(), QStringLiteral("35"),
                     QStringLiteral("平凡的世界"), today.addDays(-3), QStringLiteral("丢失")});
    recordFine(*db, {readers[1].value(0).toString(), QStringLiteral("12.5"), QStringLiteral("围城"),
                     today.addDays(-1), QStringLiteral("封面破损")});

    auto grab = [&](QWidget& w, const QString& name) {
        // The short wait lets queued layout and paint events run, so the grab shows the laid-out
        // window.
        QTest::qWait(80);
        EXPECT_TRUE(w.grab().save(dir + u'/' + name));
    };

    HistoryWindow loans(*db, Home(), HistoryList::loansOf(ItemKind::books()));
    loans.resize(1280, 640);
    loans.show();
    loans.showAll();
    grab(loans, QStringLiteral("book-loan-history.png"));

    FineWindow fine(*db);
    fine.show();
    // The fine window is filled as a user would fill it: the lookup runs on the typed reader
    // number, then a title and an amount are typed for the picture.
    fine.readerNumberBox()->setText(readers[0].value(0).toString());
    fine.lookup();
    fine.itemTitleBox()->setText(QStringLiteral("平凡的世界"));
    fine.amountBox()->setText(QStringLiteral("35"));
    grab(fine, QStringLiteral("fine-window.png"));

    FinesListWindow list(*db, Home());
    list.resize(1200, 520);
    list.show();
    grab(list, QStringLiteral("fines-list.png"));

    FineStatisticsWindow statistics(*db, Home());
    statistics.resize(1100, 660);
    statistics.show();
    // A range from 60 days back to today covers both fines, which are dated 3 days and 1 day back.
    statistics.fromBox()->setDate(today.addDays(-60));
    statistics.toBox()->setDate(today);
    statistics.compute();
    grab(statistics, QStringLiteral("fine-statistics.png"));
}
