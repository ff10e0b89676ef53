/*
 * Drives the circulation windows through keys, scans and the widgets an operator would use,
 * against the fixture database. Covered are lending, returning, renewing, deposits, the deposit
 * journal, pick lists and held-loan lists, for books, periodicals and audio-visual items. The
 * helpers send keys to the focused widget and type scans that end in Return. ModalAnswers answers
 * each message box or dialog the windows open, in the order its answers are queued, and keeps the
 * texts shown for comparison. Results are checked both in the widgets and in the tables the
 * windows write.
 */
#include "LibraryFixture.h"

#include <QAbstractButton>

#include "ButtonRow.h"
#include "ModalAnswers.h"
#include "circulation/ui/DepositJournalWindow.h"
#include "circulation/ui/DepositWindow.h"
#include "circulation/ui/HeldLoansWindow.h"
#include "circulation/ui/LendWindow.h"
#include "circulation/ui/ReaderPanel.h"
#include "circulation/ui/RenewWindow.h"
#include "circulation/ui/ReturnWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/PickList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Keys go where the operator's keyboard would send them: the window's focus widget.
QWidget* target(QWidget* window) {
    // Falls back to the window itself when nothing inside it has focus, so keys are still
    // delivered.
    QWidget* w = window->focusWidget();
    return w ? w : window;
}
void press(QWidget* window, Qt::Key key) {
    QTest::keyClick(target(window), key);
}
// Scanners type ASCII; Chinese arrives through an input method, as committed text.
void scan(QWidget* window, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(target(window));
    // The pattern matches text made only of printable ASCII, space through tilde. Any other text
    // is inserted whole into a focused line edit, the way an input method commits it. Everything
    // else is typed key by key.
    if (edit && !text.contains(QRegularExpression(QStringLiteral("^[ -~]*$"))))
        edit->insert(text);
    else
        QTest::keyClicks(target(window), text);
    // The closing Return is what triggers the focused field's lookup.
    press(window, Qt::Key_Return);
}
void showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    // EXPECT rather than ASSERT: a window that is never exposed fails the test but lets it go on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}
QString cell(QTreeWidget* list, int row, int column) {
    // Reads a top-level row, which must exist.
    return list->topLevelItem(row)->text(column);
}

} // namespace

class DeskWindowsTest : public LibraryTest {
protected:
    // Desk settings are loaded for the operator admin, the name later found in written rows.
    DeskSettings settings() { return loadDeskSettings(db(), QStringLiteral("admin")); }
    // Counts a reader's open rows in the book loan table.
    int loans(const QString& reader) {
        return count(QStringLiteral("select count(*) from [书籍借阅清单] where [读者索引]=?"),
                     {reader});
    }
    // Reads a book's shelf status by id.
    QString status(qint64 id) {
        return value(QStringLiteral("select [在馆状态] from [书籍资料] where [ID]=?"), {id})
            .toString();
    }
};

