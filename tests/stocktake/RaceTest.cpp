// Two workstations at one stocktake, or a desk and a stocktake at one item, at the same time.
#include "circulation/LendingDesk.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "stocktake/StocktakeScan.h"
#include "support/LockWait.h"
#include "support/TestDatabase.h"

#include <atomic>
#include <thread>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

class StocktakeRaceTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::SQLite)
            m_file = temporaryFolder() + u"/stocktake.cab"_s;
        else
            openEmpty(Engine::PostgreSQL);
        m_db = open();
        createSchema(*m_db);
        seedNewDatabase(*m_db);
        m_db->execute(u"insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[无限制]) "
                      "values ('任意', 10, 30, '是')"_s);
        m_db->execute(u"insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[读者状态],"
                      "[无限制],[借阅次数]) values ('R1','张三','任意','正常','是',0)"_s);
        for (const QString& n : {u"B1"_s, u"B2"_s})
            m_db->execute(u"insert into [书籍资料] ([书籍编号],[书籍名称],[在馆状态],[藏书总量],"
                          "[馆内剩余],[借出次数]) values (?,'书','在馆',1,1,0)"_s,
                          {n});
        const OpenedStocktake s =
            openStocktake(*m_db, u"清点"_s, {{&ItemKind::books()}, {}, {}, {}}, u"admin"_s);
        ASSERT_TRUE(s.ok);
        m_stocktake = *loadStocktake(*m_db, s.id);
    }
    std::unique_ptr<Database> open() const {
        auto db = openWorkstation(GetParam(), m_file);
        db->clock().setToday({2024, 5, 10});
        return db;
    }
    // Runs `holder` inside a transaction of the first workstation, then `waiter` on a second
    // one, which must wait for the first to commit; returns the waiter's scan.
    ScanResult whileHeld(const std::function<void(Database&)>& holder, const QString& scanned) {
        std::thread other;
        LockWaitWatch watch;
        std::atomic<bool> ended{false};
        ScanResult late;
        {
            Transaction tx(*m_db);
            holder(*m_db);
            other = std::thread([&] {
                auto db = open();
                watch.watch(*db);
                StocktakeScanner scanner(*db, m_stocktake, u"乙"_s, u"admin"_s);
                late = scanner.scan(scanned);
                ended = true;
            });
            EXPECT_TRUE(watch.waitUntilWaiting(*m_db, ended)) << "the scan did not wait";
            tx.commit();
        }
        other.join();
        return late;
    }

    QString m_file;
    std::unique_ptr<Database> m_db;
    StocktakeInfo m_stocktake;
};

// The same copy scanned at two workstations at once counts once.
TEST_P(StocktakeRaceTest, TheSameCopyScannedTwiceAtOnceCountsOnce) {
    ScanResult first;
    const ScanResult second = whileHeld(
        [&](Database& db) {
            StocktakeScanner scanner(db, m_stocktake, u"甲"_s, u"admin"_s);
            first = scanner.scan(u"B1"_s);
        },
        u"B1"_s);
    EXPECT_EQ(first.result, ScanOutcome::Counted);
    EXPECT_EQ(second.result, ScanOutcome::Repeated);
    EXPECT_FALSE(second.counted);
    const auto s = loadStocktake(*m_db, m_stocktake.id);
    EXPECT_EQ(s->counted, 1);
    EXPECT_EQ(s->scans, 2);
    EXPECT_EQ(m_db->scalar(u"select [已清点] from [清点项目] where [编号]='B1'"_s).toInt(), 1);
}

// A copy lent at a desk while it is scanned: the scan waits for the loan and names it, on
// either engine.
TEST_P(StocktakeRaceTest, ACopyLentWhileItIsScannedIsLentNotReturned) {
    const ScanResult scanned = whileHeld(
        [](Database& db) {
            LendingDesk desk(db, ItemKind::books(), loadDeskSettings(db, u"admin"_s));
            ASSERT_TRUE(desk.identifyReader(u"R1"_s).ok);
            ASSERT_TRUE(desk.addItem(ItemSearch::ByNumber, u"B2"_s).outcome.ok);
            ASSERT_TRUE(desk.commit().ok);
        },
        u"B2"_s);
    EXPECT_EQ(scanned.result, ScanOutcome::LentCounted);
    EXPECT_EQ(scanned.detail, u"读者：R1 张三"_s);
}

CANGSHU_ENGINES(StocktakeRaceTest);
