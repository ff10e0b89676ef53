/*
 * Exercises the generic list window against a reader table of three rows, as a parameterised
 * fixture (GetParam) registered through CANGSHU_ENGINES. The behaviour covered is layout
 * restoring, quick and per-field search, marking, the two-step deletion, export, the column
 * chooser, the condition builder, and windows that override listing or declare their own commands.
 * Each test builds a window from a ListWindowSpec, shows it, waits until it is exposed, and then
 * drives it through its buttons, menus and search widgets. Modal dialogs that a command opens are
 * queued in advance on a ModalAnswers object, and the texts and titles it records are checked
 * afterwards.
 */
#include "widgets/ListWindow.h"
#include "ButtonRow.h"
#include "ListTables.h"
#include "ModalAnswers.h"
#include "support/TestDatabase.h"
#include "widgets/ColumnChooser.h"
#include "widgets/ConditionBuilder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace cangshu;

namespace {

// A reader management window made from the base, as the reader window declares it.
ListWindowSpec readerSpec() {
    // The first test relies on the order of the search fields: chooseField(1) picks the name
    // field. The layout name "reader" is the base of the reader.txt and readerls.txt files that
    // the tests look for in the layout folder.
    ListWindowSpec s;
    s.title = QStringLiteral("读者资料管理");
    s.table = QStringLiteral("读者资料");
    s.orderBy = QStringLiteral("[读者编号]");
    s.columns = {{QStringLiteral("选中"), QStringLiteral("选中"), 40},
                 {QStringLiteral("读者编号"), QStringLiteral("读者编号"), 100, FooterKind::Count},
                 {QStringLiteral("读者姓名"), QStringLiteral("读者姓名"), 120},
                 {QStringLiteral("押金金额"), QStringLiteral("押金金额"), 80, FooterKind::Sum}};
    s.searchFields = {{QStringLiteral("按读者编号"), QStringLiteral("读者编号")},
                      {QStringLiteral("按读者姓名"), QStringLiteral("读者姓名")}};
    s.markNumberColumn = QStringLiteral("读者编号");
    s.layoutName = QStringLiteral("reader");
    s.reportTitle = QStringLiteral("读者资料报表");
    return s;
}

// Returns an empty array when the file cannot be opened, so a missing export fails the byte
// comparison instead of aborting the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window that lists and deletes its own way (a paged list, say) and keeps the buttons.
class OwnListingWindow : public ListWindow {
public:
    using ListWindow::ListWindow;
    // Holds each predicate passed to listRows, in call order, so a test can check which commands
    // relisted and with which condition.
    QStringList listed;
    // The override counts its calls and reports success without touching the table, which is why
    // the table still holds three readers after the delete click.
    int deletions = 0;
    bool deleteMarked() override {
        ++deletions;
        return true;
    }

protected:
    // Records the condition and then defers to the base, so the grid is still filled as usual.
    bool listRows(const ListCondition& condition, const QStringList& order) override {
        listed << condition.predicate;
        return ListWindow::listRows(condition, order);
    }
};

// Polls up to 300 times at 10 ms each, about three seconds in all, and processes events through
// qWait. The final call to done() is returned, so a timeout yields false rather than hanging the
// test.
template <typename Pred> bool waitFor(Pred done) {
    for (int i = 0; i < 300 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace

class ListWindowTest : public test::EngineTest {
protected:
    // The deposits are 10, 20 and 30. 张三 is a prefix of 张三丰, so a fuzzy search by name finds two
    // rows and an exact one finds one.
    void SetUp() override {
        EngineTest::SetUp();
        test::createListTables(db());
        test::addReader(db(), QStringLiteral("R001"), QStringLiteral("张三"), 10);
        test::addReader(db(), QStringLiteral("R002"), QStringLiteral("李四"), 20);
        test::addReader(db(), QStringLiteral("R003"), QStringLiteral("张三丰"), 30);
        // The static counter gives each test its own folder (lw1, lw2, …), so a layout written by
        // one test is never found by the next. The folder is created up front because the first
        // test writes a layout before any window exists.
        static int n = 0;
        home = Home(test::temporaryFolder() + QStringLiteral("/lw%1").arg(++n));
        QDir().mkpath(home.layoutFolder());
    }
    // Counts the rows the grid currently lists, which reflects the active filter, not the table
    // size.
    int rows(ListWindow& w) { return w.grid()->model()->rowCount(); }
    // Counts the table directly, independent of whatever the grid is showing.
    int readers() { return db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(); }
    Home home;
};

TEST_P(ListWindowTest, SearchMarkDeleteAndExport) {
    // A saved layout is applied on first show and moved to the working name.
    ASSERT_TRUE(saveLayout(home.layoutFolder() + QStringLiteral("/reader.txt"),
                           {{QStringLiteral("读者姓名"), QStringLiteral("姓名"), 150, true}}));
    // Management mode brings the delete command; the query-mode windows below lack it.
    ListWindow w(db(), home, readerSpec(), ListMode::Management);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(rows(w), 3);
    // The saved layout named only the name column, captioned 姓名, and that column comes first. The
    // export header at the end shows that the remaining columns follow in spec order.
    EXPECT_EQ(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    // After the base-named file is applied it is moved to the working name, so only readerls.txt
    // remains.
    EXPECT_TRUE(QFile::exists(home.layoutFolder() + QStringLiteral("/readerls.txt")));
    EXPECT_FALSE(QFile::exists(home.layoutFolder() + QStringLiteral("/reader.txt")));

    // Quick search by typing and Enter; an empty box is refused.
    {
        // The refusal box is answered with Ok. waitFor lets the queued answer be consumed before
        // the texts are checked.
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        QTest::keyClick(w.searchBar()->textBox(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return answers.done(); }));
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请输入查询内容！")});
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("提示")});
    }
    w.searchBar()->chooseField(1);
    w.searchBar()->textBox()->setText(QStringLiteral("张三"));
    QTest::keyClick(w.searchBar()->textBox(), Qt::Key_Return);
    // With fuzzy matching, 张三 matches R001 and R003. With fuzzy matching off, only the exact R001
    // matches, giving one row.
    EXPECT_EQ(rows(w), 2);
    w.searchBar()->fuzzyBox()->setChecked(false);
    QTest::keyClick(w.searchBar()->textBox(), Qt::Key_Return);
    EXPECT_EQ(rows(w), 1);
    w.button(QStringLiteral("显示全部"))->click();
    EXPECT_EQ(rows(w), 3);

    // Tick two rows, list only those, then delete them after both questions.
    GridModel* m = w.grid()->model();
    // The mark column is looked up by field name because the restored layout moved the name column
    // to index 0.
    const int mark = m->columnOfField(QStringLiteral("选中"));
    // Rows follow [读者编号], so rows 0 and 2 are R001 and R003. That leaves R002 (李四), which is the
    // only row the export later contains.
    ASSERT_TRUE(m->setData(m->index(0, mark), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(m->setData(m->index(2, mark), Qt::Checked, Qt::CheckStateRole));
    ASSERT_NE(w.markingMenu(), nullptr);
    EXPECT_EQ(w.markingMenu()->actions().at(0)->text(), QStringLiteral("【只显示选中记录】"));
    // The first marking entry relists only the ticked rows, giving the two just marked.
    w.markingMenu()->actions().at(0)->trigger();
    EXPECT_EQ(rows(w), 2);
    {
        test::ModalAnswers answers;
        // Yes to the first question and No to the second, so nothing is deleted. Both texts are
        // still recorded, in the order they were shown.
        answers.button(QMessageBox::Yes).button(QMessageBox::No);
        w.button(QStringLiteral("删除选中"))->click();
        EXPECT_EQ(answers.texts,
                  (QStringList{
                      QStringLiteral("是否确定批量删除所选中的记录？"),
                      QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！")}));
        EXPECT_EQ(readers(), 3);
    }
    {
        test::ModalAnswers answers;
        // Two Yes answers delete the rows. unexpected staying 0 shows that no third dialog
        // appeared.
        answers.button(QMessageBox::Yes).button(QMessageBox::Yes);
        w.button(QStringLiteral("删除选中"))->click();
        EXPECT_EQ(answers.unexpected, 0);
    }
    EXPECT_EQ(readers(), 1);
    // The window is still listing marked rows and none remain, so the grid shows zero rows until
    // show-all brings back R002.
    EXPECT_EQ(rows(w), 0); // the list of marked rows, reloaded
    w.button(QStringLiteral("显示全部"))->click();
    EXPECT_EQ(rows(w), 1);

    // Export through the drop-down: save dialog, extension appended, closing question.
    const QString base =
        test::temporaryFolder() + QStringLiteral("/readers%1").arg(int(GetParam()));
    QMenu* menu = w.button(QStringLiteral("导出数据"))->menu();
    // The test relies on there being four entries, with the third one writing the .txt file.
    ASSERT_EQ(menu->actions().size(), 4);
    {
        test::ModalAnswers answers;
        // The save dialog receives the base name without an extension, and the window appends
        // .txt. No answers the "open now?" question, so no external program is started.
        answers.saveAs(base).button(QMessageBox::No);
        menu->actions().at(2)->trigger();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_EQ(answers.texts.first(),
                  QStringLiteral("文件导出成功！路径为【%1.txt】是否现在打开此文件？")
                      .arg(QDir::toNativeSeparators(base)));
        EXPECT_EQ(answers.titles.first(), QStringLiteral("提示确认"));
    }
    // The export is tab-separated with CRLF line ends and no line end after the last row. The
    // header uses the grid captions in grid order, name first. The mark for R002 is written as 否
    // because that row was never ticked.
    EXPECT_EQ(readAll(base + QStringLiteral(".txt")),
              QStringLiteral("姓名\t选中\t读者编号\t押金金额\r\n李四\t否\tR002\t20").toUtf8());
    {
        // Exporting onto the same name asks first; No leaves the file alone.
        test::ModalAnswers answers;
        // Choosing the existing file brings up a replace question. After No, unexpected stays 0,
        // which shows that no success question followed.
        answers.saveAs(base + QStringLiteral(".txt")).button(QMessageBox::No);
        menu->actions().at(2)->trigger();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("已经存在此文件【%1.txt】，是否替换？")
                                                 .arg(QDir::toNativeSeparators(base))});
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("确认")});
        EXPECT_EQ(answers.unexpected, 0);
    }
}

TEST_P(ListWindowTest, ColumnChooserHidesAndSavesTheWorkingLayout) {
    // Query mode, and no layout file exists beforehand in this test's folder.
    ListWindow w(db(), home, readerSpec(), ListMode::Query);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.button(QStringLiteral("删除选中")), nullptr); // query mode
    {
        test::ModalAnswers answers;
        // The handler runs once the chooser is the active modal widget. In the chooser's list,
        // cell column 0 holds the visibility check and column 1 holds the width. confirm()
        // validates the entries before accept() closes the dialog.
        answers.then([](QWidget* dialog) {
            auto* chooser = qobject_cast<ColumnChooser*>(dialog);
            ASSERT_NE(chooser, nullptr);
            chooser->list()->item(2, 0)->setCheckState(Qt::Unchecked);
            chooser->list()->item(1, 1)->setText(QStringLiteral("133"));
            ASSERT_TRUE(chooser->confirm());
            chooser->accept();
        });
        w.button(QStringLiteral("设置列选"))->click();
    }
    // Chooser row indices map directly onto grid column indices: row 2 hides column 2, and row 1
    // sets the width of column 1.
    EXPECT_TRUE(w.grid()->view()->isColumnHidden(2));
    EXPECT_EQ(w.grid()->view()->columnWidth(1), 133);
    QList<ColumnLayout> saved;
    // The choice is saved to the working layout name, even though no layout file existed before.
    ASSERT_TRUE(loadLayout(home.layoutFolder() + QStringLiteral("/readerls.txt"), &saved));
    EXPECT_FALSE(saved.at(2).visible);
    EXPECT_EQ(saved.at(1).width, 133);
}

TEST_P(ListWindowTest, ChooserWidthErrorsApplyNothing) {
    const QList<ColumnLayout> before{{QStringLiteral("a"), QStringLiteral("A"), 50, true},
                                     {QStringLiteral("b"), QStringLiteral("B"), 60, true}};
    // The chooser is built directly from a two-column layout, without any window around it.
    ColumnChooser chooser(before);
    chooser.list()->item(0, 0)->setCheckState(Qt::Unchecked);
    // "wide" is not a number, so confirm fails with a notice. columns() still equals the original
    // layout, including row 0, whose unchecking was therefore not applied either.
    chooser.list()->item(1, 1)->setText(QStringLiteral("wide"));
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_FALSE(chooser.confirm());
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("提示")});
    }
    EXPECT_EQ(chooser.columns(), before);
    chooser.checkAll(false);
    // Once both rows are unchecked, the invalid width in row 1 no longer blocks confirmation.
    EXPECT_TRUE(chooser.confirm()); // widths of unchecked rows are not read
    EXPECT_FALSE(chooser.columns().at(0).visible);
    EXPECT_FALSE(chooser.columns().at(1).visible);
}