TEST_P(DeskWindowsTest, LendsTwoBooksWithTheKeyboardOnly) {
    addReader(QStringLiteral("R1"));
    const qint64 a = addBook(QStringLiteral("0001")), b = addBook(QStringLiteral("0002"));
    LendWindow w(db(), ItemKind::books(), settings());
    showActive(&w);

    // F3 focuses the item number field and F2 the reader number field, with no mouse involved.
    press(&w, Qt::Key_F3);
    EXPECT_EQ(w.focusWidget(), w.numberField());
    press(&w, Qt::Key_F2);
    ASSERT_EQ(w.focusWidget(), w.readerPanel()->numberField());
    scan(&w, QStringLiteral("R1"));
    // The reader lookup fills the panel: this reader may borrow 5 and holds none yet.
    EXPECT_EQ(w.readerPanel()->nameChoice()->currentText(), QStringLiteral("读者R1"));
    EXPECT_EQ(w.readerPanel()->field(QStringLiteral("可借数量"))->text(), QStringLiteral("5"));
    EXPECT_EQ(w.readerPanel()->field(QStringLiteral("已借数量"))->text(), QStringLiteral("0"));
    EXPECT_EQ(w.focusWidget(), w.numberField()); // the lookup moves on by itself

    press(&w, Qt::Key_F3);
    scan(&w, QStringLiteral("0001"));
    scan(&w, QStringLiteral("0002"));
    QTreeWidget* list = w.pendingList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Rows appear in scan order: the second scan is row 1, with its number and title.
    EXPECT_EQ(cell(list, 1, 0), QStringLiteral("0002"));
    EXPECT_EQ(cell(list, 1, 1), QStringLiteral("书0002"));
    // The due date is today plus 30 days, shown as yyyy-MM-dd in column 5.
    EXPECT_EQ(cell(list, 0, 5), today().addDays(30).toString(QStringLiteral("yyyy-MM-dd")));
    // Each accepted scan empties the number field for the next scan.
    EXPECT_TRUE(w.numberField()->text().isEmpty());

    // One Ok is queued for the success box that F5 brings.
    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    press(&w, Qt::Key_F5);
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("书籍借阅成功！")});
    // Both pending books are now R1's loans and marked as lent.
    EXPECT_EQ(loans(QStringLiteral("R1")), 2);
    EXPECT_EQ(status(a), QStringLiteral("借出"));
    EXPECT_EQ(status(b), QStringLiteral("借出"));
    // Cleared for the next reader.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(w.readerPanel()->numberField()->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), w.readerPanel()->numberField());

    // Escape closes the window.
    press(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(DeskWindowsTest, PendingListChoosesRemovesAndForgetsARefusedReader) {
    addReader(QStringLiteral("R1"));
    ReaderRow lost;
    lost.number = QStringLiteral("L1");
    lost.status = QStringLiteral("挂失");
    addReader(lost);
    // Both titles contain 数据结构, so a title scan of it matches two books.
    addBook(QStringLiteral("0001"), QStringLiteral("在馆"), 1, QStringLiteral("数据结构"));
    addBook(QStringLiteral("0002"), QStringLiteral("在馆"), 1, QStringLiteral("数据结构习题"));
    LendWindow w(db(), ItemKind::books(), settings());
    showActive(&w);
    scan(&w, QStringLiteral("R1"));

    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    scan(&w, QStringLiteral("0001"));
    scan(&w, QStringLiteral("0001")); // the same copy twice
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("此书已经在借阅列表中！")});
    EXPECT_EQ(w.pendingList()->topLevelItemCount(), 1);

    // A title matching two books offers both; the operator picks the second.
    QStringList offered;
    // The chooser is answered in code: it collects the offered numbers, selects row 1 and chooses,
    // as the operator would.
    answers.then([&](QWidget* dialog) {
        auto* chooser = qobject_cast<ItemChooser*>(dialog);
        ASSERT_NE(chooser, nullptr);
        QTableView* view = chooser->grid()->view();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            offered
                << chooser->grid()->model()->fieldValue(r, QStringLiteral("书籍编号")).toString();
        view->setCurrentIndex(view->model()->index(1, 0));
        chooser->choose();
    });
    // A title search starts from the title field, so focus is moved there first.
    w.titleField()->setFocus();
    scan(&w, QStringLiteral("数据结构"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    ASSERT_EQ(w.pendingList()->topLevelItemCount(), 2);
    EXPECT_EQ(cell(w.pendingList(), 1, 0), QStringLiteral("0002"));

    // F6 removes the current row, here 0001, leaving 0002 alone.
    w.pendingList()->setCurrentItem(w.pendingList()->topLevelItem(0));
    press(&w, Qt::Key_F6);
    ASSERT_EQ(w.pendingList()->topLevelItemCount(), 1);
    EXPECT_EQ(cell(w.pendingList(), 0, 0), QStringLiteral("0002"));

    // A refused reader leaves nothing that F5 could lend to anyone.
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    press(&w, Qt::Key_F2);
    // The field is emptied so that the scanned L1 is the whole reader number.
    w.readerPanel()->numberField()->clear();
    scan(&w, QStringLiteral("L1"));
    // The refusal clears the pending list and the panel, so the earlier pick of 0002 cannot be
    // lent to anyone.
    EXPECT_EQ(w.pendingList()->topLevelItemCount(), 0);
    EXPECT_TRUE(w.readerPanel()->field(QStringLiteral("可借数量"))->text().isEmpty());
    press(&w, Qt::Key_F5);
    // mid(1) skips the duplicate-copy message from earlier.
    EXPECT_EQ(answers.texts.mid(1), (QStringList{QStringLiteral("该读者已经挂失！"),
                                                 QStringLiteral("请先输入读者编号！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);
    EXPECT_TRUE(answers.done());
}

// A scanner types over whatever the focused field shows: a refused lookup leaves its text
// selected, and a reader lookup leaves the book field empty.
TEST_P(DeskWindowsTest, ScansAfterARefusalReplaceTheFieldsText) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    addBook(QStringLiteral("00000014"));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("0009"), QStringLiteral("借出")), today(),
            today().addDays(30));
    LendWindow w(db(), ItemKind::books(), settings());
    showActive(&w);
    ModalAnswers answers;
    // Two Oks are queued for the two refusals that follow.
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    scan(&w, QStringLiteral("R1"));
    scan(&w, QStringLiteral("XYZ"));
    EXPECT_EQ(answers.texts.value(0), QStringLiteral("没有找到该书籍编号！"));
    EXPECT_EQ(w.focusWidget(), w.numberField());
    // The refused number stays selected, so the next scan types over it.
    EXPECT_EQ(w.numberField()->selectedText(), QStringLiteral("XYZ"));

    press(&w, Qt::Key_F2);
    // R2 replaces R1 in the reader field, and the lookup empties the book field that still showed
    // XYZ.
    scan(&w, QStringLiteral("R2"));
    EXPECT_EQ(w.readerPanel()->nameChoice()->currentText(), QStringLiteral("读者R2"));
    EXPECT_EQ(w.focusWidget(), w.numberField());
    EXPECT_TRUE(w.numberField()->text().isEmpty());
    // The following scan lands in that empty field and adds the book.
    scan(&w, QStringLiteral("00000014"));
    EXPECT_EQ(w.pendingList()->topLevelItemCount(), 1);

    // An unknown reader: the number stays selected for the next card.
    press(&w, Qt::Key_F2);
    scan(&w, QStringLiteral("NOPE"));
    EXPECT_EQ(answers.texts.value(1), QStringLiteral("没有找到该读者编号！"));
    EXPECT_EQ(w.focusWidget(), w.readerPanel()->numberField());
    EXPECT_EQ(w.readerPanel()->numberField()->selectedText(), QStringLiteral("NOPE"));

    ReturnWindow back(db(), ItemKind::books(), settings());
    showActive(&back);
    // XYZ is left in the return desk's number field to check that a reader lookup clears it there
    // too.
    back.numberField()->setText(QStringLiteral("XYZ"));
    press(&back, Qt::Key_F2);
    scan(&back, QStringLiteral("R1"));
    EXPECT_EQ(back.focusWidget(), back.numberField());
    EXPECT_TRUE(back.numberField()->text().isEmpty());
}

TEST_P(DeskWindowsTest, ReturnsAnOverdueLoanAfterDeductingTheChargesFromTheDeposit) {
    setReturnMode(1);
    // A reader type charging 0.1 rent and 0.5 fine per day; the reader below has a deposit of 20.
    addType({QStringLiteral("按日"), 5, 30, 1, 15, QStringLiteral("0.1"), QStringLiteral("0.5")});
    ReaderRow reader;
    reader.number = QStringLiteral("R1");
    reader.type = QStringLiteral("按日");
    reader.deposit = 20;
    addReader(reader);
    const qint64 late = addBook(QStringLiteral("0001"), QStringLiteral("借出"));
    const qint64 fresh = addBook(QStringLiteral("0002"), QStringLiteral("借出"));
    // The late loan was lent 40 days ago and was due 10 days ago. The fresh loan was lent 2 days
    // ago and is due in 28.
    addLoan(QStringLiteral("R1"), late, today().addDays(-40), today().addDays(-10));
    addLoan(QStringLiteral("R1"), fresh, today().addDays(-2), today().addDays(28));
    ReturnWindow w(db(), ItemKind::books(), settings());
    showActive(&w);

    // List-all mode: a scanned book brings all of its borrower's loans, ticked.
    press(&w, Qt::Key_F3);
    scan(&w, QStringLiteral("0001"));
    EXPECT_EQ(w.readerPanel()->numberField()->text(), QStringLiteral("R1"));
    QTreeWidget* list = w.returnList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Columns 8 to 11 hold days lent, rent, overdue days and fine. The late loan bills its 30 days
    // up to the due date, 30 × 0.1 = 3.00, and 10 late days, 10 × 0.5 = 5.00.
    const QStringList overdue{cell(list, 0, 8), cell(list, 0, 9), cell(list, 0, 10),
                              cell(list, 0, 11)};
    // Amounts read as amounts: two decimals, every time.
    EXPECT_EQ(overdue, (QStringList{"30", "3.00", "10", "5.00"}));
    const QStringList current{cell(list, 1, 8), cell(list, 1, 9), cell(list, 1, 10),
                              cell(list, 1, 11)};
    // The fresh loan: 2 × 0.1 = 0.20, not overdue, so no fine.
    EXPECT_EQ(current, (QStringList{"2", "0.20", QStringLiteral("未超期"), "0.00"}));
    // Totals over ticked rows: fines 5.00, rents 3.00 + 0.20 = 3.20, together 8.20.
    EXPECT_EQ(w.finesLabel()->text(), QStringLiteral("5.00"));
    EXPECT_EQ(w.rentsLabel()->text(), QStringLiteral("3.20"));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("8.20"));

    // Unticking lowers the totals by the row's amounts.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(w.rentsLabel()->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("8.00"));

    ModalAnswers answers;
    QStringList prefilled;
    // Answers are queued in order: the deposit dialog's handler, Yes to the deduct confirmation,
    // and Ok to the success box.
    answers
        .then([&](QWidget* dialog) {
            auto* d = qobject_cast<DepositWindow*>(dialog);
            ASSERT_NE(d, nullptr);
            prefilled << d->numberField()->text() << d->amountField()->text()
                      << d->noteField()->toPlainText() << d->balanceField()->text();
            // The dialog opens in deduct mode for R1 with the ticked total, 8.00, and the balance
            // of 20.00.
            EXPECT_TRUE(d->deductButton()->isChecked());
            d->findChild<QPushButton*>(QStringLiteral("确定"))->click();
        })
        .button(QMessageBox::Yes)
        .button(QMessageBox::Ok);
    w.findChild<QPushButton*>(QStringLiteral("从押金里扣"))->click();
    EXPECT_EQ(prefilled, (QStringList{"R1", "8.00", QStringLiteral("书籍租金罚款"), "20.00"}));
    EXPECT_EQ(answers.texts,
              (QStringList{QStringLiteral("是否确定扣押金？"), QStringLiteral("操作成功！")}));
    // The balance becomes 20 − 8 = 12, and the deposit journal records the deduction as −8.
    EXPECT_EQ(money(QStringLiteral("select [押金金额] from [读者资料] where [读者编号]='R1'")),
              Money::fromYuan(12));
    EXPECT_EQ(money(QStringLiteral("select [充押金额] from [读者充押金] where [读者编号]='R1'")),
              Money::fromYuan(-8));

    answers.button(QMessageBox::Ok);
    // Only the still-ticked late loan is returned; the unticked fresh loan stays lent with R1.
    press(&w, Qt::Key_F5);
    EXPECT_EQ(answers.texts.last(), QStringLiteral("书籍归还成功！"));
    const auto history = db().rows(QStringLiteral("select * from [书籍归还清单]"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value(QStringLiteral("书籍索引")).toLongLong(), late);
    EXPECT_EQ(history[0].value(QStringLiteral("借出天数")).toInt(), 30);
    EXPECT_EQ(Money::fromVariant(history[0].value(QStringLiteral("租金金额"))), Money::fromYuan(3));
    EXPECT_EQ(history[0].value(QStringLiteral("超期天数")).toString(), QStringLiteral("10"));
    EXPECT_EQ(Money::fromVariant(history[0].value(QStringLiteral("罚款金额"))), Money::fromYuan(5));
    EXPECT_EQ(status(late), QStringLiteral("在馆"));
    EXPECT_EQ(status(fresh), QStringLiteral("借出"));
    EXPECT_EQ(loans(QStringLiteral("R1")), 1);
    // After the return the list is emptied and the totals reset.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("0.00"));
}

// Collects the headers of visible columns only, in column order; hidden columns such as ID are
// left out.
QStringList shownTitles(QTreeWidget* list) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c))
            out << list->headerItem()->text(c);
    return out;
}

