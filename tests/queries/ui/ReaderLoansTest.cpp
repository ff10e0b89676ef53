/*
 * Checks that the reader window's book-loan pop-up goes through the installed opener and ends in a
 * history window listing only the current reader's loans. The opener callback records the key it
 * is asked for and shows the loan history with the argument it was given. A ModalAnswers hook
 * reads the dialog's title and book numbers, then closes it. The test runs once for each database
 * engine.
 */
#include "InstalledOpener.h"
#include "LibraryFixture.h"
#include "ModalAnswers.h"
#include "queries/ui/HistoryWindow.h"
#include "queries/ui/QueryWindows.h"
#include "readers/ui/ReaderWindow.h"
#include "widgets/DataGrid.h"

using namespace cangshu;
using namespace cangshu::test;

using ReaderLoansTest = LibraryTest;

// The reader window's pop-up asks the loan query windows for the current reader's books.
TEST_P(ReaderLoansTest, ReaderWindowOpensTheLoanQueriesForTheCurrentReader) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    addLoan(QStringLiteral("R1"), addBook(QStringLiteral("B1"), QStringLiteral("借出")),
            today().addDays(-3), today().addDays(27));
    // R2 has an open loan too, so B2's absence shows the list is filtered by reader.
    addLoan(QStringLiteral("R2"), addBook(QStringLiteral("B2"), QStringLiteral("借出")),
            today().addDays(-3), today().addDays(27));

    const Home home(temporaryFolder());
    QString asked;
    InstalledOpener opener([&](const QString& key, const QVariant& argument, QWidget* owner) {
        asked = key;
        showHistoryFor(db(), home, HistoryList::loansOf(ItemKind::books()), argument, owner);
    });
    ReadersUiContext context;
    context.db = &db();
    context.home = home;
    ReaderWindow w(context);
    w.show();
    // R1 becomes the current reader, so the expected list holds only R1's book, B1.
    ASSERT_TRUE(w.selectNumber(QStringLiteral("R1")));

    QString title;
    QStringList books;
    ModalAnswers answers;
    // The hook reads the window before closing it, because the assertions below run only after
    // showBookLoans returns.
    answers.then([&](QWidget* dialog) {
        auto* history = qobject_cast<HistoryWindow*>(dialog);
        ASSERT_TRUE(history);
        title = history->windowTitle();
        GridModel* m = history->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            books << m->fieldValue(r, history->list().kind->numberColumn).toString();
        history->close();
    });
    w.showBookLoans(false);
    EXPECT_EQ(asked, QStringLiteral("BookLendFind"));
    EXPECT_EQ(title, QStringLiteral("书籍借阅查询"));
    EXPECT_EQ(books, QStringList{QStringLiteral("B1")});
    // No dialog beyond the queued answer may have appeared.
    EXPECT_EQ(answers.unexpected, 0);
}

// Instantiates the parameterised test for each engine the macro lists.
CANGSHU_ENGINES(ReaderLoansTest);
