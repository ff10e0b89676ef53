/*
 * Tests how loan rules are read for a reader type and how a reader number is vetted, for each
 * engine. loanRules takes a type name and an item kind's rule columns and returns limits and
 * rates. vetReader trims the number, looks up the reader and reports the first check that fails;
 * the card's expiry is tested only under ExpiryRule::Checked.
 */
#include "readers/LoanRules.h"
#include "LibraryFixture.h"
#include "readers/ReaderLookup.h"

using namespace cangshu;
using namespace cangshu::test;

namespace {
// A null QVariant typed Int, so the type row stores NULL in its limit columns.
const QVariant nullInt = QVariant(QMetaType(QMetaType::Int));
}

class LoanRulesTest : public LibraryTest {};

TEST_P(LoanRulesTest, TheThousandRuleAndMissingRates) {
    // Books get 5 items, 30 days, 2 renewals of 15 days, rent 0.2 and fine 0.1.
    addType({QStringLiteral("限"), 5, 30, 2, 15, QStringLiteral("0.2"), QStringLiteral("0.1")});
    addType({QStringLiteral("无限"), 0, 0, 0, 0, QStringLiteral("0.3"), QStringLiteral("0.5"),
             QStringLiteral("是")});
    addType({QStringLiteral("空"), nullInt, nullInt, nullInt, nullInt, QString(), QString()});

    const LoanRules limited = loanRules(db(), QStringLiteral("限"), ItemKind::books().rules);
    EXPECT_TRUE(limited.typeFound);
    EXPECT_FALSE(limited.unlimited);
    EXPECT_EQ(limited.maxItems, 5);
    EXPECT_EQ(limited.loanDays, 30);
    EXPECT_EQ(limited.renewals, 2);
    EXPECT_EQ(limited.renewalDays, 15);
    EXPECT_EQ(limited.dailyRent.toString(), QStringLiteral("0.2"));
    EXPECT_EQ(limited.overdueFine.toString(), QStringLiteral("0.1"));

    // Periodicals read their own columns (the count and period named with 杂志).
    const LoanRules periodicals =
        loanRules(db(), QStringLiteral("限"), ItemKind::periodicals().rules);
    // These figures differ from the book figures read from the same row, so the kind's rules
    // select other columns.
    EXPECT_EQ(periodicals.maxItems, 3);
    EXPECT_EQ(periodicals.loanDays, 14);
    EXPECT_EQ(periodicals.renewals, 2);
    EXPECT_EQ(periodicals.renewalDays, 7);
    EXPECT_EQ(periodicals.dailyRent.toString(), QStringLiteral("0.5"));

    // Unlimited: every limit is 1000 whatever the columns hold; the rates still apply.
    const LoanRules unlimited = loanRules(db(), QStringLiteral("无限"), ItemKind::books().rules);
    EXPECT_TRUE(unlimited.unlimited);
    EXPECT_EQ(unlimited.maxItems, 1000);
    EXPECT_EQ(unlimited.loanDays, 1000);
    EXPECT_EQ(unlimited.renewals, 1000);
    EXPECT_EQ(unlimited.renewalDays, 1000);
    EXPECT_EQ(unlimited.overdueFine.toString(), QStringLiteral("0.5"));

    // A type name that matches no row: 1000 everywhere and no rent or fine.
    for (const QString& name : {QStringLiteral("已删除"), QString()}) {
        const LoanRules missing = loanRules(db(), name, ItemKind::books().rules);
        EXPECT_FALSE(missing.typeFound);
        EXPECT_EQ(missing.maxItems, 1000);
        EXPECT_EQ(missing.renewalDays, 1000);
        EXPECT_TRUE(missing.dailyRent.isZero());
        EXPECT_TRUE(missing.overdueFine.isZero());
    }

    // Null limits lend nothing rather than fail; null rates charge nothing.
    const LoanRules empty = loanRules(db(), QStringLiteral("空"), ItemKind::books().rules);
    EXPECT_EQ(empty.maxItems, 0);
    EXPECT_EQ(empty.loanDays, 0);
    EXPECT_TRUE(empty.dailyRent.isZero());
}

TEST_P(LoanRulesTest, VettingOrderAndCardExpiry) {
    addReader({QStringLiteral("R1")});
    // LOST has an expired card that is not unlimited, yet the lost status is what gets reported.
    addReader({QStringLiteral("LOST"), QStringLiteral("学生"), QStringLiteral("挂失"),
               QStringLiteral("否"), today().addDays(-30)});
    addReader({QStringLiteral("GONE"), QStringLiteral("学生"), QStringLiteral("注销")});
    // A card expiring today passes; one that expired yesterday fails only under Checked.
    addReader({QStringLiteral("TODAY"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("否"), today()});
    addReader({QStringLiteral("YDAY"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("否"), today().addDays(-1)});
    // FREE's card expired 400 days ago, but the unlimited-card flag 是 exempts it.
    addReader({QStringLiteral("FREE"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("是"), today().addDays(-400)});

    struct Case {
        QString number;
        QString checked; // message with the card date tested ("" = passes)
        QString ignored; // message at a return desk
    };
    // A blank number counts as not entered, while " R1 " is trimmed and found.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("请输入读者编号！"),
         QStringLiteral("请输入读者编号！")},
        {QStringLiteral("NOBODY"), QStringLiteral("没有找到该读者编号！"),
         QStringLiteral("没有找到该读者编号！")},
        // Lost comes before the expired card it also has.
        {QStringLiteral("LOST"), QStringLiteral("该读者已经挂失！"),
         QStringLiteral("该读者已经挂失！")},
        {QStringLiteral("GONE"), QStringLiteral("该读者已经注销！"),
         QStringLiteral("该读者已经注销！")},
        {QStringLiteral("TODAY"), {}, {}},
        {QStringLiteral("YDAY"), QStringLiteral("该读者已经过期！"), {}},
        {QStringLiteral("FREE"), {}, {}},
        {QStringLiteral(" R1 "), {}, {}},
    };
    for (const Case& c : cases) {
        const ReaderCheck checked = vetReader(db(), c.number, ExpiryRule::Checked);
        EXPECT_EQ(checked.outcome.message, c.checked) << c.number.toStdString();
        EXPECT_EQ(checked.passed(), c.checked.isEmpty()) << c.number.toStdString();
        // Every failure puts the focus on the reader field.
        if (!checked.passed()) {
            EXPECT_EQ(checked.outcome.focus, focus::reader);
        }
        EXPECT_EQ(vetReader(db(), c.number, ExpiryRule::Ignored).outcome.message, c.ignored)
            << c.number.toStdString();
    }
    // The returned reader carries the trimmed number.
    EXPECT_EQ(vetReader(db(), QStringLiteral(" R1 "), ExpiryRule::Checked).reader->number,
              QStringLiteral("R1"));
}

CANGSHU_ENGINES(LoanRulesTest);