TEST_P(DeskWindowsTest, LendsAndReturnsAPeriodicalThroughTheSameWindows) {
    setReturnMode(1);
    addReader(QStringLiteral("R1"));
    // A periodical with one copy on the shelf, inserted directly; insert returns the new row's ID.
    const qint64 id = db().insert(
        QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], [在馆状态], [馆内剩余], "
                       "[借出次数]) values ('P1', '读者文摘', '在馆', 1, 0)"),
        {}, QStringLiteral("ID"));
    LendWindow lend(db(), ItemKind::periodicals(), settings());
    showActive(&lend);
    // The same window class takes its title and columns from the item kind.
    EXPECT_EQ(lend.windowTitle(), QStringLiteral("期刊借阅"));
    EXPECT_EQ(shownTitles(lend.pendingList()),
              (QStringList{QStringLiteral("期刊编号"), QStringLiteral("期刊名称"),
                           QStringLiteral("期刊类型"), QStringLiteral("期刊价格"),
                           QStringLiteral("出版社"), QStringLiteral("应还日期")}));
    scan(&lend, QStringLiteral("R1"));
    // For periodicals this reader may borrow 3.
    EXPECT_EQ(lend.readerPanel()->field(QStringLiteral("可借数量"))->text(), QStringLiteral("3"));
    scan(&lend, QStringLiteral("P1"));
    ASSERT_EQ(lend.pendingList()->topLevelItemCount(), 1);
    // The periodical due date is today plus 14 days.
    EXPECT_EQ(cell(lend.pendingList(), 0, 5),
              today().addDays(14).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(lend.numberField()->selectedText(), QStringLiteral("P1")); // kept for a rescan
    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    press(&lend, Qt::Key_F5);
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("期刊借阅成功！")});

    ReturnWindow back(db(), ItemKind::periodicals(), settings());
    showActive(&back);
    EXPECT_EQ(back.windowTitle(), QStringLiteral("期刊归还"));
    EXPECT_EQ(shownTitles(back.returnList()).first(), QStringLiteral("期刊编号"));
    press(&back, Qt::Key_F3);
    // In list-all mode the scanned periodical brings R1's one loan.
    scan(&back, QStringLiteral("P1"));
    ASSERT_EQ(back.returnList()->topLevelItemCount(), 1);
    answers.button(QMessageBox::Ok);
    press(&back, Qt::Key_F5);
    EXPECT_EQ(answers.texts.last(), QStringLiteral("期刊归还成功！"));
    // The return empties the periodical loan table, writes one history row and puts the issue back
    // on the shelf.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊借阅清单]")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊归还清单] where [期刊索引]=?"), {id}),
              1);
    EXPECT_EQ(value(QStringLiteral("select [在馆状态] from [期刊资料] where [ID]=?"), {id}),
              QStringLiteral("在馆"));

    // Audio-visual items are returned without charges: none are shown.
    ReturnWindow media(db(), ItemKind::audioVisual(), settings());
    EXPECT_EQ(media.windowTitle(), QStringLiteral("音像、资料、物品归还"));
    // The visible columns stop at 借出天数, with no rent, overdue or fine columns.
    EXPECT_EQ(
        shownTitles(media.returnList()),
        (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类型"),
                     QStringLiteral("价格"), QStringLiteral("出版社"), QStringLiteral("借阅日期"),
                     QStringLiteral("应还日期"), QStringLiteral("借出天数")}));
    EXPECT_TRUE(media.findChild<QPushButton*>(QStringLiteral("从押金里扣"))->isHidden());
}

