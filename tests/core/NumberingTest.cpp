/*
 * Tests how numbers are built from a width, prefix, suffix and counter, how typed number settings
 * are validated, and which keystrokes the setting fields take. Then, on each engine, it tests
 * issuing book, periodical and reader numbers from the counters in [系统信息], including an older
 * table without affix columns and four workstations issuing numbers at once.
 */
#include "core/Numbering.h"
#include "support/TestDatabase.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace cangshu;

// The counter is zero-padded to the width left after the affixes: width 6 with A and Z leaves four
// digits, so 1 gives A0001Z.
TEST(NumberingTest, FormatPadsButNeverCuts) {
    const struct {
        int width;
        const char* prefix;
        const char* suffix;
        qint64 counter;
        const char* number;
    } cases[] = {
        {6, "", "", 12, "000012"},   {6, "A", "Z", 1, "A0001Z"},
        {3, "AB", "", 123, "AB123"}, // longer than the width: kept whole
        {1, "", "", 0, "0"},         {0, "", "", 7, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbering::format({c.width, QString::fromUtf8(c.prefix),
                                     QString::fromUtf8(c.suffix), c.counter}),
                  QString::fromUtf8(c.number));
}

// Kinds are checked in the order book, periodical, reader, and each kind checks width, then
// counter, then size; only the first failure is reported.
TEST(NumberingTest, SettingsValidationStopsAtFirstFailureInOrder) {
    // Width 6 with one-character affixes leaves four digits for every kind.
    NumberSettingsInput ok;
    for (int i = 0; i < 3; ++i) {
        ok.width[i] = QStringLiteral("6");
        ok.prefix[i] = QStringLiteral("A");
        ok.suffix[i] = QStringLiteral("Z");
        ok.counter[i] = QStringLiteral("1");
    }
    EXPECT_TRUE(validateNumberSettings(ok).ok);

    const struct {
        int kind;
        std::function<void(NumberSettingsInput&)> spoil;
        const char* message;
        NumberField field;
    } cases[] = {
        {0, [](auto& in) { in.width[0] = QStringLiteral("  "); }, "输入书籍编号宽度！",
         NumberField::Width},
        {0,
         [](auto& in) {
             // Clearing the periodical width as well still reports the book counter, so each kind
             // is checked fully before the next.
             in.counter[0].clear();
             in.width[1].clear();
         },
         "输入书籍编号数值！", NumberField::Counter},
        {0,
         [](auto& in) {
             // Width 2 taken whole by A and Z is too small, and it is reported before the empty
             // reader counter.
             in.width[0] = QStringLiteral("2");
             in.counter[2].clear();
         },
         "书籍编号宽度太小！", NumberField::Width},
        {1, [](auto& in) { in.width[1].clear(); }, "输入期刊编号宽度！", NumberField::Width},
        {1, [](auto& in) { in.counter[1].clear(); }, "输入期刊编号数值！", NumberField::Counter},
        {1, [](auto& in) { in.width[1] = QStringLiteral("2"); }, "期刊编号宽度太小！",
         NumberField::Width},
        {2, [](auto& in) { in.width[2].clear(); }, "输入读者编号宽度！", NumberField::Width},
        {2, [](auto& in) { in.counter[2].clear(); }, "输入读者编号数值！", NumberField::Counter},
        {2, [](auto& in) { in.prefix[2] = QStringLiteral("ABCDE"); }, "读者编号宽度太小！",
         NumberField::Width},
    };
    for (const auto& c : cases) {
        NumberSettingsInput in = ok;
        c.spoil(in);
        const NumberSettingsCheck r = validateNumberSettings(in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // The kind is reported as an index: 0 book, 1 periodical, 2 reader.
        EXPECT_EQ(static_cast<int>(r.kind), c.kind) << c.message;
        EXPECT_EQ(r.field, c.field) << c.message;
    }
}

TEST(NumberingTest, KeyFilter) {
    // Width and counter take digits and the affixes take ASCII letters. A CJK character is
    // refused, and backspace passes in a suffix field.
    EXPECT_TRUE(isAllowedNumberSettingChar(NumberField::Width, u'7'));
    EXPECT_FALSE(isAllowedNumberSettingChar(NumberField::Counter, u'a'));
    EXPECT_TRUE(isAllowedNumberSettingChar(NumberField::Prefix, u'q'));
    EXPECT_FALSE(isAllowedNumberSettingChar(NumberField::Suffix, u'1'));
    EXPECT_FALSE(isAllowedNumberSettingChar(NumberField::Prefix, QChar(0x4E2D)));
    EXPECT_TRUE(isAllowedNumberSettingChar(NumberField::Suffix, u'\b'));
}

class NumberingDbTest : public test::EngineTest {
protected:
    // Builds [系统信息] by hand, affix columns optional, with one row of book width 6 and counter 12,
    // periodical width 5 and counter 3, and reader width 4 and counter 99.
    void createInfo(bool withAffixes) {
        QString cols = QStringLiteral(
            "[图书馆名称] TEXT, [编号宽度] INTEGER, [编号值] INTEGER, [期刊编号宽度] INTEGER, "
            "[期刊编号值] INTEGER, [读者编号宽度] INTEGER, [读者编号值] INTEGER");
        if (withAffixes)
            cols += QStringLiteral(
                ", [前置字符] TEXT, [后置字符] TEXT, [期刊前置字符] TEXT, [期刊后置字符] TEXT, "
                "[读者前置字符] TEXT, [读者后置字符] TEXT");
        db().execute(QStringLiteral("create table [系统信息] (%1)").arg(cols));
        db().execute(QStringLiteral(
            "insert into [系统信息] ([编号宽度],[编号值],[期刊编号宽度],[期刊编号值],"
            "[读者编号宽度],[读者编号值]) values (6,12,5,3,4,99)"));
    }
};

TEST_P(NumberingDbTest, IssuesAndAdvancesEachKindOnItsOwnCounter) {
    createInfo(true);
    db().execute(QStringLiteral("update [系统信息] set [前置字符]='A',[后置字符]='Z'"));
    Numbering n(db());
    // nextNumber only reads the counter, while take issues numbers and advances it.
    EXPECT_EQ(n.nextNumber(NumberKind::Book), QStringLiteral("A0012Z"));
    EXPECT_EQ(n.nextNumber(NumberKind::Book),
              QStringLiteral("A0012Z")); // asking twice: same number
    EXPECT_EQ(n.take(NumberKind::Book), QStringList{QStringLiteral("A0012Z")});
    EXPECT_EQ(n.nextNumber(NumberKind::Book), QStringLiteral("A0013Z"));
    EXPECT_EQ(n.take(NumberKind::Book, 3),
              (QStringList{QStringLiteral("A0013Z"), QStringLiteral("A0014Z"),
                           QStringLiteral("A0015Z")}));
    EXPECT_EQ(n.nextNumber(NumberKind::Periodical), QStringLiteral("00003"));
    EXPECT_EQ(n.nextNumber(NumberKind::Reader), QStringLiteral("0099"));
    EXPECT_EQ(n.take(NumberKind::Reader), QStringList{QStringLiteral("0099")});
    // Counter 100 still fits the reader width of 4, giving 0100.
    EXPECT_EQ(n.nextNumber(NumberKind::Reader), QStringLiteral("0100"));
    EXPECT_EQ(n.numLength(NumberKind::Periodical), 5);
}

TEST_P(NumberingDbTest, OlderTableWithoutAffixesIssuesPlainNumbersAndSaves) {
    createInfo(false);
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Book), QStringLiteral("000012"));
    NumberSettingsInput in = loadNumberSettings(db());
    EXPECT_EQ(in.width[0], QStringLiteral("6"));
    EXPECT_TRUE(in.prefix[0].isEmpty());
    // Whitespace around the width is trimmed, making the reader number eight digits wide.
    in.width[2] = QStringLiteral(" 8 ");
    in.counter[2] = QStringLiteral("5");
    in.prefix[2] = QStringLiteral("R"); // no column to hold it: dropped, not an error
    saveNumberSettings(db(), in);
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Reader), QStringLiteral("00000005"));
}

