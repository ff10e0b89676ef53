/*
 * Tests three windows that record and report fines, run under each engine with two readers added:
 * R1 named 张三 and R2 named 李四. The fine entry window is covered for reader lookup, amount checks,
 * handing an amount over for a deposit deduction, and saving. The fines list is covered for its
 * filters and its delete. The statistics window is covered for period sums, its pie chart and the
 * printed report. `ModalAnswers` gives the buttons pressed on message boxes, in order, and
 * collects their texts. `InstalledOpener` captures the request to open another window.
 */
#include "ButtonRow.h"
#include "InstalledOpener.h"
#include "LibraryFixture.h"
#include "ModalAnswers.h"
#include "queries/ui/FineStatisticsWindow.h"
#include "queries/ui/FineWindow.h"
#include "queries/ui/FinesListWindow.h"
#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "widgets/DataGrid.h"

#include <QChart>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QTest>

using namespace cangshu;
using namespace cangshu::test;

class FineWindowsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        addReader({QStringLiteral("R1"),
                   QStringLiteral("学生"),
                   QStringLiteral("正常"),
                   QStringLiteral("是"),
                   {},
                   0,
                   QStringLiteral("张三")});
        addReader({QStringLiteral("R2"),
                   QStringLiteral("学生"),
                   QStringLiteral("正常"),
                   QStringLiteral("是"),
                   {},
                   0,
                   QStringLiteral("李四")});
    }
    // Selecting everything first makes the new text replace the old; `enter` decides whether
    // Return is pressed to trigger the box's action.
    static void type(QLineEdit* box, const QString& text, bool enter = true) {
        box->selectAll();
        // Key clicks carry Latin-1 only; other text is typed in as a whole.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(box, text);
        else
            box->insert(text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
    }
    // Counts the rows in the lost-item fines table, so a test can tell whether anything was saved.
    int fines() { return count(QStringLiteral("select count(*) from [丢失罚款]")); }
};