TEST_P(ListWindowTest, AdvancedQueryAppliesTheBuiltConditionAndItsSort) {
    ListWindow w(db(), home, readerSpec(), ListMode::Query);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    test::ModalAnswers answers;
    // The handler runs while the builder is modal. saveAs opens a nested message box inside it,
    // and a fresh poll catches that box and answers it with the Ok queued below.
    answers.then([](QWidget* dialog) {
        auto* b = qobject_cast<ConditionBuilder*>(dialog);
        ASSERT_NE(b, nullptr);
        // Choosing a text column makes fuzzy matching the default comparison.
        b->chooseColumn(QStringLiteral("读者姓名"));
        EXPECT_EQ(b->comparisonBox()->currentText(), QStringLiteral("模糊匹配"));
        b->textValue()->setText(QStringLiteral("张"));
        // The relation is set on the first term before it is added, and it joins that term to the
        // next one; hence the " or " before the deposit term.
        b->relationBox()->setCurrentText(QStringLiteral("或者"));
        ASSERT_TRUE(b->addTerm());
        b->chooseColumn(QStringLiteral("押金金额"));
        // A numeric column offers six comparisons.
        EXPECT_EQ(b->comparisonBox()->count(), 6);
        b->comparisonBox()->setCurrentText(QStringLiteral("<"));
        QTest::keyClicks(b->numberValue(), QStringLiteral("25"));
        ASSERT_TRUE(b->addTerm());
        b->sortColumnBox()->setCurrentText(QStringLiteral("押金金额"));
        // Direction index 1 is the descending choice, as the expected " desc" shows.
        b->sortDirectionBox()->setCurrentIndex(1);
        ASSERT_TRUE(b->addSort());
        EXPECT_TRUE(b->condition().contains(QStringLiteral("[读者姓名]")));
        EXPECT_TRUE(b->condition().endsWith(QStringLiteral(" or [押金金额]<25")));
        EXPECT_TRUE(b->orderedCondition().endsWith(QStringLiteral(" order by [押金金额] desc")));
        ASSERT_TRUE(b->saveAs(QStringLiteral("张或少")));
        b->confirm();
    });
    // This is queued after the handler, so it answers the box raised while the handler is still
    // running.
    answers.button(QMessageBox::Ok); // "查询条件保存成功！", shown while the builder is open
    w.button(QStringLiteral("高级查询"))->click();
    ASSERT_TRUE(waitFor([&] { return answers.done(); }));
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("查询条件保存成功！")});
    // 张三 (10), 李四 (20), 张三丰 (30): all match, listed by 押金 descending.
    ASSERT_EQ(rows(w), 3);
    EXPECT_EQ(w.grid()->model()->fieldValue(0, QStringLiteral("读者编号")).toString(),
              QStringLiteral("R003"));
    // The named condition is stored for the table, as one entry.
    EXPECT_EQ(savedConditions(db(), QStringLiteral("读者资料")).size(), 1);
}

