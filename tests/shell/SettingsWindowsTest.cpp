/*
 * Tests three settings windows on an in-memory library with the shell tables and a temporary home
 * holding a default configuration. The parameters test checks that the search-kind list follows
 * the tick boxes and that the card switch reaches the ini file at once. The dictionary test checks
 * that an empty new value is refused both on store and on leaving, and is kept for correction. The
 * today test checks the figures shown for a pinned date and the texts handed to the report.
 * Message boxes are answered through ModalAnswers, which is given one answer per expected box.
 */
#include "ShellTables.h"
#include "core/Config.h"
#include "shell/ui/DictionaryWindow.h"
#include "shell/ui/SystemParametersWindow.h"
#include "shell/ui/TodayWindow.h"
#include "support/TestDatabase.h"
#include "widgets/ModalAnswers.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

class SettingsWindows : public ::testing::Test {
protected:
    // Each test gets a fresh home and library. The clock is pinned to 2026-05-01, so figures
    // counted "today" and the date text are the same on every run.
    void SetUp() override {
        home = Home(test::temporaryFolder());
        QDir(home.root()).mkpath(u"set_ini"_s);
        Config::defaults().save(home.iniFile());
        db = Database::openMemory();
        db->clock().setToday(QDate(2026, 5, 1));
        test::createShellTables(*db);
    }
    // Returns the first push button whose caption matches exactly, or nullptr when none does.
    QPushButton* button(QWidget* w, const QString& caption) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    Home home;
    std::unique_ptr<Database> db;
};

TEST_F(SettingsWindows, ParametersWindowBuildsTheKindListAndWritesTheCardSwitchAtOnce) {
    SystemParametersWindow w(*db, home);
    QString sessionKinds;
    // Captures the kind list the window hands on after a successful save, so the test can compare
    // it.
    w.setKindListSaved([&](const QString& k) { sessionKinds = k; });
    w.show();
    auto* kinds = w.findChild<QLineEdit*>(u"kindList"_s);
    EXPECT_EQ(kinds->text(), u"书籍名称,作者信息"_s);
    // Ticking ISBN and unticking 书籍名称 rebuilds the list in the boxes' order.
    w.findChild<QCheckBox*>(u"kind_标准ISBN"_s)->click();
    w.findChild<QCheckBox*>(u"kind_书籍名称"_s)->click();
    w.findChild<QCheckBox*>(u"kind_出版社名"_s)->click();
    EXPECT_EQ(kinds->text(), u"出版社名,作者信息,标准ISBN"_s);

    // The card switch is in the file before any save, and stays after "关闭(&C)".
    w.findChild<QCheckBox*>(u"openCard"_s)->click();
    // The file is read back directly, with no save called, so the switch must already have been
    // written.
    Config config;
    ASSERT_TRUE(Config::load(home.iniFile(), &config));
    EXPECT_TRUE(config.openCardAtLogin);

    // A refusal puts the focus on its box; a save hands the session the new kind list.
    test::ModalAnswers answers;
    // Two OK answers are queued: one for the refusal and one for the later success message.
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    // Both fines are valid, so the zero page size is the only value that is refused.
    w.findChild<QLineEdit*>(u"bookFine"_s)->setText(u"0.1"_s);
    w.findChild<QLineEdit*>(u"periodicalFine"_s)->setText(u"0.1"_s);
    w.findChild<QLineEdit*>(u"pageSize"_s)->setText(u"0"_s);
    // The window is activated so that focusWidget reports where the refusal moved the focus.
    w.activateWindow();
    w.save();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(answers.texts, QStringList{u"每页显示记录数输入错误！"_s});
    EXPECT_EQ(w.focusWidget(), w.findChild<QLineEdit*>(u"pageSize"_s));
    w.findChild<QLineEdit*>(u"pageSize"_s)->setText(u"50"_s);
    w.save();
    EXPECT_EQ(answers.texts.last(), u"保存成功！"_s);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(sessionKinds, u"出版社名,作者信息,标准ISBN"_s);
}

