/*
 * Tests Money's parsing of decimal text, its shortest display, exact decimal arithmetic and
 * rounding to two decimals for binding.
 */
#include "core/Money.h"

#include <gtest/gtest.h>

using namespace cangshu;

TEST(Money, ParsesDecimalsAndShowsThemWithoutResidue) {
    struct Case {
        const char* text;
        const char* shown; // nullptr: refused
    };
    // Sign, leading dot and surrounding spaces are accepted, while exponents, thousands
    // separators, a lone dot or two dots are refused. Trailing zeros are dropped, e.g. "12.50"
    // shows as 12.5 and "0.00" as 0.
    const Case cases[] = {{"12", "12"},      {"12.50", "12.5"},  {"-3.5", "-3.5"},
                          {".5", "0.5"},     {"+0.25", "0.25"},  {" 7 ", "7"},
                          {"0.00", "0"},     {"1e3", nullptr},   {"abc", nullptr},
                          {"", nullptr},     {"1,000", nullptr}, {".", nullptr},
                          {"1.2.3", nullptr}};
    for (const Case& c : cases) {
        const auto m = Money::parse(QString::fromUtf8(c.text));
        if (!c.shown)
            EXPECT_FALSE(m.has_value()) << c.text;
        else
            EXPECT_EQ(m.value_or(Money()).toString(), QString::fromUtf8(c.shown)) << c.text;
    }
    // Three tenths total exactly 0.3, whether multiplied or summed, unlike binary doubles.
    const Money tenth = *Money::parse(QStringLiteral("0.1"));
    EXPECT_EQ((tenth * 3).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((tenth + tenth + tenth).toFixed2(), QStringLiteral("0.30"));
    EXPECT_EQ(Money::fromVariant(QVariant(0.1 * 3)).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(Money::fromVariant(QVariant()).toString(), QStringLiteral("0"));
    // Half a cent below zero rounds away from zero, to -0.01.
    EXPECT_EQ(Money::parse(QStringLiteral("-0.005"))->toFixed2(), QStringLiteral("-0.01"));
    // Typed amounts hold at most the columns' two decimals; what is bound is rounded to them.
    EXPECT_EQ(Money::parseAmount(QStringLiteral("12.34"))->toString(), QStringLiteral("12.34"));
    // parseAmount refuses a third decimal, while parse keeps it; the value is rounded only when
    // bound, so 1.005 becomes "1.01".
    EXPECT_FALSE(Money::parseAmount(QStringLiteral("1.005")));
    EXPECT_FALSE(Money::parseAmount(QStringLiteral("abc")));
    EXPECT_EQ(Money::parse(QStringLiteral("1.005"))->toVariant(), QVariant(QStringLiteral("1.01")));
}
