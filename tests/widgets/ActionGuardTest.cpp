#include "widgets/ActionGuard.h"
#include "ModalAnswers.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace cangshu;

// A guarded action that fails shows the database's message, with the wait cursor already
// gone; one that succeeds leaves no cursor behind either, and a value comes back only when
// the action ran.
TEST(ActionGuard, TheWaitCursorIsGoneOnEveryPath) {
    QWidget window;
    window.show();
    Qt::CursorShape underMessage = Qt::WaitCursor;
    test::ModalAnswers answers;
    answers.then([&](QWidget* box) {
        underMessage = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                      : Qt::ArrowCursor;
        box->close();
    });
    bool ran = false;
    EXPECT_FALSE(guarded(
        &window,
        [&] {
            ran = QApplication::overrideCursor() &&
                  QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            throw DatabaseError(QStringLiteral("数据库忙"), {});
        },
        Busy::Wait));
    EXPECT_TRUE(ran);
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("数据库忙")});
    EXPECT_EQ(underMessage, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_TRUE(guarded(
        &window, [] {}, Busy::Wait));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(guardedValue(&window, [] { return 7; }), 7);
    EXPECT_EQ(answers.unexpected, 0);
}
