/*
 * Saves pictures of the book desk windows (lend, return, renew, deposit and deposit journal), and
 * of the periodical and audio-visual lend and return windows plus the periodical renew window,
 * into the folder from CANGSHU_SCREENSHOT_DIR. demoLibrary reads that folder, creates it and
 * builds an in-memory demo library dated to a fixed day. It returns null when the variable is
 * unset, so the test skips. grab shows a widget, waits briefly for painting and saves it as a PNG.
 * Each test picks readers and items by SQL, fills the windows by setting their number fields and
 * calling lookupReader or addItem, and asserts what they hold before grabbing.
 */
#include "support/TestDatabase.h"

#include "circulation/ui/DepositJournalWindow.h"
#include "circulation/ui/DepositWindow.h"
#include "circulation/ui/LendWindow.h"
#include "circulation/ui/ReaderPanel.h"
#include "circulation/ui/RenewWindow.h"
#include "circulation/ui/ReturnWindow.h"
#include "core/DemoLibrary.h"
#include "core/Schema.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace Qt::StringLiterals;

// Pictures of the desk windows for docs/: CANGSHU_SCREENSHOT_DIR=docs circulation_ui_tests
// --gtest_filter=Screenshots.*
namespace {

const QDate today(2024, 5, 10);

// The demo library in memory, or null (the test is skipped) without a folder for the pictures.
std::unique_ptr<Database> demoLibrary(QString* dir) {
    *dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir->isEmpty())
        return nullptr;
    QDir().mkpath(*dir);
    auto db = Database::openMemory();
    // The clock is fixed to the same day the demo data is built for, so due dates and overdue
    // checks in the windows agree with it.
    db->clock().setToday(today);
    createSchema(*db);
    // A failure is only recorded: the database is still returned, and the pictures are taken of
    // whatever was made.
    if (!addDemoLibrary(*db, today))
        ADD_FAILURE() << "the demo library was not made";
    return db;
}

void grab(QWidget& w, const QString& dir, const QString& name) {
    w.show();
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(dir + u'/' + name));
}

} // namespace

TEST(Screenshots, DeskWindows) {
    QString dir;
    const auto db = demoLibrary(&dir);
    if (!db)
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    auto grab = [&](QWidget& w, const QString& name) { ::grab(w, dir, name); };
    // The settings loaded for the operator admin are passed to every desk window in the test.
    const DeskSettings settings = loadDeskSettings(*db, QStringLiteral("admin"));

    // A reader who may borrow, and two books on the shelf.
    const QString reader =
        db->scalar(QStringLiteral("select [读者编号] from [读者资料] where [读者状态]='正常' and "
                                  "[读者编号] not in (select [读者索引] from [书籍借阅清单]) "
                                  "order by [读者编号] limit 1"))
            .toString();
    // The two lowest-numbered books on the shelf. The reader chosen above is in normal status and
    // has no book on loan, so the lend window can take both.
    const auto shelf = db->rows(QStringLiteral(
        "select [书籍编号] from [书籍资料] where [在馆状态]='在馆' order by [书籍编号] limit 2"));
    ASSERT_FALSE(reader.isEmpty());
    ASSERT_EQ(shelf.size(), 2);
    LendWindow lend(*db, ItemKind::books(), settings);
    lend.show();
    lend.readerPanel()->numberField()->setText(reader);
    // lookupReader reads the reader number just typed into the reader panel's field.
    lend.lookupReader();
    for (const QSqlRecord& r : shelf) {
        lend.numberField()->setText(r.value(0).toString());
        lend.addItem(ItemSearch::ByNumber);
    }
    // Both books must be in the pending list before the picture is taken. Nothing here commits the
    // loan.
    ASSERT_EQ(lend.pendingList()->topLevelItemCount(), 2);
    grab(lend, QStringLiteral("book-lend-window.png"));

    // The borrower of an overdue loan, with all of their loans listed.
    const QString late =
        db->scalar(QStringLiteral("select [读者索引] from [书籍借阅清单] where [应还日期]<? "
                                  "order by [序号] limit 1"),
                   {today})
            .toString();
    // late is the reader of the lowest-numbered loan due before today. Empty would mean the demo
    // library holds no overdue loan.
    ASSERT_FALSE(late.isEmpty());
    ReturnWindow back(*db, ItemKind::books(), settings);
    back.show();
    back.readerPanel()->numberField()->setText(late);
    back.lookupReader();
    grab(back, QStringLiteral("book-return-window.png"));

    RenewWindow renew(*db, ItemKind::books(), settings);
    renew.show();
    renew.readerPanel()->numberField()->setText(late);
    renew.lookupReader();
    grab(renew, QStringLiteral("book-renew-window.png"));

    DepositWindow deposit(*db);
    deposit.setOperatorName(QStringLiteral("admin"));
    deposit.show();
    // The deduction is prefilled with the fee total the return window has worked out for the same
    // reader, so the deposit picture matches the return picture.
    deposit.prefill(late, DepositDirection::Deduct, back.desk().totals().total().toString(),
                    QStringLiteral("书籍租金罚款"));
    grab(deposit, QStringLiteral("deposit-window.png"));

    DepositJournalWindow journal(*db, Home(QString()));
    journal.setManagement(true);
    // The journal is given an explicit size, whereas the other windows are grabbed at their own.
    journal.resize(1000, 500);
    grab(journal, QStringLiteral("deposit-journal-window.png"));
}

