/*
 * Tests the window that searches loan and return histories for an item kind, with readers R1 and
 * R2 added. It covers searching by item or reader number, the overdue filter, and free conditions
 * that are combined with the table join. It also covers the footer sums, the restriction of the
 * query to the grid's columns, and a full listing whose footer counts only rows that survive the
 * join. The `listed` helper reads the kind's number column, and the `type` helper replaces a box's
 * text and presses Return to search.
 */
#include "queries/ui/HistoryWindow.h"
#include "LibraryFixture.h"
#include "ModalAnswers.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace cangshu;
using namespace cangshu::test;

class HistoryWindowTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        addReader(QStringLiteral("R1"));
        addReader(QStringLiteral("R2"));
    }
    // The numbers of the listed items, in the grid's order.
    static QStringList listed(HistoryWindow& w) {
        QStringList out;
        GridModel* m = w.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->fieldValue(r, w.list().kind->numberColumn).toString();
        return out;
    }
    // Unlike a selection, clearing first means an empty string really does empty the box.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_P(HistoryWindowTest, BookLoansSearchesOverdueAndConditionsStayInsideTheJoin) {
    // R1 borrowed B1, due yesterday, and B2, due today; R2 borrowed B3, due in 30 days; B4 was
    // never lent.
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("B1")), today().addDays(-30),
            today().addDays(-1));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("B2")), today().addDays(-30), today());
    addLoan(QStringLiteral("R2"), addBook(QStringLiteral("B3")), today(), today().addDays(30));
    addBook(QStringLiteral("B4")); // on the shelf: a condition on books must not list it

    HistoryWindow w(db(), Home(), HistoryList::loansOf(ItemKind::books()));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("书籍借阅查询"));
    EXPECT_EQ(w.grid()->model()->rowCount(), 0) << "empty until the first search";

    type(w.itemNumberBox(), QStringLiteral("B3"));
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("B3")});
    type(w.readerNumberBox(), QStringLiteral("R1"));
    // R1's two loans are B1 and B2.
    EXPECT_EQ(listed(w).size(), 2);
    // The text is used as typed: a trailing blank finds nothing.
    type(w.readerNumberBox(), QStringLiteral("R1 "));
    EXPECT_TRUE(listed(w).isEmpty());

    ASSERT_TRUE(w.button(QStringLiteral("显示超期")));
    w.button(QStringLiteral("显示超期"))->click();
    // Of all three loans only B1 is past its due date.
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("B1")}) << "due today is not overdue yet";

    // Without parentheses the "or" would pair B4 and every reader with every loan.
    ASSERT_TRUE(w.listCondition(QStringLiteral("[书籍编号]='B4' or [读者编号]='R2'")));
    // B4 has no loan, so only R2's loan of B3 matches.
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("B3")});
    // A column that two of the joined tables have is not ambiguous.
    ASSERT_TRUE(w.listCondition(QStringLiteral("[备注信息] is null and [拼音] is null")));
    // No listed loan has either value set, so all three match.
    EXPECT_EQ(listed(w).size(), 3);

    w.showAll();
    EXPECT_EQ(listed(w).size(), 3);
    w.grid()->refreshFooter();
    const int count = w.grid()->model()->columnOfField(QStringLiteral("书籍编号"));
    // The footer of the number column holds the count of listed rows.
    EXPECT_EQ(w.grid()->footerText(count), QStringLiteral("3"));

    ModalAnswers answers;
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    // Spaces alone count as no number, just like an empty box; each refusal shows a prompt.
    type(w.itemNumberBox(), QStringLiteral("  "));
    type(w.readerNumberBox(), QString());
    EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("请输入书籍编号！"),
                                          QStringLiteral("请输入读者编号！")}));
    EXPECT_EQ(listed(w).size(), 3) << "a refused search keeps the list";
}

TEST_P(HistoryWindowTest, PeriodicalReturnsSumRentsAndFines) {
    // Returns the new row's ID so the return rows can point at it.
    auto periodical = [&](const QString& number) {
        return db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称]) "
                                          "values (?, ?)"),
                           {number, QStringLiteral("读者文摘")}, QStringLiteral("ID"));
    };
    auto returned = [&](const QString& reader, qint64 id, const QString& rent,
                        const QString& fine) {
        db().execute(QStringLiteral("insert into [期刊归还清单] ([读者索引], [期刊索引], "
                                    "[借阅日期], [归还日期], [租金金额], [罚款金额]) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {reader, id, today().addDays(-10), today(), rent, fine});
    };
    // Q1 was returned by R1 (rent 0.5, fine 1.25) and by R2 (rent 0.25, fine 0); Q2 was returned
    // by R2 (rent 1, fine 0.5).
    const qint64 q1 = periodical(QStringLiteral("Q1")), q2 = periodical(QStringLiteral("Q2"));
    returned(QStringLiteral("R1"), q1, QStringLiteral("0.5"), QStringLiteral("1.25"));
    returned(QStringLiteral("R2"), q1, QStringLiteral("0.25"), QStringLiteral("0"));
    returned(QStringLiteral("R2"), q2, QStringLiteral("1"), QStringLiteral("0.5"));

    HistoryWindow w(db(), Home(), HistoryList::returnsOf(ItemKind::periodicals()));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("期刊归还查询"));
    // Only loan lists offer the overdue button.
    EXPECT_FALSE(w.button(QStringLiteral("显示超期")));
    type(w.itemNumberBox(), QStringLiteral("Q1"));
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q1")}));
    w.grid()->refreshFooter();
    auto footer = [&](const QString& field) {
        return w.grid()->footerText(w.grid()->model()->columnOfField(field));
    };
    // For the two Q1 rows, rent is 0.5+0.25=0.75 and fine is 1.25+0=1.25; the reader column
    // carries the "合计" label.
    EXPECT_EQ(footer(QStringLiteral("读者编号")), QStringLiteral("合计"));
    EXPECT_EQ(footer(QStringLiteral("期刊编号")), QStringLiteral("2"));
    EXPECT_EQ(footer(QStringLiteral("租金金额")), QStringLiteral("0.75"));
    EXPECT_EQ(footer(QStringLiteral("罚款金额")), QStringLiteral("1.25"));

    // The list selects the grid's columns only: no photos or covers come along.
    const QSqlRecord record = w.grid()->model()->record();
    EXPECT_EQ(record.count(), int(w.view().columns.size()));
    EXPECT_EQ(record.indexOf(QStringLiteral("Image")), -1);

    w.showAll();
    EXPECT_EQ(listed(w).size(), 3);
    // All three returns fall on today, and the title carries that date.
    EXPECT_TRUE(w.showToday());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("【2024-05-10】 归还期刊"));
    EXPECT_EQ(listed(w).size(), 3);
}

