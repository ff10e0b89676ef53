/*
 * Saves pictures of the stocktake windows over the demo library when an output folder is set in
 * the environment, and is skipped otherwise. It opens a stocktake of one shelf and sorts the demo
 * books into shelved, lent and elsewhere by reading the catalogue itself. It then drives the scan
 * window with a mix of these numbers. Finally it grabs the scan window, the missing and summary
 * lists, and the list of stocktakes.
 */
#include "support/TestDatabase.h"

#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "stocktake/ui/StocktakeListWindow.h"
#include "stocktake/ui/StocktakeResultWindow.h"
#include "stocktake/ui/StocktakeScanWindow.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace cangshu;
using namespace Qt::StringLiterals;

// Pictures of the stocktake windows for docs/: CANGSHU_SCREENSHOT_DIR=docs/stocktake
// stocktake_ui_tests --gtest_filter=Screenshots.*
TEST(Screenshots, StocktakeWindows) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const QDate today(2024, 5, 10);
    // The database is in memory with a fixed today, so dates shown in the pictures stay the same
    // from run to run.
    auto db = Database::openMemory();
    db->clock().setToday(today);
    createSchema(*db);
    ASSERT_TRUE(addDemoLibrary(*db, today));
    const Home home(test::temporaryFolder());
    // Shows the widget and waits 50 ms so it is painted before the grab; a failed save fails the
    // test.
    const auto grab = [&](QWidget& w, const QString& name) {
        w.show();
        QTest::qWait(50);
        EXPECT_TRUE(w.grab().save(dir + u'/' + name));
    };

    // The ground floor's stacks: the books of class I.
    const OpenedStocktake opened = openStocktake(
        *db, u"2024年一楼书库清点"_s, {{&ItemKind::books()}, {}, {u"一楼书库"_s}, {}}, u"admin"_s);
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    StocktakeInfo s = *loadStocktake(*db, opened.id);
    QStringList shelved, lent, elsewhere;
    // Sorts every demo book by its shelf and by whether any loan row names it, so the scans below
    // pick each sort without fixed numbers.
    for (const QSqlRecord& r : db->rows(
             u"select b.[书籍编号], b.[存放位置], (select count(*) from [书籍借阅清单] l where "
             "l.[书籍索引]=b.[ID]) from [书籍资料] b order by b.[书籍编号]"_s)) {
        const QString number = r.value(0).toString();
        if (r.value(1).toString() != u"一楼书库"_s)
            elsewhere << number;
        else if (r.value(2).toInt() > 0)
            lent << number;
        else
            shelved << number;
    }
    // The scans below index up to shelved[4] and take the first lent and the first elsewhere book.
    ASSERT_GE(shelved.size(), 6);
    ASSERT_FALSE(lent.isEmpty());
    ASSERT_FALSE(elsewhere.isEmpty());
    {
        StocktakeScanWindow w(*db, home, s, u"前台一号机"_s, u"admin"_s);
        w.resize(1000, 620);
        w.show();
        // shelved[1] comes twice so that a repeat shows in the list.
        const QStringList scans{shelved[0],      shelved[1], lent[0],    shelved[2], elsewhere[0],
                                u"9787000000"_s, shelved[1], shelved[3], shelved[4]};
        for (const QString& n : scans) {
            w.numberField()->setText(n);
            w.scanEntered();
        }
        grab(w, u"scan-window.png"_s);
    }
    // Reloaded so the result windows see the counts that the scans wrote.
    s = *loadStocktake(*db, s.id);
    {
        StocktakeResultWindow w(*db, home, s, stocktakeList(s, StocktakeListKind::Missing),
                                u"admin"_s);
        w.resize(1100, 560);
        grab(w, u"missing-list.png"_s);
    }
    {
        StocktakeResultWindow w(*db, home, s, stocktakeList(s, StocktakeListKind::Summary),
                                u"admin"_s);
        w.resize(1000, 480);
        grab(w, u"summary.png"_s);
    }
    {
        StocktakeListWindow w(*db, home);
        w.resize(1100, 480);
        grab(w, u"stocktake-list.png"_s);
    }
}