TEST_P(NumberingDbTest, SavedSettingsAreTrimmedAndUsed) {
    createInfo(true);
    NumberSettingsInput in = loadNumberSettings(db());
    in.prefix[1] = QStringLiteral(" QK ");
    in.counter[1] = QStringLiteral("42");
    saveNumberSettings(db(), in);
    // The prefix is trimmed to QK, and width 5 leaves three digits for 42.
    EXPECT_EQ(Numbering(db()).nextNumber(NumberKind::Periodical), QStringLiteral("QK042"));
}

CANGSHU_ENGINES(NumberingDbTest);

// Workstations issuing numbers at once, each on its own connection (a SQLite file, or the
// PostgreSQL test database): no number is handed out twice and none is skipped.
TEST_P(NumberingDbTest, ParallelIssuingNeverSharesANumber) {
    createInfo(true);
    const QString file = test::temporaryFolder() + QStringLiteral("/numbers.cab");
    auto open = [&] { return test::openWorkstation(GetParam(), file); };
    // The workstations share one SQLite file, so the table is made again there on a separate
    // connection, in place of the one on db().
    if (GetParam() == Engine::SQLite) {
        auto first = open();
        first->execute(
            QStringLiteral("create table [系统信息] ([编号宽度] INTEGER, [编号值] INTEGER, "
                           "[期刊编号宽度] INTEGER, [期刊编号值] INTEGER, "
                           "[读者编号宽度] INTEGER, [读者编号值] INTEGER)"));
        first->execute(QStringLiteral("insert into [系统信息] values (6,12,5,3,4,99)"));
    }
    std::mutex lock;
    QStringList issued;
    std::atomic<int> failures{0};
    // Each thread opens its own connection and runs twelve transactions, taking 1 and 2 numbers in
    // turn: 6 + 12 = 18 numbers per thread. A DatabaseError ends that thread and is counted.
    auto work = [&] {
        try {
            auto c = open();
            for (int i = 0; i < 12; ++i) {
                Transaction tx(*c);
                const QStringList got = Numbering(*c).take(NumberKind::Book, 1 + i % 2);
                tx.commit();
                // The issued list is shared by every thread, so appends are serialised.
                std::lock_guard<std::mutex> g(lock);
                issued << got;
            }
        } catch (const DatabaseError&) {
            ++failures;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(issued.size(), 4 * 18);
    issued.sort();
    EXPECT_EQ(issued.front(), QStringLiteral("000012"));
    // 72 numbers from counter 12 end at 83, i.e. 000083. With no duplicates after sorting, the
    // range 000012 to 000083 is covered with no gaps.
    EXPECT_EQ(issued.back(), QStringLiteral("%1").arg(12 + 4 * 18 - 1, 6, 10, QLatin1Char('0')));
    issued.removeDuplicates();
    EXPECT_EQ(issued.size(), 4 * 18);
}