// "显示全部" on a long history: listed in reader order, with the footer counted without
// joining every row. Returns whose book or reader is gone (or that have no reader) are not
// in the list, so they must not be in its footer either.
TEST_P(HistoryWindowTest, BookReturnsAllFooterCountsOnlyTheListedRows) {
    // Adds the book and then sets its price, returning the book's ID.
    auto book = [&](const QString& number, const QString& price) {
        const qint64 id = addBook(number);
        db().execute(QStringLiteral("update [书籍资料] set [书籍价格]=? where [ID]=?"),
                     {price, id});
        return id;
    };
    auto returned = [&](const QVariant& reader, qint64 bookId, const QVariant& rent,
                        const QVariant& fine) {
        db().execute(QStringLiteral("insert into [书籍归还清单] ([读者索引], [书籍索引], "
                                    "[借阅日期], [归还日期], [租金金额], [罚款金额]) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {reader, bookId, today().addDays(-10), today(), rent, fine});
    };
    // A null string variant stores NULL for a reader, a rent or a fine.
    const QVariant none = QVariant(QMetaType(QMetaType::QString));
    const qint64 b1 = book(QStringLiteral("B1"), QStringLiteral("10.5"));
    const qint64 b2 = book(QStringLiteral("B2"), QStringLiteral("20"));
    returned(QStringLiteral("R2"), b1, QStringLiteral("1"), QStringLiteral("0.5"));
    returned(QStringLiteral("R1"), b2, QStringLiteral("2"), none);
    returned(QStringLiteral("R1"), b1, none, QStringLiteral("1.25"));
    // Not in the join: a reader since deleted, no reader, a book since deleted.
    returned(QStringLiteral("R9"), b1, QStringLiteral("100"), QStringLiteral("100"));
    returned(none, b2, QStringLiteral("100"), QStringLiteral("100"));
    returned(QStringLiteral("R1"), b2 + 1000, QStringLiteral("100"), QStringLiteral("100"));

    HistoryWindow w(db(), Home(), HistoryList::returnsOf(ItemKind::books()));
    w.show();
    ASSERT_TRUE(w.showAll());
    GridModel* m = w.grid()->model();
    QStringList readers;
    for (int r = 0; r < m->rowCount(); ++r)
        readers << m->fieldValue(r, QStringLiteral("读者编号")).toString();
    // Rows are ordered by reader, so R1's two returns come before R2's one.
    EXPECT_EQ(readers,
              (QStringList{QStringLiteral("R1"), QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_EQ(listed(w).size(), 3);

    w.grid()->refreshFooter();
    auto footer = [&](const QString& field) {
        return w.grid()->footerText(m->columnOfField(field));
    };
    // Only three rows survive the join. Prices are 10.5+20+10.5=41. Rents are 1+2 with one NULL,
    // giving 3. Fines are 0.5+1.25 with one NULL, giving 1.75.
    EXPECT_EQ(footer(QStringLiteral("书籍编号")), QStringLiteral("3"));
    EXPECT_EQ(footer(QStringLiteral("书籍价格")), QStringLiteral("41"));
    EXPECT_EQ(footer(QStringLiteral("租金金额")), QStringLiteral("3"));
    EXPECT_EQ(footer(QStringLiteral("罚款金额")), QStringLiteral("1.75"));

    // An empty history gives zeros, not blanks.
    db().execute(QStringLiteral("delete from [书籍归还清单]"));
    ASSERT_TRUE(w.showAll());
    w.grid()->refreshFooter();
    // The count and sum footers show 0 rather than being left blank.
    EXPECT_EQ(footer(QStringLiteral("书籍编号")), QStringLiteral("0"));
    EXPECT_EQ(footer(QStringLiteral("书籍价格")), QStringLiteral("0"));
}

CANGSHU_ENGINES(HistoryWindowTest);