TEST_P(DeskWindowsTest, CardThenBookListsOnlyTheScannedLoansOnce) {
    setReturnMode(0);
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    const qint64 a = addBook(QStringLiteral("0001"), QStringLiteral("借出"));
    const qint64 b = addBook(QStringLiteral("0002"), QStringLiteral("借出"));
    const qint64 other = addBook(QStringLiteral("0003"), QStringLiteral("借出"));
    addLoan(QStringLiteral("R1"), a, today(), today().addDays(30));
    addLoan(QStringLiteral("R1"), b, today(), today().addDays(30));
    addLoan(QStringLiteral("R2"), other, today(), today().addDays(30));
    ReturnWindow w(db(), ItemKind::books(), settings());
    showActive(&w);

    scan(&w, QStringLiteral("R1"));
    // Card-then-book mode: the reader lookup lists nothing yet, but the panel counts 2 loans and
    // focus moves to the number field.
    EXPECT_EQ(w.returnList()->topLevelItemCount(), 0);
    EXPECT_EQ(w.focusWidget(), w.numberField());
    EXPECT_EQ(w.readerPanel()->field(QStringLiteral("借阅数量"))->text(), QStringLiteral("2"));

    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    // 0004 has no loan, so scanning it is refused as not lent.
    addBook(QStringLiteral("0004"));
    scan(&w, QStringLiteral("0002"));
    scan(&w, QStringLiteral("0003")); // lent to someone else: nothing, silently
    scan(&w, QStringLiteral("0002")); // the same loan again
    scan(&w, QStringLiteral("9999")); // no such book
    scan(&w, QStringLiteral("0004")); // on the shelf
    // Of five scans only the first 0002 is listed. The foreign 0003 raised no box, so three
    // messages were shown.
    ASSERT_EQ(w.returnList()->topLevelItemCount(), 1);
    EXPECT_EQ(cell(w.returnList(), 0, 1), QStringLiteral("0002"));
    EXPECT_EQ(cell(w.returnList(), 0, 8), QStringLiteral("1")); // lent today counts one day
    EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("此书已经在归还列表中！"),
                                          QStringLiteral("没有找到该书籍编号！"),
                                          QStringLiteral("此书还没有借出！")}));

    answers.button(QMessageBox::Ok);
    press(&w, Qt::Key_F5);
    EXPECT_EQ(answers.texts.last(), QStringLiteral("书籍归还成功！"));
    // Only the scanned b is returned; a stays lent to R1.
    EXPECT_EQ(status(b), QStringLiteral("在馆"));
    EXPECT_EQ(status(a), QStringLiteral("借出"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍归还清单]")), 1);
}

