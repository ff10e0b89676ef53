/*
 * Checks the query window for books, periodicals and readers against an in-memory database whose
 * clock is pinned to a fixed day. It covers three behaviours: a preset list loads and titles
 * itself, a class node filters by number prefix, and items out are painted pink. A final test
 * saves screenshots, and only runs when an output folder is named in the environment. Each fixture
 * test starts from a freshly created schema and seed. The `listed` helper reads one column off the
 * grid model, and the `book` helper inserts a minimal book row.
 */
#include "queries/ui/FindWindow.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

class FindWindowTest : public ::testing::Test {
protected:
    // The clock is pinned before the seed runs, so every date-based preset below compares against
    // 2026-05-01 rather than the real date.
    void SetUp() override {
        home = Home(test::temporaryFolder());
        db = Database::openMemory();
        db->clock().setToday(today);
        createSchema(*db);
        seedNewDatabase(*db);
    }
    // Reads the values in grid order as strings; an empty grid yields an empty list.
    QStringList listed(FindWindow& w, const QString& column) {
        QStringList out;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            out << w.grid()->model()->fieldValue(r, column).toString();
        return out;
    }
    // Only number, class, a stock of 1 and the entry date are set; every other column keeps its
    // default.
    void book(const QString& number, const QString& cls, const QDate& entered) {
        db->execute(u"insert into [书籍资料] ([书籍编号],[中图分类],[藏书总量],[入库时间]) "
                    "values (?,?,1,?)"_s,
                    {number, cls, entered});
    }
    const QDate today{2026, 5, 1};
    Home home;
    std::unique_ptr<Database> db;
};

TEST_F(FindWindowTest, PresetListsArePreloadedAndTitled) {
    // B1 came in today and B2 yesterday, so the today preset must keep B1 only.
    book(u"B1"_s, u"I24"_s, today);
    book(u"B2"_s, u"I3"_s, today.addDays(-1));
    FindWindow books(*db, home, &ItemKind::books());
    books.showPreset(*presetList(u"今日入库书籍"_s, today));
    books.show();
    EXPECT_EQ(books.windowTitle(), u"【2026-05-01】 入库书籍"_s);
    EXPECT_EQ(listed(books, u"书籍编号"_s), QStringList{u"B1"_s});

    // Opened again later, the window lists the preset again over whatever it showed.
    books.showAll();
    books.hide();
    books.showPreset(*presetList(u"今日入库书籍"_s, today));
    books.show();
    EXPECT_EQ(listed(books, u"书籍编号"_s), QStringList{u"B1"_s});

    // R1's card ended yesterday, R2's ends today, and R3's ended nine days ago but is marked
    // unlimited; all three registered today.
    for (const auto& [number, ends, unlimited] :
         {std::tuple{u"R1"_s, today.addDays(-1), u"否"_s}, std::tuple{u"R2"_s, today, u"否"_s},
          std::tuple{u"R3"_s, today.addDays(-9), u"是"_s}})
        db->execute(u"insert into [读者资料] ([读者编号],[截止日期],[无限制],[办证日期]) "
                    "values (?,?,?,?)"_s,
                    {number, ends, unlimited, today});
    // With no item kind the window lists readers, as the reader-number checks below show.
    FindWindow readers(*db, home, nullptr);
    readers.showPreset(*presetList(u"读者借阅证到期查询"_s, today));
    readers.show();
    EXPECT_EQ(readers.windowTitle(), u"读者借阅证到期查询"_s);
    // Only R1 counts as expired: R2's card still runs through today and R3 is unlimited.
    EXPECT_EQ(listed(readers, u"读者编号"_s), QStringList{u"R1"_s});
    readers.showPreset(*presetList(u"今日登记读者"_s, today));
    EXPECT_EQ(readers.windowTitle(), u"【2026-05-01】 办证读者"_s);
    // The registration preset lists all three because each was registered on `today`.
    EXPECT_EQ(listed(readers, u"读者编号"_s), (QStringList{u"R1"_s, u"R2"_s, u"R3"_s}));
    EXPECT_NE(readers.button(u"到期查询"_s), nullptr);
}