TEST_P(ListWindowTest, AWindowsOwnListingAndDeletionServeEveryCommand) {
    ListWindowSpec definition = readerSpec();
    definition.layoutName.clear();
    // With the marking menu on its own button, the grid gets no custom context menu, as the next
    // checks confirm.
    definition.markingButton = true;
    definition.quitCaption = QStringLiteral("退出操作");
    OwnListingWindow w(db(), home, definition, ListMode::Management);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.button(QStringLiteral("退出操作")), nullptr);
    // The marking commands sit on their button; the grid's pop-up is left to the window.
    ASSERT_NE(w.button(QStringLiteral("选中操作")), nullptr);
    EXPECT_EQ(w.button(QStringLiteral("选中操作"))->menu(), w.markingMenu());
    EXPECT_NE(w.grid()->view()->contextMenuPolicy(), Qt::CustomContextMenu);

    // The default search field is index 0, the reader number, so the recorded predicate mentions
    // [读者编号].
    w.searchBar()->textBox()->setText(QStringLiteral("R00"));
    QTest::keyClick(w.searchBar()->textBox(), Qt::Key_Return);
    w.markingMenu()->actions().at(0)->trigger(); // 【只显示选中记录】
    w.markingMenu()->actions().at(1)->trigger(); // 【选中全部记录】, then all again
    w.button(QStringLiteral("删除选中"))->click();
    // There are four listings: the first showing with an empty predicate, the search, the
    // marked-only list ([选中]=TRUE), and marking all, which relists everything with an empty
    // predicate. The delete click adds no listing of its own.
    ASSERT_EQ(w.listed.size(), 4);
    EXPECT_EQ(w.listed[0], QString()); // first showing
    EXPECT_TRUE(w.listed[1].contains(QStringLiteral("[读者编号]")));
    EXPECT_EQ(w.listed[2], QStringLiteral("[选中]=TRUE"));
    EXPECT_EQ(w.listed[3], QString());
    // The delete button reached the override exactly once. Since the override deletes nothing, the
    // table and the grid still hold three readers.
    EXPECT_EQ(w.deletions, 1);
    EXPECT_EQ(readers(), 3);
    EXPECT_EQ(rows(w), 3);
}