TEST_P(FineWindowsTest, FineWindowRefusesNegativeAmountsAndSavesOnlyTheLookedUpReader) {
    FineWindow w(db());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A new window starts with an amount of "0" and today's date.
    EXPECT_EQ(w.amountBox()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.dateBox()->date(), today());

    // Return in the reader box fills in the name and moves focus on to the amount.
    type(w.readerNumberBox(), QStringLiteral("R1"));
    EXPECT_EQ(w.nameBox()->text(), QStringLiteral("张三"));
    EXPECT_EQ(w.focusWidget(), w.amountBox());

    // "从押金里扣" hands the amount over for a deduction and records no fine itself.
    std::optional<DepositHandOver> handed;
    // Only a request under the key "Deposit" is kept; its argument carries the reader, the amount
    // and the remark.
    InstalledOpener opener([&](const QString& key, const QVariant& argument, QWidget*) {
        if (key == QStringLiteral("Deposit"))
            handed = argument.value<DepositHandOver>();
    });
    type(w.amountBox(), QStringLiteral("8"), false);
    type(w.itemTitleBox(), QStringLiteral("红楼梦"), false);
    ASSERT_TRUE(w.deductFromDeposit());
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->readerNumber, QStringLiteral("R1"));
    EXPECT_EQ(handed->amountText, QStringLiteral("8"));
    // The remark is built as "丢失罚款,书名:" followed by the item title.
    EXPECT_EQ(handed->remark, QStringLiteral("丢失罚款,书名:红楼梦"));
    EXPECT_EQ(fines(), 0);
    {
        ModalAnswers answers;
        // One Ok answer is queued for each refusal: -5 is rejected as a wrong amount and 0 as no
        // amount, and focus returns to the amount box.
        answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
        type(w.amountBox(), QStringLiteral("-5"), false);
        EXPECT_FALSE(w.save());
        type(w.amountBox(), QStringLiteral("0"), false);
        EXPECT_FALSE(w.save());
        EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("罚款金额输入错误！"),
                                              QStringLiteral("请输入罚款金额！")}));
        EXPECT_EQ(w.focusWidget(), w.amountBox());
    }
    // Another number typed after the lookup is not the reader shown.
    type(w.readerNumberBox(), QStringLiteral("R2"), false);
    EXPECT_TRUE(w.nameBox()->text().isEmpty());
    type(w.amountBox(), QStringLiteral("12.5"), false);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_FALSE(w.save());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请先输入读者编号！")});
    }
    EXPECT_EQ(fines(), 0);

    // Typing empty text after selecting everything leaves "R2" in place, and Return then looks it
    // up.
    type(w.readerNumberBox(), QString()); // Enter looks R2 up
    EXPECT_EQ(w.nameBox()->text(), QStringLiteral("李四"));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_TRUE(w.save());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("操作成功！")});
    }
    // The single saved row belongs to R2, with an amount of 12.5; the refused saves left nothing
    // behind.
    const auto row = db().row(QStringLiteral("select * from [丢失罚款]"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("读者编号")).toString(), QStringLiteral("R2"));
    EXPECT_EQ(row->value(QStringLiteral("读者姓名")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(Money::fromVariant(row->value(QStringLiteral("罚款金额"))).toString(),
              QStringLiteral("12.5"));
}

TEST_P(FineWindowsTest, FinesListSearchesAndDeletesTheCurrentRow) {
    // R1 was fined on 1 May and R2 on 5 and 9 May.
    for (const auto& [number, day] :
         {std::pair{QStringLiteral("R1"), 1}, std::pair{QStringLiteral("R2"), 5},
          std::pair{QStringLiteral("R2"), 9}})
        recordFine(db(), {number, QStringLiteral("3"), QStringLiteral("书"), {2024, 5, day}, {}});
    FinesListWindow w(db(), Home());
    w.show();
    EXPECT_EQ(buttonCaptions(&w), (QStringList{"添加(F3)", "删除(F6)", "显示全部", "报表打印",
                                               "导出数据", "退出操作"}));
    GridModel* m = w.grid()->model();
    EXPECT_EQ(m->rowCount(), 3);
    // The newest fine comes first.
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("罚款日期")).toDate(), QDate(2024, 5, 9));

    // Only R2's name contains 李, which gives two rows.
    type(w.nameBox(), QStringLiteral("李"));
    EXPECT_EQ(m->rowCount(), 2);
    w.fromBox()->setDate({2024, 5, 1});
    w.toBox()->setDate({2024, 5, 5});
    // The two rows are the fines of 1 and 5 May, so the period search replaces the name filter and
    // counts both end days.
    EXPECT_TRUE(w.searchPeriod());
    EXPECT_EQ(m->rowCount(), 2) << "both ends included";
    type(w.numberBox(), QStringLiteral("R1"));
    ASSERT_EQ(m->rowCount(), 1);

    // The deletion needs a current row; answering Yes removes it from the grid and from the table,
    // which takes the table from 3 rows to 2.
    w.grid()->view()->setCurrentIndex(m->index(0, 0));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        EXPECT_TRUE(w.deleteCurrent());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否确定删除？")});
    }
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_FALSE(w.deleteCurrent()) << "nothing to delete in an empty grid";
    EXPECT_EQ(fines(), 2);
}

