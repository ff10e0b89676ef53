/*
 * Saves pictures of the book ranking, grouping and class statistics windows, built over the demo
 * library dated 2024-05-20, into the CANGSHU_SCREENSHOT_DIR folder. The test is skipped when that
 * variable is unset. Each window is sized, shown and filled before the grab.
 */
#include "queries/ui/ClassStatisticsWindow.h"
#include "queries/ui/GroupingWindow.h"
#include "queries/ui/RankingWindow.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace cangshu;

// Pictures of the statistics windows on the demo library for docs/:
// CANGSHU_SCREENSHOT_DIR=docs/statistics queries_ui_tests --gtest_filter=StatisticsScreenshots.*
TEST(StatisticsScreenshots, RankingGroupingAndClasses) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const auto db = test::openDemoLibrary(QDate(2024, 5, 20));
    auto grab = [&](QWidget& w, const QString& name) {
        // The wait lets pending layout and paint events run before the grab.
        QTest::qWait(80);
        EXPECT_TRUE(w.grab().save(dir + u'/' + name));
    };

    RankingWindow ranking(*db, Home(), rankingView(ItemKind::books()));
    ranking.resize(1200, 560);
    ranking.show();
    ranking.compute();
    grab(ranking, QStringLiteral("book-ranking.png"));

    GroupingWindow grouping(*db, Home(), groupingView(ItemKind::books()));
    grouping.resize(1200, 560);
    grouping.show();
    // The grouping is chosen by its menu text, so the picture shows the publisher grouping.
    grouping.chooseCaption(QStringLiteral("按出版社名统计"));
    grab(grouping, QStringLiteral("book-grouping.png"));

    ClassStatisticsWindow classes(*db, Home(), ItemKind::books());
    // Settings are applied before compute, in the same order as in the window tests.
    classes.setSettings(true, {});
    classes.resize(900, 560);
    classes.show();
    classes.compute();
    grab(classes, QStringLiteral("book-classes.png"));
}