// A window declared with its own commands, a search box per field and a grid pop-up gets
// exactly those, in that order, and each does what it says.
TEST_P(ListWindowTest, ADeclaredWindowHasExactlyItsCommandsSearchesAndPopUp) {
    using K = ListCommand::Kind;
    // Both counters are captured by reference in the declared callbacks, and they show that each
    // command ran.
    int added = 0;
    int viewed = 0;
    ListWindowSpec definition = readerSpec();
    definition.layoutName.clear();
    // Buttons go above the grid; the loop below checks each button's y position against the grid's
    // top edge.
    definition.commandsOnTop = true;
    // With one box per field, no shared search bar is built. Each box is looked up by its key, and
    // each has a button named after that key followed by 查询.
    definition.searchShape = SearchShape::PerField;
    definition.searchBoxes = {
        {QStringLiteral("编号"), QStringLiteral("number"), QStringLiteral("读者编号")},
        {QStringLiteral("姓名"), QStringLiteral("name"), QStringLiteral("读者姓名"), true}};
    // The stretch entry yields no button, which is why only three captions appear.
    definition.commands = {ListCommand::own(QStringLiteral("添加"), [&] { ++added; }),
                           ListCommand::standard(K::ShowAll), ListCommand::standard(K::Stretch),
                           ListCommand::standard(K::Quit, QStringLiteral("退出操作"))};
    definition.gridMenu = {{QStringLiteral("查看"), [&] { ++viewed; }, true}};
    ListWindow w(db(), home, definition, ListMode::Management);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(buttonCaptions(&w), (QStringList{"添加", "显示全部", "退出操作"}));
    for (QPushButton* b : buttonRow(&w))
        EXPECT_LT(b->y(), w.grid()->mapTo(&w, QPoint(0, 0)).y()) << b->text().toStdString();
    EXPECT_EQ(w.searchBar(), nullptr);
    // The first declared search box takes the focus when the window is shown.
    EXPECT_EQ(w.focusWidget(), w.searchBox(QStringLiteral("number")));

    w.button(QStringLiteral("添加"))->click();
    EXPECT_EQ(added, 1);
    w.searchBox(QStringLiteral("name"))->setText(QStringLiteral("张"));
    QTest::keyClick(w.searchBox(QStringLiteral("name")), Qt::Key_Return);
    // 张 in the name box matches 张三 and 张三丰.
    EXPECT_EQ(rows(w), 2);
    w.searchBox(QStringLiteral("number"))->setText(QStringLiteral("R002"));
    w.findChild<QPushButton*>(QStringLiteral("number查询"))->click();
    ASSERT_EQ(rows(w), 1);
    EXPECT_EQ(w.grid()->model()->fieldValue(0, QStringLiteral("读者姓名")).toString(),
              QStringLiteral("李四"));
    // A typed quote is a value, not SQL.
    w.searchBox(QStringLiteral("number"))->setText(QStringLiteral("R002' or '1'='1"));
    QTest::keyClick(w.searchBox(QStringLiteral("number")), Qt::Key_Return);
    // No reader number equals the whole typed string, so nothing is listed, rather than all three
    // rows.
    EXPECT_EQ(rows(w), 0);

    // The marking entries come first on the pop-up, then the window's own.
    ASSERT_NE(w.gridPopup(), nullptr);
    QStringList entries;
    for (QAction* a : w.gridPopup()->actions())
        if (!a->isSeparator())
            entries << a->text();
    // Separators are skipped. The three marking entries come from the shared marking constants,
    // followed by the window's own entry.
    EXPECT_EQ(entries, (QStringList{marking::kShowMarked, marking::kMarkAll, marking::kUnmarkAll,
                                    QStringLiteral("查看")}));
    w.gridPopup()->actions().last()->trigger();
    EXPECT_EQ(viewed, 1);
}

