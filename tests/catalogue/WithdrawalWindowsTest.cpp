/*
 * Drives the withdrawal and distribution windows as a user would: text is typed into boxes
 * followed by Return, keys are sent with QTest, and ModalAnswers scripts the answers to message
 * boxes and records their texts. Each test gets its own Home folder under the temporary folder,
 * created in SetUp. The tests check that the withdrawal dialog withdraws only the item its search
 * found, which buttons and editable columns the list window offers in query and management modes,
 * and the keyboard path through the distribution dialog down to its stock change.
 */
#include "ButtonRow.h"
#include "CatalogueFixture.h"
#include "ModalAnswers.h"
#include "catalogue/ui/DistributionDialog.h"
#include "catalogue/ui/DistributionListWindow.h"
#include "catalogue/ui/WithdrawalDialog.h"
#include "catalogue/ui/WithdrawalListWindow.h"
#include "core/Home.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace cangshu::test {
namespace {

class WithdrawalWindowsTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The static counter gives each test a folder of its own (zx-1, zx-2 and so on), so no
        // test sees another's files.
        m_home = Home(temporaryFolder() + QStringLiteral("/zx-%1").arg(++s_homes));
        QDir().mkpath(m_home.root());
    }
    // Text is set directly, then Return is pressed so the box's Return handling (search or moving
    // focus) runs as if typed.
    static void typeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The window must be active before focus checks and key events reach it; a failed ASSERT here
    // ends only this helper, not the calling test.
    static void show(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    Home m_home;
    static inline int s_homes = 0;
};
CANGSHU_ENGINES(WithdrawalWindowsTest);

TEST_P(WithdrawalWindowsTest, TheDialogWithdrawsOnlyTheItemItFound) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
             {QStringLiteral("书籍名称"), QStringLiteral("围城")},
             {QStringLiteral("书籍价格"), QStringLiteral("19.50")}});
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B2")},
             {QStringLiteral("书籍名称"), QStringLiteral("边城")}});
    WithdrawalDialog dialog(db(), ItemKind::books());
    dialog.setOperatorName(QStringLiteral("admin"));
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("书籍注销"));
    EXPECT_EQ(dialog.dateBox()->date(), today());
    // Return in the number box runs the search; the found book fills the read-only boxes, with the
    // price 19.50 shown as 19.5.
    typeInto(dialog.numberBox(), QStringLiteral("B1"));
    EXPECT_EQ(dialog.shownBox(0)->text(), QStringLiteral("围城"));
    EXPECT_EQ(dialog.shownBox(3)->text(), QStringLiteral("19.5"));
    dialog.reasonBox()->setText(QStringLiteral("丢失"));

    // Another number typed without a search: nothing is withdrawn.
    dialog.numberBox()->setText(QStringLiteral("B2"));
    {
        // Answers the single message box with Ok and records its text; the refusal comes because
        // B2 was typed without a search.
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_FALSE(dialog.withdrawFound());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请查找要注销的书籍！")});
    }
    dialog.numberBox()->setText(QStringLiteral("B1"));
    {
        ModalAnswers answers;
        // Yes answers the confirmation and Ok the success message, in that order.
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(dialog.withdrawFound());
        EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("是否确定注销当前书籍？"),
                                              QStringLiteral("书籍注销成功！")}));
    }
    // After success the number and shown boxes are cleared, but the reason stays for the next
    // item.
    EXPECT_TRUE(dialog.numberBox()->text().isEmpty());
    EXPECT_TRUE(dialog.shownBox(0)->text().isEmpty());
    EXPECT_EQ(dialog.reasonBox()->text(), QStringLiteral("丢失"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍注销] where [书籍编号]='B1' and "
                                   "[注销原因]='丢失'")),
              1);
    // Only B1 was withdrawn; B2 is still in the catalogue.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 1);
}