TEST_P(DeskWindowsTest, RenewsTickedLoansThatHaveRenewalsLeft) {
    addReader(QStringLiteral("R1"));
    // The two loans differ only in their last argument, 0 for open and 1 for usedUp; column 9
    // shows usedUp's 1, and open's count becomes 1 after its renewal.
    const qint64 open = addLoan(QStringLiteral("R1"), addBook(QStringLiteral("0001"), "借出"),
                                today().addDays(-5), today().addDays(25), 1, 0);
    const qint64 usedUp = addLoan(QStringLiteral("R1"), addBook(QStringLiteral("0002"), "借出"),
                                  today().addDays(-5), today().addDays(25), 1, 1);
    RenewWindow w(db(), ItemKind::books(), settings());
    showActive(&w);
    scan(&w, QStringLiteral("R1"));
    // This reader's type grants 15 days per renewal.
    EXPECT_EQ(w.readerPanel()->field(QStringLiteral("允许续借天"))->text(), QStringLiteral("15"));
    QTreeWidget* list = w.renewalList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Loans start unticked on the renewal desk.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(cell(list, 1, 9), QStringLiteral("1"));

    ModalAnswers answers;
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    // Only the used-up loan ticked: it is unticked and nothing is renewed.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    press(&w, Qt::Key_F5);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // 选中全部 ticks every row, usedUp included, yet F5 renews only open.
    w.findChild<QPushButton*>(QStringLiteral("选中全部"))->click();
    press(&w, Qt::Key_F5);
    // The first message comes from F5 with only usedUp ticked; the second from the renewal of
    // open.
    EXPECT_EQ(answers.texts,
              (QStringList{QStringLiteral("请选中要续借的书籍！达到续借次数的书籍将不能续借！"),
                           QStringLiteral("书籍续借成功！")}));
    const auto renewed =
        db().row(QStringLiteral("select * from [书籍借阅清单] where [序号]=?"), {open});
    // The renewal counts one more, restarts the loan today and sets the due date 15 days on.
    EXPECT_EQ(renewed->value(QStringLiteral("已经续借")).toInt(), 1);
    EXPECT_EQ(renewed->value(QStringLiteral("借阅日期")).toDate(), today());
    EXPECT_EQ(renewed->value(QStringLiteral("应还日期")).toDate(), today().addDays(15));
    const auto kept =
        db().row(QStringLiteral("select * from [书籍借阅清单] where [序号]=?"), {usedUp});
    // usedUp keeps its old due date.
    EXPECT_EQ(kept->value(QStringLiteral("应还日期")).toDate(), today().addDays(25));
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_P(DeskWindowsTest, DepositWindowRefusesBadInputAndRecordsAConfirmedPayment) {
    ReaderRow reader;
    reader.number = QStringLiteral("R1");
    reader.deposit = 20;
    addReader(reader);
    DepositWindow d(db());
    d.setOperatorName(QStringLiteral("admin"));
    d.show();

    struct Case {
        QString number, amount, message;
    };
    // Blank or zero amounts ask for an amount. Letters, negative values and exponent notation are
    // refused as wrong.
    const Case refusals[] = {
        {"", "5", QStringLiteral("请先输入读者编号！")},
        {"R1", "", QStringLiteral("请输入充扣金额！")},
        {"R1", "0", QStringLiteral("请输入充扣金额！")},
        {"R1", "abc", QStringLiteral("金额输入错误！")},
        {"R1", "-5", QStringLiteral("金额输入错误！")},
        {"R1", "1e3", QStringLiteral("金额输入错误！")},
    };
    // Each case gets its own ModalAnswers, so texts holds only that case's message.
    for (const Case& c : refusals) {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        d.numberField()->setText(c.number);
        // An empty number is left unqueried, so its case reaches the missing-reader message.
        if (!c.number.isEmpty())
            d.queryReader();
        d.amountField()->setText(c.amount);
        // record() returns false for every refusal.
        EXPECT_FALSE(d.record());
        EXPECT_EQ(answers.texts, QStringList{c.message}) << c.amount.toStdString();
    }

    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        d.numberField()->setText(QStringLiteral("NOPE"));
        // An unknown number fails the query with its own message.
        EXPECT_FALSE(d.queryReader());
        EXPECT_EQ(answers.texts,
                  QStringList{QStringLiteral("没有找到该读者，请重新输入读者编号！")});
    }

    d.numberField()->setText(QStringLiteral("R1"));
    ASSERT_TRUE(d.queryReader());
    // The balance shows with two decimals.
    EXPECT_EQ(d.balanceField()->text(), QStringLiteral("20.00"));
    d.amountField()->setText(QStringLiteral("100"));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No); // cancelled: nothing changes, the contents stay
        EXPECT_FALSE(d.record());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否确定充押金？")});
        EXPECT_EQ(d.amountField()->text(), QStringLiteral("100"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from [读者充押金]")), 0);
    }
    {
        ModalAnswers answers;
        // Yes confirms the payment and Ok closes the success box.
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(d.record());
        EXPECT_EQ(answers.texts.last(), QStringLiteral("操作成功！"));
    }
    // The balance becomes 20 + 100 = 120, and the journal row keeps the operator name set above.
    EXPECT_EQ(money(QStringLiteral("select [押金金额] from [读者资料] where [读者编号]='R1'")),
              Money::fromYuan(120));
    EXPECT_EQ(value(QStringLiteral("select [操作员] from [读者充押金]")).toString(),
              QStringLiteral("admin"));
    // After recording, the window is reset for the next reader.
    EXPECT_TRUE(d.numberField()->text().isEmpty());
    EXPECT_EQ(d.balanceField()->text(), QStringLiteral("0.00"));
}

