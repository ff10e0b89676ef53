/*
 * Tests the import, field-condition and progress windows. The import test exports two readers to a
 * workbook, then walks the window through each refusal in turn: no file, a broken file, no table
 * chosen, and duplicate reader numbers. It succeeds once the table has been emptied. The
 * field-condition test builds terms from its text, number and date lines, removes one, and checks
 * the joined condition text, including quote doubling. The progress test covers range, value,
 * label, hiding on a click, the reset done by finish(), and the cover-search variant without a
 * bar.
 */
#include "ListTables.h"
#include "ModalAnswers.h"
#include "listtools/Export.h"
#include "support/TestDatabase.h"
#include "widgets/FieldConditionWindow.h"
#include "widgets/ImportWindow.h"
#include "widgets/ProgressWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace cangshu;

class ImportWindowTest : public test::EngineTest {
protected:
    // Only the tables are created here; the test adds the readers it needs.
    void SetUp() override {
        EngineTest::SetUp();
        test::createListTables(db());
    }
};

TEST_P(ImportWindowTest, OpenPreviewAndImportWithBothOutcomes) {
    test::addReader(db(), QStringLiteral("R1"), QStringLiteral("甲"));
    test::addReader(db(), QStringLiteral("R2"), QStringLiteral("乙"));
    // The engine parameter is part of the file name, so runs for different engines do not share
    // the workbook.
    const QString file =
        test::temporaryFolder() + QStringLiteral("/import%1.xlsx").arg(int(GetParam()));
    ASSERT_TRUE(exportQuery(db(),
                            QStringLiteral(
                                "select [读者编号],[读者姓名] from [读者资料] order by [读者编号]"),
                            ExportFormat::Xlsx, file)
                    .ok);

    ImportWindow w(db());
    w.show();
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // Before any file is opened, importing is refused with a notice.
        EXPECT_FALSE(w.importRows());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请先打开Excel文件！")});
    }
    {
        // A file that is no spreadsheet: the reason is given at opening and repeated after.
        const QString junk = test::temporaryFolder() + QStringLiteral("/junk.xlsx");
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a spreadsheet");
        f.close();
        test::ModalAnswers answers;
        // The first Ok answers the failure reported when opening; the second answers the import
        // refusal, whose text is the "open a file first" notice, a newline, and that same reason.
        answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
        EXPECT_FALSE(w.openFile(junk));
        EXPECT_FALSE(w.importRows());
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_FALSE(answers.texts[0].isEmpty());
        EXPECT_EQ(answers.texts[1], QStringLiteral("请先打开Excel文件！\n") + answers.texts[0]);
    }
    ASSERT_TRUE(w.openFile(file));
    EXPECT_EQ(w.sheetColumns()->count(), 2);
    // Opening lists the sheet's two columns but shows no rows until preview() is called.
    EXPECT_EQ(w.previewList()->model()->rowCount(), 0);
    ASSERT_TRUE(w.preview());
    EXPECT_EQ(w.previewList()->model()->rowCount(), 2);
    // The export was ordered by reader number, so row 1 is R2 and column 1 holds its name, 乙.
    EXPECT_EQ(w.previewList()->model()->index(1, 1).data().toString(), QStringLiteral("乙"));
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_FALSE(w.importRows());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请选择要导入的数据表！")});
    }
    // The table is set in the box and also loaded explicitly through chooseTable.
    w.tableBox()->setCurrentText(QStringLiteral("读者资料"));
    w.chooseTable(QStringLiteral("读者资料"));
    EXPECT_GT(w.tableColumns()->count(), 10);
    {
        // The numbers are already there: nothing lands and the row is named.
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // R1 and R2 already exist, so nothing is imported. The error names Excel row 2, the first
        // data row after the header.
        EXPECT_FALSE(w.importRows());
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts.first().startsWith(QStringLiteral("数据导入错误！")));
        EXPECT_TRUE(answers.texts.first().contains(QStringLiteral("Excel第2行")));
    }
    // Once the table is emptied, the same import succeeds and both rows land.
    db().execute(QStringLiteral("delete from [读者资料]"));
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_TRUE(w.importRows());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("导入数据成功！")});
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(), 2);
}

