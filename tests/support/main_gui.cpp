/*
 * Test entry for widget tests: Qt runs offscreen unless a platform is already set, broken
 * invariants stop the run, and Enter works as in the application.
 */
#include "core/Invariant.h"
#include "widgets/EnterKey.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cangshu::invariant::stopOnBroken();
    // The keyboard behaves as in the application.
    cangshu::installEnterClicksFocusedButton();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