TEST_F(SettingsWindows, DictionaryWindowKeepsAnEmptyValueForCorrection) {
    DictionaryWindow w(*db);
    w.show();
    QTreeWidgetItem* root = w.tree()->topLevelItem(0);
    // The root holds nine dictionaries, checked at both ends.
    ASSERT_EQ(root->childCount(), 9);
    EXPECT_EQ(root->child(0)->text(0), u"馆藏地"_s);
    EXPECT_EQ(root->child(8)->text(0), u"密级"_s);
    ASSERT_TRUE(w.openDictionary(u"存放位置"_s));
    const int before = w.grid()->rowCount();

    // Enter in the grid appends a row; saving it empty is refused and the row stays.
    w.grid()->setFocus();
    // Return in the grid appends one empty row after the existing rows.
    QTest::keyClick(w.grid(), Qt::Key_Return);
    ASSERT_EQ(w.grid()->rowCount(), before + 1);
    test::ModalAnswers answers;
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    EXPECT_FALSE(w.store());
    // Switching to another dictionary also tries to store, so the same refusal shows a second time
    // and the open table does not change.
    EXPECT_FALSE(w.openDictionary(u"密级"_s)); // leaving it asks for the value first
    EXPECT_EQ(answers.texts, (QStringList{u"项目名称不能为空！"_s, u"项目名称不能为空！"_s}));
    EXPECT_EQ(w.openTable(), u"存放位置"_s);
    EXPECT_EQ(w.grid()->rowCount(), before + 1);

    // Once the new cell is filled, leaving stores it, and reopening shows the row kept at the same
    // index.
    w.grid()->item(before, 0)->setText(u"A区3架"_s);
    EXPECT_TRUE(w.openDictionary(u"密级"_s));
    ASSERT_TRUE(w.openDictionary(u"存放位置"_s));
    ASSERT_EQ(w.grid()->rowCount(), before + 1);
    EXPECT_EQ(w.grid()->item(before, 0)->text(), u"A区3架"_s);
}

TEST_F(SettingsWindows, TodayWindowShowsTheFiguresAndHandsThemToItsReport) {
    // One book with 3 copies entered today, and one return today with a fine of 1.25.
    db->execute(u"insert into [书籍资料] ([书籍编号],[藏书总量],[入库时间]) values ('B',3,?)"_s,
                {db->today()});
    db->execute(u"insert into [书籍归还清单] ([读者索引],[归还日期],[罚款金额]) values ('R',?,?)"_s,
                {db->today(), u"1.25"_s});
    TodayWindow w(*db, home);
    w.show();
    EXPECT_EQ(w.dateText(), u"今天日期:2026-05-01"_s);
    // Box 0 shows the 3 copies entered today, box 2 shows 0 because no row feeds it, and box 7
    // shows the 1.25 fine as read-only.
    EXPECT_EQ(w.box(0)->text(), u"3"_s);
    EXPECT_EQ(w.box(2)->text(), u"0"_s);
    EXPECT_EQ(w.box(7)->text(), u"1.25"_s);
    EXPECT_TRUE(w.box(7)->isReadOnly());

    // The report data is built from the window's figures and the date. The date fills two memos,
    // and the data holds exactly 11 texts.
    const report::ReportData data = todayReportData(w.figures(), db->today());
    EXPECT_EQ(data.texts.value(u"Memo1"_s), u"2026-05-01"_s);
    EXPECT_EQ(data.texts.value(u"Memo16"_s), u"2026-05-01"_s);
    EXPECT_EQ(data.texts.value(u"Memo10"_s), u"3"_s);
    EXPECT_EQ(data.texts.value(u"Memo19"_s), u"1.25"_s);
    EXPECT_EQ(data.texts.value(u"Memo29"_s), u"0"_s);
    EXPECT_EQ(data.texts.size(), 11);
}

} // namespace