TEST_P(WithdrawalWindowsTest, ManagementAndQueryModes) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")}});
    ASSERT_TRUE(
        withdrawItems(db(), ItemKind::books(),
                      {db().scalar(QStringLiteral("select [ID] from [书籍资料]")).toLongLong()},
                      {today(), QStringLiteral("旧"), {}, QStringLiteral("admin")})
            .outcome.ok);
    WithdrawalListWindow window(db(), m_home, ItemKind::books());
    window.setMode(ListMode::Query);
    show(window);
    // Query mode offers only search, output and exit buttons, with no withdraw, reshelve or
    // delete.
    EXPECT_EQ(buttonCaptions(&window),
              (QStringList{QStringLiteral("高级查询"), QStringLiteral("显示全部"),
                           QStringLiteral("选择输出列"), QStringLiteral("导出数据"),
                           QStringLiteral("报表打印"), QStringLiteral("退出操作")}));
    DataGrid* grid = window.grid();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const int reason = grid->model()->columnOfField(QStringLiteral("注销原因"));
    // In query mode even the reason column is read-only.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, reason)) & Qt::ItemIsEditable);

    window.setMode(ListMode::Management);
    EXPECT_EQ(buttonCaptions(&window).mid(0, 4),
              (QStringList{QStringLiteral("书籍注销"), QStringLiteral("单个上架"),
                           QStringLiteral("批量上架"), QStringLiteral("删除记录")}));
    // Management mode makes 注销原因 editable, while the copied item fields such as the title stay
    // read-only.
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, reason)) & Qt::ItemIsEditable);
    const int title = grid->model()->columnOfField(QStringLiteral("书籍名称"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, title)) & Qt::ItemIsEditable);

    // reshelveCurrent acts on the current grid row, so one is selected first.
    grid->view()->setCurrentIndex(grid->model()->index(0, 0));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(window.reshelveCurrent());
        // value(1) gives the second message shown, or an empty string if there was none.
        EXPECT_EQ(answers.texts.value(1), QStringLiteral("书籍上架成功！"));
    }
    // The grid no longer lists the reshelved row.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [书籍编号]='B1'")), 1);

    // The periodical window is the same window with the periodical words.
    WithdrawalListWindow periodicals(db(), m_home, ItemKind::periodicals());
    periodicals.setMode(ListMode::Management);
    show(periodicals);
    // Title and captions come from the periodical kind's words.
    EXPECT_EQ(periodicals.windowTitle(), QStringLiteral("期刊注销管理"));
    EXPECT_EQ(buttonCaptions(&periodicals).mid(0, 3),
              (QStringList{QStringLiteral("期刊注销"), QStringLiteral("期刊上架"),
                           QStringLiteral("删除记录")}));
}

TEST_P(WithdrawalWindowsTest, DistributionFromTheKeyboard) {
    const qint64 id = addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
                               {QStringLiteral("书籍名称"), QStringLiteral("高等数学")},
                               {QStringLiteral("书籍价格"), QStringLiteral("20")},
                               {QStringLiteral("藏书总量"), 8},
                               {QStringLiteral("馆内剩余"), 5}});
    DistributionDialog dialog(db());
    dialog.setOperator(QStringLiteral("admin"));
    show(dialog);
    // Focus starts in the reader box.
    EXPECT_EQ(QApplication::focusWidget(), dialog.readerBox());
    typeInto(dialog.readerBox(), {}); // no reader: typed by hand
    // Return on an empty reader moves on to the name box for a guest typed by hand.
    EXPECT_EQ(QApplication::focusWidget(), dialog.nameBox());
    typeInto(dialog.nameBox(), QStringLiteral("来宾"));
    // Return on an empty type moves on to the quantity box.
    typeInto(dialog.typeBox(), {});
    EXPECT_EQ(QApplication::focusWidget(), dialog.quantityBox());
    // 1.5 is accepted into the box; the error appears only when a book is entered below.
    typeInto(dialog.quantityBox(), QStringLiteral("1.5"));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        typeInto(dialog.bookBox(), QStringLiteral("B1"));
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("发放数量输入错误！")});
    }
    dialog.quantityBox()->setText(QStringLiteral("3"));
    typeInto(dialog.bookBox(), QStringLiteral("B1"));
    ASSERT_EQ(dialog.pendingList()->topLevelItemCount(), 1);
    // Column 2 of the pending list holds the quantity.
    EXPECT_EQ(dialog.pendingList()->topLevelItem(0)->text(2), QStringLiteral("3"));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        // F5 commits the pending list after the Yes confirmation.
        QTest::keyClick(&dialog, Qt::Key_F5);
        EXPECT_EQ(answers.texts.value(1), QStringLiteral("书籍发放成功！"));
    }
    EXPECT_EQ(dialog.pendingList()->topLevelItemCount(), 0);
    // The quantity is kept for the next entry while the pending list is emptied.
    EXPECT_EQ(dialog.quantityBox()->text(), QStringLiteral("3"));
    // Remaining copies drop from 5 by the 3 handed out, to 2.
    EXPECT_EQ(count(QStringLiteral("select [馆内剩余] from [书籍资料] where [ID]=?"), {id}), 2);

    DistributionListWindow list(db(), m_home);
    list.setMode(ListMode::Query);
    show(list);
    EXPECT_FALSE(buttonCaptions(&list).contains(QStringLiteral("删除记录")));
    // The partial text "来" matches the guest name "来宾", giving one row.
    list.searchBox(QStringLiteral("reader"))->setText(QStringLiteral("来"));
    EXPECT_TRUE(list.searchReader());
    EXPECT_EQ(list.grid()->model()->rowCount(), 1);
}

} // namespace
} // namespace cangshu::test