CANGSHU_ENGINES(ImportWindowTest);

TEST(FieldConditionWindow, BuildsTheConditionFromItsThreeLines) {
    FieldConditionWindow w(QStringLiteral("读者充押金查询"), {QStringLiteral("读者姓名")},
                           {QStringLiteral("充押金额")}, {QStringLiteral("充值日期")},
                           QDate(2024, 5, 1));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("读者充押金查询"));
    {
        test::ModalAnswers answers;
        // Two Ok answers: one for the empty column, one for confirming with no terms.
        answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
        EXPECT_FALSE(w.addTerm(ColumnKind::Text));
        EXPECT_FALSE(w.confirm());
        EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("查询字段不能为空！"),
                                              QStringLiteral("查询条件不能为空！")}));
    }
    const auto& text = w.line(ColumnKind::Text);
    text.column->setCurrentText(QStringLiteral("读者姓名"));
    text.comparison->setCurrentText(QStringLiteral("模糊匹配"));
    // The quote in O'Neil is doubled in the condition, as the expected text shows.
    text.value->setText(QStringLiteral("O'Neil"));
    // The relation set on the text term joins it to whatever term follows it in the final list.
    text.relation->setCurrentText(QStringLiteral("或者"));
    ASSERT_TRUE(w.addTerm(ColumnKind::Text));
    // Adding a term clears the value box for the next entry.
    EXPECT_TRUE(text.value->text().isEmpty());
    const auto& number = w.line(ColumnKind::Number);
    number.column->setCurrentText(QStringLiteral("充押金额"));
    number.comparison->setCurrentText(QStringLiteral(">"));
    number.value->setText(QStringLiteral("100"));
    ASSERT_TRUE(w.addTerm(ColumnKind::Number));
    const auto& date = w.line(ColumnKind::Date);
    date.column->setCurrentText(QStringLiteral("充值日期"));
    date.comparison->setCurrentText(QStringLiteral(">="));
    // The date value is not typed, so the window's given date, 2024-05-01, is used.
    ASSERT_TRUE(w.addTerm(ColumnKind::Date));
    EXPECT_EQ(w.termList()->rowCount(), 3);
    // Removing row 1 drops the number term. The text term's "or" then joins it directly to the
    // date term.
    w.termList()->setCurrentCell(1, 0);
    w.removeSelected();
    ASSERT_TRUE(w.confirm());
    EXPECT_TRUE(w.isConfirmed());
    EXPECT_EQ(w.condition(),
              QStringLiteral("[读者姓名] like '%O''Neil%' or [充值日期]>='2024-05-01'"));
}

TEST(ProgressWindow, ShowsProgressAndHidesOnClick) {
    ProgressWindow w;
    EXPECT_EQ(w.label(), QStringLiteral("系统正在执行操作,请稍后......"));
    // start() shows the window with the given label.
    w.start(QStringLiteral("系统正在导入到数据库......"));
    EXPECT_TRUE(w.isVisible());
    w.setRange(300);
    w.setValue(120);
    w.setLabel(QStringLiteral("系统正在导入到数据库... 120"));
    EXPECT_EQ(w.bar()->maximum(), 300);
    EXPECT_EQ(w.bar()->value(), 120);
    EXPECT_EQ(w.label(), QStringLiteral("系统正在导入到数据库... 120"));
    // A click on the window hides it.
    QTest::mouseClick(&w, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // finish() puts the bar's maximum back to 100.
    w.finish();
    EXPECT_EQ(w.bar()->maximum(), 100);

    // The cover-search kind has no progress bar and its own default label.
    ProgressWindow cover(nullptr, ProgressWindow::Kind::CoverSearch);
    EXPECT_EQ(cover.bar(), nullptr);
    EXPECT_EQ(cover.label(), QStringLiteral("系统正在搜索封面图片,请稍后......"));
}
