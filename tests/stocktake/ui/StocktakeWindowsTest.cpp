/*
 * Drives the stocktake windows as an operator would, with key presses into the focused widget and
 * with button clicks. The fixture adds four books: B2 is lent, B3 has class K825, and X1 is in
 * another holding, so a 总馆 stocktake expects three. Message boxes are answered in advance by
 * ModalAnswers, which keeps their texts. Window opening is caught by InstalledOpener, so the tests
 * read what was said and what would open.
 */
#include "StocktakeFixture.h"

#include "InstalledOpener.h"
#include "ModalAnswers.h"
#include "stocktake/StocktakeSettle.h"
#include "stocktake/ui/NewStocktakeDialog.h"
#include "stocktake/ui/ScanColours.h"
#include "stocktake/ui/StocktakeResultWindow.h"
#include "stocktake/ui/StocktakeScanWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/SearchBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

// Keys go where the operator's keyboard would send them: the window's focus widget.
QWidget* target(QWidget* window) {
    // Falls back to the window itself when nothing in it has focus.
    QWidget* w = window->focusWidget();
    return w ? w : window;
}
void scan(QWidget* window, const QString& text) {
    // The target is looked up again before Return, in case the focus moved while typing.
    QTest::keyClicks(target(window), text);
    QTest::keyClick(target(window), Qt::Key_Return);
}
// Shown, activated and waited for, so that key presses reach the window.
void showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}
// The scan list's rows, latest first: number, outcome and the row's colour's name.
QStringList rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = list->topLevelItem(i);
        // Column 1 holds the number and column 2 the outcome; the outcome cell's background
        // carries the colour.
        out << r->text(1) + u'|' + r->text(2) + u'|' + r->background(2).color().name();
    }
    return out;
}
QString colour(ScanOutcome o) {
    // Colours compare by their #rrggbb names.
    return scanColour(o).name();
}

} // namespace

