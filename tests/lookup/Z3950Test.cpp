// The Z39.50 retrieval against a real yaz-ztest on loopback.
#include "LookupTestSupport.h"
#include "lookup/IsbnLookup.h"
#include "lookup/WebBookItems.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace cangshu::test {

// One ztest server is shared by every test in the suite. SetUpTestSuite creates it once and
// TearDownTestSuite deletes it and clears the pointer, so no test may keep the pointer past the
// suite.
class Z3950Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new Ztest; }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    // Each test first hands the shared server to CANGSHU_REQUIRE_ZTEST, which relies on
    // SetUpTestSuite having already set s_server.
    void SetUp() override { CANGSHU_REQUIRE_ZTEST(*s_server); }
    static Ztest* s_server;
};
Ztest* Z3950Test::s_server = nullptr;

TEST_F(Z3950Test, HitCountsFollowTheQueryTermAndFetchesStopAtTheMaximum) {
    struct Case {
        const char* term;
        int max;
        int hits;
        int records;
    };
    // The term sets the server's hit count and max caps the fetch. For "45" with max 30 there are
    // 45 hits but 30 records, for "5" with max 2 there are 5 hits and 2 records, and "0" gives
    // neither.
    for (const Case& c : {Case{"0", 30, 0, 0}, Case{"1", 30, 1, 1}, Case{"3", 30, 3, 3},
                          Case{"45", 30, 45, 30}, Case{"5", 2, 5, 2}}) {
        SCOPED_TRACE(c.term);
        RecordingProgress progress;
        const Z3950Retrieval r = retrieveZ3950(
            s_server->target(), isbnQuery(QString::fromLatin1(c.term)), c.max, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.records.size(), c.records);
        // ztest's records are real ISO 2709 records our reader takes.
        const WebBookList list = webBookItems(r.records);
        EXPECT_EQ(list.items.size(), c.records);
        EXPECT_EQ(list.skipped, 0);
        // The first two labels report connecting and connected. When anything was fetched, the
        // last label shows records over hits, for example 30 / 45.
        EXPECT_EQ(progress.labels.value(0), QStringLiteral("正在搜索: :正在连接..."));
        EXPECT_EQ(progress.labels.value(1), QStringLiteral("正在搜索: 连接成功"));
        if (c.records > 0) {
            EXPECT_EQ(progress.labels.last(),
                      QStringLiteral("正在搜索:%1 / %2").arg(c.records).arg(c.hits));
        }
    }
}

TEST_F(Z3950Test, FailuresComeBackAsErrorsNotAsEmptySuccess) {
    struct Case {
        const char* name;
        Z3950Target target;
    };
    // A copy of the working target whose port is replaced by the one freePort() returns, which
    // this test expects to fail to connect.
    Z3950Target closed = s_server->target();
    closed.port = freePort();
    // "nodb" names a database the server is expected not to have, so the search is refused rather
    // than the connection.
    for (const Case& c : {Case{"unknown database", s_server->target(QStringLiteral("nodb"))},
                          Case{"closed port", closed}}) {
        SCOPED_TRACE(c.name);
        SilentProgress progress;
        const Z3950Retrieval r =
            retrieveZ3950(c.target, isbnQuery(QStringLiteral("3")), 30, progress);
        // Both failures must come back as not ok with a message, never as a successful empty
        // result.
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.records.isEmpty());
    }
}

TEST_F(Z3950Test, AServerThatNeverAnswersEndsAtTheTimeout) {
    // The database name asks the server to delay its search answer by 30, far past the one-second
    // timeout. The 10000 ms bound leaves slack over the timeout but stays well below that delay.
    Z3950Target t = s_server->target(QStringLiteral("Default?search-delay=30"));
    t.timeoutSeconds = 1;
    SilentProgress progress;
    QElapsedTimer clock;
    clock.start();
    const Z3950Retrieval r = retrieveZ3950(t, isbnQuery(QStringLiteral("3")), 30, progress);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(Z3950Test, RecordsThatDoNotParseAreSkippedAndCounted) {
    // In plain-text syntax the server sends records that are no MARC at all.
    Z3950Target t = s_server->target();
    t.recordSyntax = QStringLiteral("SUTRS");
    SilentProgress progress;
    const Z3950Retrieval r = retrieveZ3950(t, isbnQuery(QStringLiteral("4")), 30, progress);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Retrieval itself succeeds and returns the four raw records. Only webBookItems rejects them
    // and counts them in skipped.
    ASSERT_EQ(r.records.size(), 4);
    const WebBookList list = webBookItems(r.records);
    EXPECT_EQ(list.items.size(), 0);
    EXPECT_EQ(list.skipped, 4);
}

TEST_F(Z3950Test, CancelStopsBeforeTheNextRecordKeepingThoseFetched) {
    RecordingProgress progress;
    // RecordingProgress cancels after three records, so three of the twenty hits are kept and the
    // result is marked cancelled.
    progress.cancelAfter = 3;
    const Z3950Retrieval r =
        retrieveZ3950(s_server->target(), isbnQuery(QStringLiteral("20")), 30, progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.records.size(), 3);
}

TEST(Z3950QueryTest, TheTermIsQuotedWithItsQuotesEscaped) {
    EXPECT_EQ(isbnQuery(QStringLiteral("978-7-111")), QStringLiteral("@attr 1=7 \"978-7-111\""));
    EXPECT_EQ(issnQuery(QStringLiteral("1234-5678")), QStringLiteral("@attr 1=8 \"1234-5678\""));
    EXPECT_EQ(isbnQuery(QStringLiteral("1\" @or \\")),
              QStringLiteral("@attr 1=7 \"1\\\" @or \\\\\""));
}

TEST(Z3950QueryTest, OnlyARealAddressCountsAsAConfiguredServer) {
    // A default-constructed server gives no target, and neither does a host under the .invalid
    // domain, even with port 210.
    EXPECT_FALSE(z3950Target(Z3950Server{}));
    EXPECT_FALSE(z3950Target(
        Z3950Server{QStringLiteral("z3950.cangshu.invalid"), QStringLiteral("210"), {}, {}, {}}));
    // The host is trimmed of spaces, and the non-numeric port "x" falls back to 210.
    const auto t = z3950Target(Z3950Server{
        QStringLiteral(" 10.0.0.1 "), QStringLiteral("x"), QStringLiteral("db"), {}, {}});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->host, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(t->port, 210);
}

} // namespace cangshu::test