TEST_P(FineWindowsTest, StatisticsShowPeriodSumsChartsAndTheReport) {
    // Inserts a return for R1 into the named table with its return date, overdue fine and rent.
    auto returned = [&](const QString& table, const QDate& on, const QString& fine,
                        const QString& rent) {
        db().execute(QStringLiteral("insert into [%1] ([读者索引], [归还日期], [罚款金额], "
                                    "[租金金额]) values ('R1', ?, ?, ?)")
                         .arg(table),
                     {on, fine, rent});
    };
    returned(QStringLiteral("书籍归还清单"), {2024, 5, 1}, QStringLiteral("1.5"),
             QStringLiteral("0.3"));
    returned(QStringLiteral("书籍归还清单"), {2024, 5, 10}, QStringLiteral("0.5"),
             QStringLiteral("0"));
    returned(QStringLiteral("书籍归还清单"), {2024, 4, 30}, QStringLiteral("9"),
             QStringLiteral("9"));
    returned(QStringLiteral("期刊归还清单"), {2024, 5, 3}, QStringLiteral("0.25"),
             QStringLiteral("0.2"));
    recordFine(
        db(),
        {QStringLiteral("R1"), QStringLiteral("20"), QStringLiteral("书"), {2024, 5, 10}, {}});

    FineStatisticsWindow w(db(), Home());
    w.show();
    // Before any computation every result box shows 0.
    EXPECT_EQ(w.resultBox(QStringLiteral("合计金额："))->text(), QStringLiteral("0"));
    w.fromBox()->setDate({2024, 5, 1});
    w.toBox()->setDate({2024, 5, 10});
    ASSERT_TRUE(w.compute());
    // Only returns from 1 to 10 May count, so the 30 April row is left out. Book fines are
    // 1.5+0.5=2.00 and the periodical fine is 0.25, making 2.25. Rents are 0.30+0.20=0.50, and the
    // lost fine is 20.00. The total is 2.25+0.50+20.00=22.75.
    const std::pair<const char*, const char*> expected[] = {
        {"书籍超期罚款：", "2.00"},  {"期刊超期罚款：", "0.25"}, {"共计超期罚款：", "2.25"},
        {"书籍租金金额：", "0.30"},  {"期刊租金金额：", "0.20"}, {"共计租金金额：", "0.50"},
        {"丢失罚款金额：", "20.00"}, {"合计金额：", "22.75"}};
    for (const auto& [label, amount] : expected)
        EXPECT_EQ(w.resultBox(QString::fromUtf8(label))->text(), QString::fromUtf8(amount))
            << label;

    // The pie holds the parts only; the total is in its title.
    ASSERT_EQ(w.fineChart()->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(w.fineChart()->series().first());
    ASSERT_TRUE(pie);
    // The pie holds two slices, books and periodicals, which together make the 2.25 of overdue
    // fines.
    EXPECT_EQ(pie->count(), 2);
    EXPECT_DOUBLE_EQ(pie->sum(), 2.25);
    EXPECT_TRUE(w.fineChart()->title().contains(QStringLiteral("2.25")));

    // The shipped report takes the named texts and both charts and prints one page.
    const auto tpl = report::parseTemplate(report::shippedTemplate(kFineStatisticsTemplate),
                                           kFineStatisticsTemplate);
    ASSERT_TRUE(tpl) << tpl.error.toStdString();
    // Report data is built from a fresh computation over the same period, with the chart images
    // taken from the window; Memo17 gets the total and Memo19 the lost-item fine.
    FineStatistics s = fineStatistics(db(), {2024, 5, 1}, {2024, 5, 10});
    const report::ReportData data = fineStatisticsReportData(
        s, {2024, 5, 1}, {2024, 5, 10}, today(), w.rentChartImage(), w.fineChartImage());
    EXPECT_EQ(data.texts.value(QStringLiteral("Memo17")), QStringLiteral("22.75"));
    EXPECT_EQ(data.texts.value(QStringLiteral("Memo19")), QStringLiteral("20.00"));
    const QString pdf = temporaryFolder() + QStringLiteral("/statistics.pdf");
    const report::PrintOutcome printed = report::printToPdf(*tpl.tpl, data, pdf);
    EXPECT_TRUE(printed.ok) << printed.message.toStdString();
    EXPECT_EQ(printed.pages, 1);

    // Resetting empties the results and removes the chart series.
    w.reset();
    EXPECT_EQ(w.resultBox(QStringLiteral("合计金额："))->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.fineChart()->series().isEmpty());
}

CANGSHU_ENGINES(FineWindowsTest);