// Opened again after a recording, the window waits for the next card, and Enter on a
// focused "确定" records as a click would.
TEST_P(DeskWindowsTest, DepositWindowOpensOnTheNumberAndEnterOnOkRecords) {
    addReader(QStringLiteral("R1"));
    DepositWindow d(db());
    d.setOperatorName(QStringLiteral("admin"));
    // The second round shows the window again after the first recording has hidden it.
    for (int round = 0; round < 2; ++round) {
        showActive(&d);
        ASSERT_EQ(d.focusWidget(), d.numberField()) << round;
        scan(&d, QStringLiteral("R1"));
        // A successful reader lookup moves focus on to the amount.
        ASSERT_EQ(d.focusWidget(), d.amountField());
        QTest::keyClicks(d.amountField(), QStringLiteral("10"));
        // Tab on to 确定, past the date, operator and remark.
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("确定"));
        ASSERT_TRUE(ok);
        ok->setFocus();
        ModalAnswers answers;
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        // Return on the focused 确定 runs the recording: Yes confirms, Ok closes the success box,
        // and the window hides.
        press(&d, Qt::Key_Return);
        EXPECT_EQ(answers.texts.value(1), QStringLiteral("操作成功！")) << round;
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者充押金]")), 2);
}

TEST_P(DeskWindowsTest, JournalDeletesRowsOnlyInManagementMode) {
    ReaderRow reader;
    reader.number = QStringLiteral("R1");
    reader.deposit = 50;
    addReader(reader);
    DepositRequest pay;
    pay.readerNumber = QStringLiteral("R1");
    pay.amountText = QStringLiteral("1234.5");
    pay.operatorName = QStringLiteral("admin");
    // Recorded through recordDeposit rather than a window, so the balance becomes 50 + 1234.5 =
    // 1284.5.
    ASSERT_TRUE(recordDeposit(db(), pay).ok);

    DepositJournalWindow w(db(), Home(QString()));
    w.setManagement(false);
    w.show();
    // Outside management mode the payment and delete buttons are hidden.
    EXPECT_FALSE(w.button(QStringLiteral("充押金"))->isVisible());
    EXPECT_FALSE(w.button(QStringLiteral("删除记录"))->isVisible());
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    const QModelIndex amount = w.grid()->model()->index(0, 3);
    // The journal grid shows amounts as currency, with a thousands separator and two decimals.
    EXPECT_EQ(amount.data().toString(), QStringLiteral("￥1,234.50"));
    w.grid()->view()->setCurrentIndex(amount);
    // Outside management mode deletion is refused even with a row current.
    EXPECT_FALSE(w.deleteCurrent());

    w.setManagement(true);
    EXPECT_TRUE(w.button(QStringLiteral("删除记录"))->isVisible());
    // In management mode the button row gains 充押金 and 删除记录 ahead of the common buttons.
    EXPECT_EQ(buttonCaptions(&w), (QStringList{"充押金", "删除记录", "高级查询", "显示全部",
                                               "选择输出列", "导出数据", "报表打印", "退出操作"}));
    ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    // Deletion asks for confirmation; Yes removes the journal row.
    EXPECT_TRUE(w.deleteCurrent());
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否确定删除当前记录？")});
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    // The balance keeps the payment.
    EXPECT_EQ(money(QStringLiteral("select [押金金额] from [读者资料] where [读者编号]='R1'")),
              Money::parse(QStringLiteral("1284.5")).value());
}

