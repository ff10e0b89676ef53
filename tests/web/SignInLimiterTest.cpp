#include "web/SignInLimiter.h"

#include <gtest/gtest.h>

using namespace cangshu::web;

// Guesses at one number sent at once are held to the limit while they are checked; many
// readers signing in at once behind one address are not, until five of them fail.
TEST(SignInLimiterTest, AttemptsInFlightCountForANumberNotForAnAddress) {
    auto now = std::chrono::steady_clock::now();
    SignInLimiter limiter([&] { return now; });
    int begun = 0;
    for (int i = 0; i < 20; ++i)
        begun += limiter.begin(QStringLiteral("R1"), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(begun, SignInLimiter::kFailures);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(limiter.begin(QStringLiteral("S%1").arg(i), QStringLiteral("10.0.0.2")));
    for (int i = 0; i < 20; ++i)
        limiter.succeeded(QStringLiteral("S%1").arg(i));
    EXPECT_TRUE(limiter.begin(QStringLiteral("S0"), QStringLiteral("10.0.0.2")));

    for (int i = 0; i < SignInLimiter::kFailures; ++i)
        limiter.failed(QStringLiteral("R1"), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(limiter.begin(QStringLiteral("R1"), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(limiter.begin(QStringLiteral("R2"), QStringLiteral("10.0.0.1")));
    now += std::chrono::minutes(16);
    EXPECT_TRUE(limiter.begin(QStringLiteral("R1"), QStringLiteral("10.0.0.1")));
}