class StocktakeWindowsTest : public StocktakeTest {
protected:
    void SetUp() override {
        StocktakeTest::SetUp();
        addReader(ReaderRow{u"R1"_s, u"学生"_s, u"正常"_s, u"是"_s, {}, 0, u"张三"_s});
        addItem(ItemKind::books(), u"B1"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
        // B2's key is kept for the return desk check in TheResultListsAct.
        m_lent = addItem(ItemKind::books(), u"B2"_s, {u"总馆"_s, u"一楼"_s, u"I247"_s});
        lendItem(ItemKind::books(), m_lent, u"R1"_s);
        addItem(ItemKind::books(), u"B3"_s, {u"总馆"_s, u"一楼"_s, u"K825"_s});
        addItem(ItemKind::books(), u"X1"_s, {u"东区分馆"_s, u"三楼"_s, u"I712"_s});
    }
    qint64 m_lent = 0;
};

// Scanning from the keyboard alone: each number and Enter answers on top of the list in its
// colour, the counter follows, Ctrl+Z takes back the last scans and Esc closes.
TEST_P(StocktakeWindowsTest, ScansWithTheKeyboardOnly) {
    const StocktakeInfo s = open({{&ItemKind::books()}, {u"总馆"_s}, {}, {}});
    StocktakeScanWindow w(db(), Home(temporaryFolder()), s, u"甲"_s, u"admin"_s);
    showActive(&w);
    // The number field has focus at once, so scanning needs no click first.
    ASSERT_EQ(QApplication::focusWidget(), w.numberField());
    EXPECT_EQ(w.counter()->text(), u"已清点 0 / 应清点 3"_s);

    scan(&w, u"B1"_s);
    scan(&w, u"B2"_s);
    scan(&w, u"X1"_s);
    scan(&w, u"ZZZ"_s);
    scan(&w, u"B1"_s);
    // Latest first: lent B2 answers LentCounted and counts, so the counter reaches 2 after B1 and
    // B2.
    EXPECT_EQ(rows(w.scanList()), (QStringList{u"B1|已清点过|"_s + colour(ScanOutcome::Repeated),
                                               u"ZZZ|无此编号|"_s + colour(ScanOutcome::Unknown),
                                               u"X1|位置不符|"_s + colour(ScanOutcome::Misplaced),
                                               u"B2|借出未还|"_s + colour(ScanOutcome::LentCounted),
                                               u"B1|已清点|"_s + colour(ScanOutcome::Counted)}));
    // The unknown ZZZ has no detail; the misplaced and lent rows carry their place and reader.
    EXPECT_EQ(w.scanList()->topLevelItem(1)->text(4), QString());
    EXPECT_EQ(w.scanList()->topLevelItem(2)->text(4), u"东区分馆 / 三楼"_s);
    EXPECT_EQ(w.scanList()->topLevelItem(3)->text(4), u"读者：R1 张三"_s);
    EXPECT_EQ(w.counter()->text(), u"已清点 2 / 应清点 3"_s);
    EXPECT_TRUE(w.lastAnswer()->text().startsWith(u"B1  已清点过"_s));
    // The field is cleared after each Enter, ready for the next number.
    EXPECT_TRUE(w.numberField()->text().isEmpty());

    // Ctrl+Z in the field is the scan's undo, not the field's.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(target(&w), Qt::Key_Z, Qt::ControlModifier);
    // Four undos remove the repeat, ZZZ, X1 and B2, leaving the first B1 and one scan in the
    // stocktake.
    EXPECT_EQ(rows(w.scanList()), (QStringList{u"B1|已清点|"_s + colour(ScanOutcome::Counted)}));
    EXPECT_EQ(w.counter()->text(), u"已清点 1 / 应清点 3"_s);
    EXPECT_EQ(reload(s).scans, 1);

    // Esc hides the window.
    QTest::keyClick(target(&w), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// "新建清点" from the keyboard: a name, Enter, and the stocktake over the ticked scope.
TEST_P(StocktakeWindowsTest, OpensAStocktakeFromTheDialog) {
    // Adds the holding to this table so the dialog can offer 东区分馆.
    db().execute(u"insert into [馆藏地] ([馆藏地]) values ('东区分馆')"_s);
    NewStocktakeDialog d(db(), u"admin"_s);
    ModalAnswers answers;
    // The success message is answered with Ok in advance.
    answers.button(QMessageBox::Ok);
    showActive(&d);
    QListWidget* holdings = d.holdingList();
    for (int i = 0; i < holdings->count(); ++i)
        if (holdings->item(i)->text() == u"东区分馆"_s)
            holdings->item(i)->setCheckState(Qt::Checked);
    ASSERT_EQ(QApplication::focusWidget(), d.nameField());
    // Ctrl+A selects any name already in the field so the typed name replaces it.
    QTest::keyClick(target(&d), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target(&d), u"east"_s);
    QTest::keyClick(target(&d), Qt::Key_Return);
    // On failure, the message boxes' texts show why.
    ASSERT_NE(d.openedId(), 0) << answers.texts.join(u' ').toStdString();
    // Only X1 is in 东区分馆, so one copy is expected.
    EXPECT_EQ(answers.texts, (QStringList{u"清点建立成功！应清点1册。"_s}));
    const StocktakeInfo s = *loadStocktake(db(), d.openedId());
    EXPECT_EQ(s.name, u"east"_s);
    EXPECT_EQ(s.scope.holdings, (QStringList{u"东区分馆"_s}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The missing list marks by its check boxes and settles the marked rows; the lent list opens
// the return desk of the row's loan by its window key.
TEST_P(StocktakeWindowsTest, TheResultListsAct) {
    const StocktakeInfo s = open({{&ItemKind::books()}, {u"总馆"_s}, {}, {}});
    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    // B2 counted as lent, so the missing list holds B1 and B3.
    ASSERT_EQ(scanner.scan(u"B2"_s).result, ScanOutcome::LentCounted);
    const Home home(temporaryFolder());
    {
        StocktakeResultWindow missing(db(), home, s, stocktakeList(s, StocktakeListKind::Missing),
                                      u"admin"_s);
        showActive(&missing);
        GridModel* m = missing.grid()->model();
        ASSERT_EQ(m->rowCount(), 2);
        // The quick search narrows the list itself.
        missing.searchBar()->textBox()->setText(u"B3"_s);
        // The search leaves only B3, and showAll brings both rows back before one is ticked.
        ASSERT_TRUE(missing.search());
        EXPECT_EQ(m->rowCount(), 1);
        ASSERT_TRUE(missing.showAll());
        ASSERT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        ModalAnswers answers;
        // Yes confirms the settle and Ok closes its result message, which is the second text kept.
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        missing.button(u"注销选中"_s)->click();
        EXPECT_EQ(answers.texts.value(1), u"清点未见馆藏注销成功！共注销1条。"_s);
        EXPECT_EQ(count(u"select count(*) from [书籍资料] where [书籍编号]='B1'"_s), 0);
        // The settled row stays in the grid, marked as settled.
        EXPECT_EQ(m->fieldValue(0, u"处理"_s).toString(), stocktake::kSettled);
    }
    QString openedKey;
    QVariant openedWith;
    // Records the key and argument in place of opening a window.
    InstalledOpener opener([&](const QString& key, const QVariant& argument, QWidget*) {
        openedKey = key;
        openedWith = argument;
    });
    StocktakeResultWindow lent(db(), home, s, stocktakeList(s, StocktakeListKind::Lent),
                               u"admin"_s);
    showActive(&lent);
    // Selects the lent list's one row, B2's loan.
    lent.grid()->view()->setCurrentIndex(lent.grid()->model()->index(0, 0));
    lent.button(u"归还"_s)->click();
    EXPECT_EQ(openedKey, u"BookReturn"_s);
    // The return desk is asked for with the lent item's key.
    EXPECT_EQ(openedWith.toMap().value(u"itemId"_s).toLongLong(), m_lent);
}

CANGSHU_ENGINES(StocktakeWindowsTest);