TEST_P(DeskWindowsTest, ReaderPickListSearchesByTheChosenFieldAndOperator) {
    // Three readers that differ only in number and their last field, the name that is searched
    // below.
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
    addReader({QStringLiteral("R3"),
               QStringLiteral("学生"),
               QStringLiteral("正常"),
               QStringLiteral("是"),
               {},
               0,
               QStringLiteral("张无忌")});
    // With no search yet, the pick list shows all three readers.
    PickList pick(db(), readerPickList());
    EXPECT_EQ(pick.grid()->model()->rowCount(), 3);
    pick.fieldBox()->setCurrentText(QStringLiteral("读者姓名"));

    struct Case {
        const char* op;
        QString text;
        int rows;
    };
    // 模糊匹配 finds names containing 张 (张三 and 张无忌); = matches one name exactly; <> keeps the other
    // two.
    const Case cases[] = {{"模糊匹配", QStringLiteral("张"), 2},
                          {"=", QStringLiteral("张三"), 1},
                          {"<>", QStringLiteral("张三"), 2}};
    for (const Case& c : cases) {
        pick.operatorBox()->setCurrentText(QString::fromUtf8(c.op));
        pick.textBox()->setText(c.text);
        EXPECT_TRUE(pick.search());
        EXPECT_EQ(pick.grid()->model()->rowCount(), c.rows) << c.op;
    }
    // A blank text does not search.
    pick.textBox()->setText(QStringLiteral("  "));
    EXPECT_FALSE(pick.search());

    pick.operatorBox()->setCurrentText(QStringLiteral("="));
    pick.textBox()->setText(QStringLiteral("李四"));
    ASSERT_TRUE(pick.search());
    EXPECT_TRUE(pick.choose());
    // chosen() yields the reader number, not the name that was searched.
    EXPECT_EQ(pick.chosen(), QStringLiteral("R2"));
}

TEST_P(DeskWindowsTest, HeldLoansListTheReadersOwnLoansAndTheDesksFitTheScreen) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("0001"), QStringLiteral("借出")), today(),
            today().addDays(30));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("0002"), QStringLiteral("借出")), today(),
            today().addDays(30));
    addLoan(QStringLiteral("R2"), addBook(QStringLiteral("0003"), QStringLiteral("借出")), today(),
            today().addDays(30));
    LendWindow lend(db(), ItemKind::books(), settings());
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        lend.showHeldLoans(); // no reader number yet
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请先输入读者编号！")});
    }
    // Only R1's two loans are listed, not R2's.
    HeldLoansWindow held(db(), ItemKind::books(), QStringLiteral("R1"));
    ASSERT_EQ(held.grid()->model()->rowCount(), 2);
    EXPECT_EQ(held.grid()->model()->fieldValue(1, QStringLiteral("书籍编号")).toString(),
              QStringLiteral("0002"));
    QCoreApplication::processEvents(); // the footer follows the load
    // The footer under column 3 reads 2, matching the two rows.
    EXPECT_EQ(held.grid()->footerText(3), QStringLiteral("2"));

    // Each desk's minimum size must fit within a 1366 × 768 screen.
    const QSize screen(1366, 768);
    ReturnWindow back(db(), ItemKind::books(), settings());
    RenewWindow renew(db(), ItemKind::books(), settings());
    DepositWindow deposit(db());
    for (QWidget* w : std::initializer_list<QWidget*>{&lend, &back, &renew, &deposit}) {
        EXPECT_LE(w->minimumSizeHint().width(), screen.width()) << w->windowTitle().toStdString();
        EXPECT_LE(w->minimumSizeHint().height(), screen.height()) << w->windowTitle().toStdString();
    }
}