CANGSHU_ENGINES(ListWindowTest);

TEST_P(ListWindowTest, CatalogueFormCountsMarksAndHandEditedConditionsStayReadOnly) {
    ListWindowSpec definition = readerSpec();
    // The counted form places the number of marked rows in both delete questions.
    definition.countedDeleteConfirm = true;
    definition.layoutName.clear();
    ListWindow w(db(), home, definition, ListMode::Management);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // With nothing marked, deletion is refused with a single notice and returns false.
        EXPECT_FALSE(w.deleteMarked());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("未选中记录！")});
    }
    // Marking all writes the mark into the table itself, as the direct count of three shows.
    w.markingMenu()->actions().at(1)->trigger(); // 【选中全部记录】
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from [读者资料] where [选中]=TRUE")).toInt(),
        3);
    {
        test::ModalAnswers answers;
        // Yes then No: both counted questions are shown and recorded, and the delete still returns
        // false.
        answers.button(QMessageBox::Yes).button(QMessageBox::No);
        EXPECT_FALSE(w.deleteMarked());
        EXPECT_EQ(
            answers.texts,
            (QStringList{
                QStringLiteral("您已经选中【3】记录！是否确定批量删除所选中的记录？"),
                QStringLiteral("您已经选中【3】记录！请再次确认是否批量删除所选中的记录？")}));
    }
    // The third marking entry clears the marks in the table, bringing the count back to zero.
    w.markingMenu()->actions().at(2)->trigger(); // 【把选中记录变为不选中】
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from [读者资料] where [选中]=TRUE")).toInt(),
        0);
    EXPECT_EQ(readers(), 3);

    // A condition edited by hand into a second statement is refused and changes nothing.
    {
        test::ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // A condition containing a second statement is refused with one message, and all three
        // readers remain.
        EXPECT_FALSE(w.listWhere(QStringLiteral("1=1; delete from [读者资料]")));
        EXPECT_EQ(answers.texts.size(), 1);
    }
    EXPECT_EQ(readers(), 3);
    // A single-statement condition is accepted and lists only 李四.
    EXPECT_TRUE(w.listWhere(QStringLiteral("[读者姓名]='李四'")));
    EXPECT_EQ(rows(w), 1);
}
