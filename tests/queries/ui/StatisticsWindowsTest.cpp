/*
 * Tests the ranking, grouping, class statistics and book summary windows against rows built by the
 * library fixture, for every database engine. Each test fills the book table, builds the window,
 * computes or chooses a grouping, then reads the grid model, the chart's bar categories and sets,
 * or the result boxes. barLabels extracts the category labels. NoMessageBox polls for modal
 * message boxes, so any input the window should accept quietly fails the test if it raises one.
 * The ranking test also prints its chart through the shipped template to a PDF.
 */
#include "LibraryFixture.h"
#include "queries/ui/BookSummaryWindow.h"
#include "queries/ui/ClassStatisticsWindow.h"
#include "queries/ui/GroupingWindow.h"
#include "queries/ui/RankingWindow.h"
#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the categories of the first horizontal bar-category axis, or an empty list when there is
// none.
QStringList barLabels(QChart* chart) {
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis)) {
            QStringList out;
            // s is taken by value, so removing U+200B changes only the copy, and the labels
            // compare as plain text.
            for (QString s : c->categories())
                out << s.remove(QChar(0x200B));
            return out;
        }
    return {};
}

// Fails the test when a message box shows up, and closes it.
struct NoMessageBox {
    NoMessageBox() {
        // Every 10 ms the slot checks the active modal widget; it fires only while the event loop
        // runs, for instance inside a dialog's own loop.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = true;
                box->close();
            }
        });
        timer.start(10);
    }
    QTimer timer;
    bool shown = false;
};

} // namespace

class StatisticsWindowsTest : public LibraryTest {
protected:
    // Sets one book's lending count and shelf place, and a price of 2.5 so that grouped sums are
    // known; place defaults to a null QVariant.
    void setLendings(qint64 id, int n, const QVariant& place = {}) {
        db().execute(u"update [书籍资料] set [借出次数]=?, [存放位置]=?, [书籍价格]='2.5' "
                     u"where [ID]=?"_s,
                     {n, place, id});
    }
};
CANGSHU_ENGINES(StatisticsWindowsTest);

TEST_P(StatisticsWindowsTest, RankingListsTheTopAsBarsAndAnUnreadableCountAsNothing) {
    // The lending counts are 2, 7 and 1, so with a size of 2 the ranking is B2 (乙, 7) then B1 (甲,
    // 2).
    setLendings(addBook(u"B1"_s, u"在馆"_s, 1, u"甲"_s), 2);
    setLendings(addBook(u"B2"_s, u"在馆"_s, 1, u"乙"_s), 7);
    setLendings(addBook(u"B3"_s, u"在馆"_s, 1, u"丙"_s), 1);
    RankingWindow w(db(), Home(), rankingView(ItemKind::books()));
    w.show();
    EXPECT_EQ(w.windowTitle(), u"书籍借阅排行榜"_s);
    EXPECT_TRUE(w.wholeChoice()->isChecked());
    EXPECT_EQ(w.fromBox()->date(), today());
    // The list size is typed into the box as text.
    w.sizeBox()->setText(u"2"_s);
    ASSERT_TRUE(w.compute());
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(barLabels(w.chart()), (QStringList{u"乙"_s, u"甲"_s}));
    EXPECT_EQ(w.chart()->title(), u"书籍借阅排行榜"_s);

    NoMessageBox watch;
    // An empty, non-numeric or zero size leaves an empty grid and no series, and no error box
    // appears.
    for (const QString& typed : {u""_s, u"五"_s, u"0"_s}) {
        w.sizeBox()->setText(typed);
        EXPECT_TRUE(w.compute());
        EXPECT_EQ(w.grid()->model()->rowCount(), 0);
        EXPECT_TRUE(w.chart()->series().isEmpty());
    }
    EXPECT_FALSE(watch.shown);

    // "打印图形": the shipped template takes the date and the chart, one page.
    const auto tpl = report::parseTemplate(report::shippedTemplate(kRankingChartTemplate),
                                           kRankingChartTemplate);
    ASSERT_TRUE(tpl) << tpl.error.toStdString();
    const report::ReportData data = rankingReportData(w.windowTitle(), today(), w.chartImage());
    // Memo16 carries the fixture's today, 2024-05-10, in ISO form.
    EXPECT_EQ(data.texts.value(u"Memo16"_s), u"2024-05-10"_s);
    const report::PrintOutcome printed =
        report::printToPdf(*tpl.tpl, data, temporaryFolder() + u"/ranking.pdf"_s);
    // printed.message explains the failure when printing does not succeed.
    EXPECT_TRUE(printed.ok) << printed.message.toStdString();
    EXPECT_EQ(printed.pages, 1);
}