// The periodical and audio-visual desks: their own titles and columns, the periodical pick
// list, and the periodical grid of the held loans.
TEST_P(DeskWindowsTest, PeriodicalAndAudioVisualDesksShowTheirOwnListsAndColumns) {
    addReader(QStringLiteral("R1"));
    // Q1 is lent, with 0 on the shelf, and gets its loan row by a raw insert. Q2 is on the shelf.
    const qint64 issue = db().insert(
        QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], [期刊刊次], [期刊页数], "
                       "[期刊价格], [在馆状态], [馆内剩余]) values ('Q1', '半月谈', "
                       "'2024年第9期', '64', 8, '借出', 0)"),
        {}, QStringLiteral("ID"));
    db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], [在馆状态]) "
                               "values ('Q2', '读者', '在馆')"),
                {}, QStringLiteral("ID"));
    db().execute(QStringLiteral("insert into [期刊借阅清单] ([读者索引], [期刊索引], [借阅日期], "
                                "[应还日期], [操作员]) values ('R1', ?, ?, ?, 'admin')"),
                 {issue, today(), today().addDays(14)});

    // The periodical grid carries periodical fields such as 期刊刊次, along with the loan's operator.
    HeldLoansWindow held(db(), ItemKind::periodicals(), QStringLiteral("R1"));
    ASSERT_EQ(held.grid()->model()->rowCount(), 1);
    EXPECT_EQ(held.grid()->model()->fieldValue(0, QStringLiteral("期刊刊次")).toString(),
              QStringLiteral("2024年第9期"));
    EXPECT_EQ(held.grid()->model()->fieldValue(0, QStringLiteral("操作员")).toString(),
              QStringLiteral("admin"));
    QCoreApplication::processEvents();
    // The footer under column 0 reads 1, matching the one row.
    EXPECT_EQ(held.grid()->footerText(0), QStringLiteral("1"));

    struct Desk {
        const ItemKind& kind;
        QString title;
        QStringList columns;
        bool titleAndIssnFields;
    };
    // The full header lists include the ID column that shownTitles leaves out. The ISBN and title
    // fields exist on the periodical lend desk and are null on the audio-visual one.
    const Desk desks[] = {
        {ItemKind::periodicals(), QStringLiteral("期刊借阅"),
         QStringList{QStringLiteral("期刊编号"), QStringLiteral("期刊名称"),
                     QStringLiteral("期刊类型"), QStringLiteral("期刊价格"),
                     QStringLiteral("出版社"), QStringLiteral("应还日期"), QStringLiteral("ID")},
         true},
        {ItemKind::audioVisual(), QStringLiteral("音像、资料、物品借阅"),
         QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类型"),
                     QStringLiteral("价格"), QStringLiteral("出版社"), QStringLiteral("应还日期"),
                     QStringLiteral("ID")},
         false}};
    for (const Desk& d : desks) {
        LendWindow w(db(), d.kind, settings());
        EXPECT_EQ(w.windowTitle(), d.title);
        QStringList headers;
        for (int i = 0; i < w.pendingList()->columnCount(); ++i)
            headers << w.pendingList()->headerItem()->text(i);
        EXPECT_EQ(headers, d.columns);
        EXPECT_EQ(w.isbnField() != nullptr, d.titleAndIssnFields);
        EXPECT_EQ(w.titleField() != nullptr, d.titleAndIssnFields);
    }

    // The periodical pick list opens on 期刊编号 with 模糊匹配 and lists both issues.
    PickList pick(db(), *itemPickList(ItemKind::periodicals()));
    EXPECT_EQ(pick.windowTitle(), QStringLiteral("选择期刊"));
    EXPECT_EQ(pick.fieldBox()->currentText(), QStringLiteral("期刊编号"));
    EXPECT_EQ(pick.operatorBox()->currentText(), QStringLiteral("模糊匹配"));
    EXPECT_EQ(pick.grid()->model()->rowCount(), 2);
    pick.fieldBox()->setCurrentText(QStringLiteral("期刊名称"));
    // Only Q2's name, 读者, contains 读; Q1's 半月谈 does not.
    pick.textBox()->setText(QStringLiteral("读"));
    ASSERT_TRUE(pick.search());
    ASSERT_TRUE(pick.choose());
    EXPECT_EQ(pick.chosen(), QStringLiteral("Q2"));
}

// TEST_P cases run only for the parameters this macro instantiates.
CANGSHU_ENGINES(DeskWindowsTest);