TEST_F(FindWindowTest, AClassNodeListsEveryBookBeginningWithItsNumber) {
    for (const auto& [number, cls] :
         {std::pair{u"B1"_s, u"I2"_s}, std::pair{u"B2"_s, u"I24"_s}, std::pair{u"B3"_s, u"I247"_s},
          std::pair{u"B4"_s, u"I3"_s}, std::pair{u"B5"_s, u"TI2"_s}})
        book(number, cls, today);
    FindWindow w(*db, home, &ItemKind::books());
    w.show();
    // The node text before the star is a prefix at the start of the class: I2, I24 and I247 match,
    // while I3 differs and TI2 does not begin with I2.
    ASSERT_TRUE(w.listClass(u"I2*中国文学"_s));
    EXPECT_EQ(listed(w, u"书籍编号"_s), (QStringList{u"B1"_s, u"B2"_s, u"B3"_s}));
}

// A copy out, or a title with no copy left, is pink here as in its management window.
TEST_F(FindWindowTest, ItemsOutArePaintedAsInTheirManagementWindows) {
    // Pairs each kind with its table and number column so that one check runs for books and for
    // periodicals.
    const struct {
        const ItemKind* kind;
        const char16_t* table;
        const char16_t* number;
    } kinds[] = {{&ItemKind::books(), u"书籍资料", u"书籍编号"},
                 {&ItemKind::periodicals(), u"期刊资料", u"期刊编号"}};
    for (const auto& k : kinds) {
        const QString table = QString::fromUtf16(k.table), number = QString::fromUtf16(k.number);
        SCOPED_TRACE(table.toStdString());
        // Row 1 is out with one copy left, row 2 is in with one left, and row 3 is in with none
        // left; rows 1 and 3 should be pink.
        for (const auto& [n, status, shelf] :
             {std::tuple{u"1"_s, u"借出"_s, 1}, std::tuple{u"2"_s, u"在馆"_s, 1},
              std::tuple{u"3"_s, u"在馆"_s, 0}})
            db->execute(u"insert into [%1] ([%2],[在馆状态],[馆内剩余]) values (?,?,?)"_s.arg(
                            table, number),
                        {n, status, shelf});
        FindWindow w(*db, home, k.kind);
        w.resize(900, 400);
        w.show();
        QTableView* view = w.grid()->view();
        // Clearing the selection and the current cell keeps the highlight colour from covering the
        // pixel that is sampled.
        view->clearSelection();
        view->setCurrentIndex({});
        const QImage shown = view->viewport()->grab().toImage();
        const auto colour = [&](int row) {
            // Samples column 2 two pixels inside the cell's corner, clear of the grid lines.
            const QRect cell = view->visualRect(w.grid()->model()->index(row, 2));
            return shown.pixelColor(cell.topLeft() + QPoint(2, 2));
        };
        const QColor pink(255, 202, 202);
        EXPECT_EQ(colour(0), pink);
        EXPECT_NE(colour(1), pink);
        EXPECT_EQ(colour(2), pink);
    }
}

} // namespace

// Pictures of the query windows on the demo library for docs/:
// CANGSHU_SCREENSHOT_DIR=docs queries_ui_tests --gtest_filter=FindScreenshots.*
TEST(FindScreenshots, QueryWindows) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const QDate today(2024, 5, 10);
    auto db = Database::openMemory();
    db->clock().setToday(today);
    createSchema(*db);
    seedNewDatabase(*db);
    ASSERT_TRUE(addDemoLibrary(*db, today));
    const Home home(test::temporaryFolder());
    // Each entry gives a kind, a preset name and an output file; an empty preset leaves the window
    // on its default list.
    const QList<std::tuple<const ItemKind*, QString, QString>> windows{
        {&ItemKind::books(), u"今日入库书籍"_s, u"book-find-today.png"_s},
        {&ItemKind::periodicals(), QString(), u"periodical-find.png"_s},
        {nullptr, u"读者借阅证到期查询"_s, u"reader-find-expired.png"_s}};
    for (const auto& [kind, preset, file] : windows) {
        FindWindow w(*db, home, kind);
        w.resize(1180, 600);
        if (!preset.isEmpty())
            w.showPreset(*presetList(preset, today));
        w.show();
        // A short wait lets pending layout and paint events run before the window is grabbed.
        QTest::qWait(80);
        EXPECT_TRUE(w.grab().save(dir + u'/' + file));
    }
}