// The periodical and audio-visual desks on the demo library with a few items of each kind.
TEST(Screenshots, PeriodicalAndAudioVisualDesks) {
    QString dir;
    const auto db = demoLibrary(&dir);
    if (!db)
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    // Three periodicals with one copy each, on the shelf; Q0001 and Q0003 are the two lent below.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*, int> periodicals[] = {
        {u"Q0001", u"半月谈", u"2024年第9期", 8},
        {u"Q0002", u"读者", u"2024年第10期", 6},
        {u"Q0003", u"科学美国人", u"2024年第5期", 30}};
    for (const auto& [number, title, issue, price] : periodicals)
        db->execute(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], [期刊刊次], "
                                   "[期刊价格], [分类名称], [出版社名], [在馆状态], [馆内剩余], "
                                   "[馆藏总量], [借出次数]) values (?, ?, ?, ?, '综合性期刊', "
                                   "'新华出版社', '在馆', 1, 1, 0)"),
                    {QString::fromUtf16(number), QString::fromUtf16(title),
                     QString::fromUtf16(issue), price});
    // Two audio-visual items, one copy each, both on the shelf and both lent below.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> media[] = {
        {u"YX0001", u"民族器乐精选", u"音乐"}, {u"YX0002", u"英语听力训练", u"外语学习"}};
    for (const auto& [number, title, category] : media)
        db->execute(
            QStringLiteral("insert into [音像制品] ([编号], [名称], [分类名称], [价格], "
                           "[出版社名], [在馆状态], [剩余数量], [总数量], [借出次数]) "
                           "values (?, ?, ?, 25, '中国唱片总公司', '在馆', 1, 1, 0)"),
            {QString::fromUtf16(number), QString::fromUtf16(title), QString::fromUtf16(category)});
    const DeskSettings settings = loadDeskSettings(*db, QStringLiteral("admin"));
    const QString reader =
        db->scalar(QStringLiteral("select [读者编号] from [读者资料] where [读者状态]='正常' "
                                  "order by [读者编号] limit 1"))
            .toString();
    ASSERT_FALSE(reader.isEmpty());
    auto grab = [&](QWidget& w, const QString& name) { ::grab(w, dir, name); };

    // The kinds are told apart by address, because ItemKind::periodicals() and
    // ItemKind::audioVisual() return references.
    for (const ItemKind* kind : {&ItemKind::periodicals(), &ItemKind::audioVisual()}) {
        const bool isPeriodical = kind == &ItemKind::periodicals();
        const QStringList numbers = isPeriodical ? QStringList{u"Q0001"_s, u"Q0003"_s}
                                                 : QStringList{u"YX0001"_s, u"YX0002"_s};
        LendWindow lend(*db, *kind, settings);
        lend.show();
        lend.readerPanel()->numberField()->setText(reader);
        lend.lookupReader();
        for (const QString& n : numbers) {
            lend.numberField()->setText(n);
            lend.addItem(ItemSearch::ByNumber);
        }
        ASSERT_EQ(lend.pendingList()->topLevelItemCount(), 2);
        const QString prefix = isPeriodical ? u"periodical"_s : u"media"_s;
        grab(lend, prefix + u"-lend-window.png"_s);
        // The window's list is only pending, so a separate LendingDesk lends the same two items
        // and commits. This gives the return and renew windows loans to show.
        LendingDesk loans(*db, *kind, settings);
        ASSERT_TRUE(loans.identifyReader(reader).ok);
        for (const QString& n : numbers)
            ASSERT_TRUE(loans.addItem(ItemSearch::ByNumber, n).outcome.ok);
        ASSERT_TRUE(loans.commit().ok);

        // A month later the loans come back.
        db->clock().setToday(today.addDays(30));
        // The return window is opened with the clock thirty days on, so it lists the loans as of
        // that later day.
        ReturnWindow back(*db, *kind, settings);
        back.show();
        back.readerPanel()->numberField()->setText(reader);
        back.lookupReader();
        grab(back, prefix + u"-return-window.png"_s);
        // Only the periodical desk gets a renew picture.
        if (isPeriodical) {
            RenewWindow renew(*db, *kind, settings);
            renew.show();
            renew.readerPanel()->numberField()->setText(reader);
            renew.lookupReader();
            grab(renew, u"periodical-renew-window.png"_s);
        }
        // The clock goes back to the original day, so the next kind is lent on the same date.
        db->clock().setToday(today);
    }
}