TEST_P(StatisticsWindowsTest, GroupingTitlesItsColumnAndHidesShelfCountsInOneToOneMode) {
    // One book has a shelf place and one has none; the null place forms its own group, labelled 无.
    setLendings(addBook(u"B1"_s), 1, u"一楼"_s);
    setLendings(addBook(u"B2"_s), 1);
    const struct {
        bool oneToOne;
        bool shelfShown;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        GroupingWindow w(db(), Home(), groupingView(ItemKind::books()));
        w.setOneToOne(c.oneToOne);
        ASSERT_TRUE(w.chooseCaption(u"按存放位置统计"_s));
        // Choosing by caption also checks the matching radio button.
        EXPECT_TRUE(w.choiceButton(w.choice())->isChecked());
        GridModel* m = w.grid()->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u"存放位置"_s);
        EXPECT_EQ(m->columns().at(m->columnOfField(u"馆内数量"_s)).visible, c.shelfShown);
        EXPECT_EQ(m->rowCount(), 2);
        QStringList labels = barLabels(w.chart());
        labels.sort();
        EXPECT_EQ(labels, (QStringList{u"一楼"_s, u"无"_s}));
        ASSERT_EQ(w.chart()->series().size(), 1);
        const auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().first());
        ASSERT_EQ(bars->count(), 2); // red value, green count
        EXPECT_EQ(bars->barSets().at(0)->color(), QColor(Qt::red));
        // Both books are priced 2.5 by setLendings, so the red value set sums to 5.0.
        EXPECT_DOUBLE_EQ(bars->barSets().at(0)->sum(), 5.0);
    }
    // Periodical copies are counted like book copies: no shelf counts in one-to-one mode.
    for (const auto& c : cases) {
        GroupingWindow w(db(), Home(), groupingView(ItemKind::periodicals()));
        w.setOneToOne(c.oneToOne);
        ASSERT_TRUE(w.chooseCaption(u"按期刊名称统计"_s));
        const GridModel* m = w.grid()->model();
        for (const QString& field : {u"馆内数量"_s, u"借出数量"_s})
            EXPECT_EQ(m->columns().at(m->columnOfField(field)).visible, c.shelfShown);
    }
    // Another menu text opens the audio-visual window on its first choice.
    GroupingWindow media(db(), Home(), groupingView(ItemKind::audioVisual()));
    ASSERT_TRUE(media.chooseCaption(u"音像制品、电子出版物分类统计"_s));
    // A caption that names the whole window selects choice 0.
    EXPECT_EQ(media.choice(), 0);
}

TEST_P(StatisticsWindowsTest, ClassStatisticsSaysWhereTopClassesOverlap) {
    for (const char* code : {"I", "I2"})
        db().execute(u"insert into [图书类型] ([父号],[分类号],[分类名称]) values (0,?,'x')"_s,
                     {QString::fromLatin1(code)});
    ClassStatisticsWindow w(db(), Home(), ItemKind::books());
    w.setSettings(true, {});
    w.show();
    ASSERT_TRUE(w.compute());
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_TRUE(w.grid()->view()->toolTip().contains(u"I/I2"_s));
    // compute also writes its rows to the statistics table, one per class.
    EXPECT_EQ(count(u"select count(*) from [书籍分类统计]"_s), 2);
    // "合计" stands under the class names, not under a figure.
    w.grid()->refreshFooter();
    const GridModel* m = w.grid()->model();
    EXPECT_EQ(w.grid()->footerText(m->columnOfField(u"书籍类型"_s)), u"合计"_s);
    EXPECT_NE(w.grid()->footerText(m->columnOfField(u"比例"_s)), u"合计"_s);
}

// The book window's condition is wrapped before the status test is and-ed to it: with
// "A or B" unwrapped, every book on the shelf would count.
TEST_P(StatisticsWindowsTest, BookSummaryKeepsTheListConditionWhole) {
    const qint64 a = addBook(u"B1"_s, u"在馆"_s);
    addBook(u"B2"_s, u"借出"_s);
    addBook(u"B3"_s, u"在馆"_s);
    addBook(u"B4"_s, u"在馆"_s);
    BookSummaryWindow w(db());
    // The condition matches B1 (on the shelf) and B2 (lent out). B3 and B4 are on the shelf but
    // outside it, so the expected figures are remaining 1, lent 1, total 2 and two titles.
    w.setCondition({u"[书籍编号]=? or [书籍编号]=?"_s, {u"B1"_s, u"B2"_s}}, true, {});
    w.show();
    // Before compute, the box still shows its initial 0.
    EXPECT_EQ(w.resultBox(u"剩余数量："_s)->text(), u"0"_s);
    ASSERT_TRUE(w.compute());
    EXPECT_EQ(w.resultBox(u"剩余数量："_s)->text(), u"1"_s);
    EXPECT_EQ(w.resultBox(u"借出数量："_s)->text(), u"1"_s);
    EXPECT_EQ(w.resultBox(u"馆藏总量："_s)->text(), u"2"_s);
    EXPECT_EQ(w.resultBox(u"书籍种类:"_s)->text(), u"2"_s);
    // Raising B1's price to 1234.5 checks the currency form: symbol, thousands separator and two
    // decimals.
    db().execute(u"update [书籍资料] set [书籍价格]='1234.5' where [ID]=?"_s, {a});
    ASSERT_TRUE(w.compute());
    EXPECT_EQ(w.resultBox(u"图书总价："_s)->text(), u"￥ 1,234.50"_s);
}
