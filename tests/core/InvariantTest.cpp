#include "core/Invariant.h"

#include <gtest/gtest.h>

// The tests run with the invariant checks on: a broken invariant stops the program where it
// breaks instead of going on with wrong state.
TEST(InvariantDeathTest, ABrokenInvariantStopsTheTests) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int rows = 2;
    CANGSHU_ASSERT(rows == 2);
    EXPECT_DEATH(CANGSHU_ASSERT(rows == 3), "invariant failed: rows == 3");
}
