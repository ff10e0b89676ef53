/*
 * Tests that one set of desks (LendingDesk, RenewalDesk and ReturnDesk) lends, renews and takes
 * back periodicals and audio-visual items, with everything kind-specific taken from the ItemKind:
 * tables, status and stock columns, messages and the reader type's per-kind rules. Fixture helpers
 * add an item of any kind with a chosen status and stock, run a complete lending that stops at the
 * first refusal, and read an item's status and stock through the kind's column names. The tests
 * cover loan limits and renewals, which row is taken when titles or numbers repeat, periodical
 * rates on return, stock kept by status or by copies depending on the one-to-one setting, and
 * audio-visual items that carry no charges.
 */
#include "LibraryFixture.h"
#include "circulation/LendingDesk.h"
#include "circulation/RenewalDesk.h"
#include "circulation/ReturnDesk.h"

using namespace cangshu;
using namespace cangshu::test;

// The same desks lending periodicals and audio-visual items: what differs comes from the kind.
class KindDesksTest : public LibraryTest {
protected:
    // Loaded anew on every call rather than cached in the fixture, for operator admin.
    DeskSettings settings() { return loadDeskSettings(db(), QStringLiteral("admin")); }
    // The ISSN is built as "ISSN-" plus the number, so ISBN searches can use it; stock is fixed at
    // 1 and 借出次数 at 0.
    qint64 addPeriodical(const QString& number, const QString& title,
                         const QString& status = QStringLiteral("在馆")) {
        return db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], "
                                          "[标准ISSN], [在馆状态], [馆内剩余], [借出次数]) "
                                          "values (?, ?, ?, ?, 1, 0)"),
                           {number, title, QStringLiteral("ISSN-") + number, status},
                           QStringLiteral("ID"));
    }
    // The name is "光盘" plus the number; stock defaults to 1.
    qint64 addAudioVisual(const QString& number, const QString& status = QStringLiteral("在馆"),
                          int stock = 1) {
        return db().insert(QStringLiteral("insert into [音像制品] ([编号], [名称], [在馆状态], "
                                          "[剩余数量], [借出次数]) values (?, ?, ?, ?, 0)"),
                           {number, QStringLiteral("光盘") + number, status, stock},
                           QStringLiteral("ID"));
    }
    // An item of the kind with that status and stock, by its number.
    qint64 addItem(const ItemKind& kind, const QString& number, const QString& status, int stock) {
        // Kinds are told apart by address, comparing against the references that ItemKind::books()
        // and the like return; anything else is treated as a periodical.
        if (&kind == &ItemKind::audioVisual())
            return addAudioVisual(number, status, stock);
        if (&kind == &ItemKind::books())
            return addBook(number, status, stock);
        // addPeriodical always writes stock 1, so the wanted stock is set by an update afterwards.
        const qint64 id = addPeriodical(number, QStringLiteral("期刊") + number, status);
        db().execute(QStringLiteral("update [期刊资料] set [馆内剩余]=? where [ID]=?"),
                     {stock, id});
        return id;
    }
    // Stops at the first failing outcome, whether from the reader or an item, and returns it; the
    // lending is committed only when every number was added.
    Outcome lend(const ItemKind& kind, const QString& reader, const QStringList& numbers) {
        LendingDesk d(db(), kind, settings());
        const Outcome found = d.identifyReader(reader);
        if (!found.ok)
            return found;
        for (const QString& n : numbers) {
            const Outcome added = d.addItem(ItemSearch::ByNumber, n).outcome;
            if (!added.ok)
                return added;
        }
        return d.commit();
    }
    // Reads the status through the kind's status column and table.
    QString status(const ItemKind& kind, qint64 id) {
        return value(QStringLiteral("select [%1] from [%2] where [ID]=?")
                         .arg(kind.statusColumn, kind.itemTable),
                     {id})
            .toString();
    }
    // count() returns the first column as an int, here the kind's stock column.
    int stock(const ItemKind& kind, qint64 id) {
        return count(QStringLiteral("select [%1] from [%2] where [ID]=?")
                         .arg(kind.stockColumn, kind.itemTable),
                     {id});
    }
};

// One reader type, different book and periodical rules: each desk keeps to its kind's columns
// and counts only its kind's loans.
TEST_P(KindDesksTest, EachKindLendsAndRenewsByItsOwnRulesOfTheReaderType) {
    // The fields match the books case below: limit 2, 30 days, 1 renewal, 20 renewal days.
    addType({QStringLiteral("教师"), 2, 30, 1, 20});
    // The periodical rules of the same type differ: limit 1, 7 days, 2 renewals, 5 renewal days.
    db().execute(QStringLiteral("update [读者类型] set [杂志借出册数]=1, [杂志借出天数]=7, "
                                "[期刊续借次数]=2, [期刊续借天数]=5 where [类型名称]='教师'"));
    addReader(QStringLiteral("T1"), QStringLiteral("教师"));
    struct Case {
        const ItemKind& kind;
        int limit, days, renewals, renewDays;
    };
    const Case cases[] = {{ItemKind::books(), 2, 30, 1, 20}, {ItemKind::periodicals(), 1, 7, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.itemTable.toStdString());
        // Puts the clock back to the base date for each kind, since the renewals below move it.
        db().clock().setToday(today());
        QStringList numbers;
        // limit+1 items are made: for books 3 numbers, so the third hits the limit and the whole
        // lending is refused before the last one is dropped.
        for (int i = 0; i <= c.limit; ++i) {
            // The kind's noun plus the index keeps the numbers distinct between kinds.
            numbers << c.kind.captions.noun + QString::number(i);
            addItem(c.kind, numbers.last(), QStringLiteral("在馆"), 1);
        }
        const Outcome full = lend(c.kind, QStringLiteral("T1"), numbers);
        EXPECT_EQ(full.message, QStringLiteral("借阅数量已经到达可借数量！"));
        numbers.removeLast();
        ASSERT_TRUE(lend(c.kind, QStringLiteral("T1"), numbers).ok);
        const QString loans = QStringLiteral("select count(*) from [%1] where [应还日期]=? and "
                                             "[允许续借]=? and [已经续借]=0")
                                  .arg(c.kind.loanTable);
        // Every loan is due today()+days and carries 允许续借 equal to the type's renewal count.
        EXPECT_EQ(count(loans, {today().addDays(c.days), c.renewals}), c.limit);

        // Renewed as often as the type grants, each time from that day.
        for (int round = 1; round <= c.renewals + 1; ++round) {
            // today() stays the base date, so round r puts the clock at base+r; for periodicals in
            // round 2 the due date becomes base+2+5 = base+7, with 已经续借 2.
            db().clock().setToday(today().addDays(round));
            RenewalDesk r(db(), c.kind, settings());
            ASSERT_TRUE(r.identifyReader(QStringLiteral("T1")).ok);
            // Ticks every loan the reader holds.
            r.tickAll(true);
            const Outcome renewed = r.commit();
            // The extra round comes after the renewals are used up, so commit reports that nothing
            // was ticked.
            if (round > c.renewals) {
                EXPECT_EQ(renewed.message, c.kind.messages.renewNoneTicked);
                break;
            }
            ASSERT_TRUE(renewed.ok) << renewed.message.toStdString();
            EXPECT_EQ(renewed.message, c.kind.messages.renewed);
            EXPECT_EQ(count(QStringLiteral("select count(*) from [%1] where [应还日期]=? and "
                                           "[已经续借]=?")
                                .arg(c.kind.loanTable),
                            {today().addDays(round + c.renewDays), round}),
                      c.limit);
        }
    }
}

// The name search is exact and, where titles repeat, takes the row entered first.
TEST_P(KindDesksTest, APeriodicalTitleFoundTwiceLendsTheRowEnteredFirst) {
    addReader(QStringLiteral("R1"));
    // Q20 is entered before Q10 and shares the title; it is lent even though its number sorts
    // later.
    const qint64 first = addPeriodical(QStringLiteral("Q20"), QStringLiteral("读者"));
    addPeriodical(QStringLiteral("Q10"), QStringLiteral("读者"));
    // "读者文摘" contains "读者" but is not taken, because the title search is exact.
    addPeriodical(QStringLiteral("Q30"), QStringLiteral("读者文摘"));
    LendingDesk d(db(), ItemKind::periodicals(), settings());
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    const LendingDesk::AddResult r = d.addItem(ItemSearch::ByTitle, QStringLiteral("读者"));
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    ASSERT_EQ(d.pending().size(), 1);
    EXPECT_EQ(d.pending().at(0).item.id, first);
}

// A periodical comes back at the periodical rates of the reader's type, not the book ones.
TEST_P(KindDesksTest, APeriodicalReturnChargesThePeriodicalRates) {
    // The rates 2 and 3 set here are not the ones charged; the periodical columns are set to 0.3
    // and 0.1 below.
    addType({QStringLiteral("付费"), 5, 30, 1, 15, QStringLiteral("2"), QStringLiteral("3")});
    db().execute(QStringLiteral("update [读者类型] set [期刊每日租金]=0.3, [期刊超期罚款]=0.1 "
                                "where [类型名称]='付费'"));
    addReader(QStringLiteral("P1"), QStringLiteral("付费"));
    const qint64 item = addPeriodical(QStringLiteral("Q1"), QStringLiteral("半月谈"));
    // Borrowed 20 days ago and due 6 days ago, so 14 days are charged as rent and 6 as overdue.
    db().execute(QStringLiteral("insert into [期刊借阅清单] ([读者索引], [期刊索引], [借阅日期], "
                                "[应还日期], [操作员], [允许续借], [已经续借]) "
                                "values ('P1', ?, ?, ?, 'admin', 1, null)"),
                 {item, today().addDays(-20), today().addDays(-6)});
    ReturnDesk back(db(), ItemKind::periodicals(), settings());
    ASSERT_TRUE(back.identifyReader(QStringLiteral("P1")).ok);
    EXPECT_EQ(back.totals().rents, Money::fromMicros(4200000)); // 14 days × 0.3
    EXPECT_EQ(back.totals().fines, Money::fromMicros(600000));  // 6 days × 0.1
    const Outcome done = back.commit();
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("期刊归还成功！"));
    const auto history = db().rows(QStringLiteral("select * from [期刊归还清单]"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(Money::fromVariant(history[0].value(QStringLiteral("租金金额"))),
              Money::fromMicros(4200000));
    EXPECT_EQ(Money::fromVariant(history[0].value(QStringLiteral("罚款金额"))),
              Money::fromMicros(600000));
    // Overdue days are stored as text, hence the string comparison.
    EXPECT_EQ(history[0].value(QStringLiteral("超期天数")).toString(), QStringLiteral("6"));
    EXPECT_EQ(history[0].value(QStringLiteral("借出天数")).toInt(), 14);
}

// One-to-one lends by status alone and one-to-many by the copies left alone, for both kinds;
// every loan comes back by its own key with its own history row.
TEST_P(KindDesksTest, StockIsKeptPerModeForPeriodicalsAndAudioVisualItems) {
    addReader(QStringLiteral("R1"));
    int serial = 0;
    for (const ItemKind* kind : {&ItemKind::periodicals(), &ItemKind::audioVisual()}) {
        for (const bool oneToOne : {true, false}) {
            SCOPED_TRACE(kind->itemTable.toStdString() + (oneToOne ? " 一对一" : " 一对多"));
            // Switches the mode before items are added and before each desk loads its settings.
            setOneToOne(oneToOne);
            const QString a = QStringLiteral("S%1").arg(++serial);
            const QString b = QStringLiteral("S%1").arg(++serial);
            // What the other mode would look at says the opposite.
            const qint64 x = oneToOne ? addItem(*kind, a, QStringLiteral("在馆"), 0)
                                      : addItem(*kind, a, QStringLiteral("借出"), 2);
            const qint64 y = oneToOne ? addItem(*kind, b, QStringLiteral("借出"), 5)
                                      : addItem(*kind, b, QStringLiteral("在馆"), 0);
            // y is refused with the message matching the mode: not on shelf in one-to-one mode, no
            // stock in one-to-many mode.
            EXPECT_EQ(lend(*kind, QStringLiteral("R1"), {b}).message,
                      oneToOne ? kind->messages.notOnShelf : kind->messages.noStock);
            // In one-to-many mode a is lent twice, taking its stock from 2 to 0.
            const QStringList numbers = oneToOne ? QStringList{a} : QStringList{a, a};
            const Outcome lent = lend(*kind, QStringLiteral("R1"), numbers);
            ASSERT_TRUE(lent.ok) << lent.message.toStdString();
            EXPECT_EQ(lend(*kind, QStringLiteral("R1"), {a}).message,
                      oneToOne ? kind->messages.notOnShelf : kind->messages.noStock);
            EXPECT_EQ(status(*kind, x), QStringLiteral("借出"));
            // Stock ends at 0 either way: unchanged in one-to-one mode, and 2−2 in one-to-many
            // mode.
            EXPECT_EQ(stock(*kind, x), 0);
            EXPECT_EQ(status(*kind, y), oneToOne ? QStringLiteral("借出") : QStringLiteral("在馆"));

            ReturnDesk back(db(), *kind, settings());
            ASSERT_TRUE(back.identifyReader(QStringLiteral("R1")).ok);
            ASSERT_EQ(back.lines().size(), numbers.size());
            ASSERT_TRUE(back.commit().ok);
            // Returning restores only the field the mode uses: status 在馆 in one-to-one mode, stock
            // back to 2 in one-to-many mode with the status left 借出.
            EXPECT_EQ(status(*kind, x), oneToOne ? QStringLiteral("在馆") : QStringLiteral("借出"));
            EXPECT_EQ(stock(*kind, x), oneToOne ? 0 : 2);
            // One history row per loan: 1 in one-to-one mode, 2 in one-to-many mode.
            EXPECT_EQ(count(QStringLiteral("select count(*) from [%1] where [%2]=?")
                                .arg(kind->historyTable, kind->indexColumn),
                            {x}),
                      numbers.size());
            EXPECT_EQ(count(QStringLiteral("select count(*) from [%1]").arg(kind->loanTable)), 0);
        }
    }
}

TEST_P(KindDesksTest, PeriodicalsAreFoundWholeTakenFirstAndNeverLentReserved) {
    addReader(QStringLiteral("R1"));
    const qint64 first = addPeriodical(QStringLiteral("Q1"), QStringLiteral("读者文摘"));
    addPeriodical(QStringLiteral("Q1"), QStringLiteral("读者文摘"));
    const qint64 reserved =
        addPeriodical(QStringLiteral("Q2"), QStringLiteral("科学"), QStringLiteral("已被预定"));
    addPeriodical(QStringLiteral("Q3"), QStringLiteral("新知"));
    addPeriodical(QStringLiteral("Q4"), QStringLiteral("故事会"));
    addReservation(reserved, QStringLiteral("R1")); // a book's reservation row, not read here
    LendingDesk d(db(), ItemKind::periodicals(), settings());
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    EXPECT_EQ(d.rules().maxItems, 3); // 杂志借出册数
    // Without a type given, the reader's periodical rules allow 3 items for 14 days.
    EXPECT_EQ(d.rules().loanDays, 14);

    struct Refusal {
        ItemSearch by;
        QString text, message, focus;
        Reason reason;
    };
    // Each refusal names the field that should get focus; "读者" finds nothing because only whole
    // titles match, and Q2 is refused because of its 已被预定 status.
    const Refusal refusals[] = {
        {ItemSearch::ByTitle, QStringLiteral("读者"), QStringLiteral("没有找到该期刊！"),
         QStringLiteral("title"), Reason::NotFound},
        {ItemSearch::ByTitle, QString(), QStringLiteral("请输入期刊名称！"),
         QStringLiteral("title"), Reason::EmptyField},
        {ItemSearch::ByIsbn, QString(), QStringLiteral("请输入ISSN！"), QStringLiteral("isbn"),
         Reason::EmptyField},
        {ItemSearch::ByNumber, QStringLiteral("Q2"), QStringLiteral("此期刊不在馆内！"),
         QStringLiteral("item"), Reason::Unavailable},
    };
    for (const Refusal& r : refusals) {
        const LendingDesk::AddResult added = d.addItem(r.by, r.text);
        EXPECT_FALSE(added.outcome.ok) << r.text.toStdString();
        EXPECT_EQ(added.outcome.message, r.message);
        EXPECT_EQ(added.outcome.focus, r.focus);
        EXPECT_EQ(added.outcome.reason, r.reason);
    }

    // Two rows with one number: the first is taken without a choice.
    const LendingDesk::AddResult byNumber = d.addItem(ItemSearch::ByNumber, QStringLiteral("Q1"));
    ASSERT_TRUE(byNumber.outcome.ok) << byNumber.outcome.message.toStdString();
    EXPECT_TRUE(byNumber.candidates.isEmpty());
    EXPECT_EQ(d.pending().at(0).item.id, first);
    // Title and ISSN searches fill the second and third places.
    EXPECT_TRUE(d.addItem(ItemSearch::ByTitle, QStringLiteral("新知")).outcome.ok);
    EXPECT_TRUE(d.addItem(ItemSearch::ByIsbn, QStringLiteral("ISSN-Q4")).outcome.ok);
    // A full reader goes back to the number field whichever field was used.
    const Outcome full = d.addItem(ItemSearch::ByTitle, QStringLiteral("科学")).outcome;
    // "科学" is the reserved Q2, yet the reason is LimitReached, so the limit is checked before the
    // item's availability.
    EXPECT_EQ(full.reason, Reason::LimitReached);
    EXPECT_EQ(full.focus, QStringLiteral("item"));

    const Outcome lent = d.commit();
    ASSERT_TRUE(lent.ok) << lent.message.toStdString();
    EXPECT_EQ(lent.message, QStringLiteral("期刊借阅成功！"));
    const auto loans =
        db().rows(QStringLiteral("select * from [期刊借阅清单] order by [期刊索引]"));
    ASSERT_EQ(loans.size(), 3);
    EXPECT_EQ(loans[0].value(QStringLiteral("期刊索引")).toLongLong(), first);
    EXPECT_EQ(loans[0].value(QStringLiteral("应还日期")).toDate(), today().addDays(14));
    EXPECT_EQ(loans[0].value(QStringLiteral("允许续借")).toInt(), 2); // 期刊续借次数
    // The reservation row is untouched and no book loans were written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 0);

    // Returned by a number that two rows share: the borrower of either is found.
    ReturnDesk back(db(), ItemKind::periodicals(), settings());
    // No reader is identified first; entering Q1 finds its borrower and loads all three of that
    // reader's periodical loans.
    const ReturnDesk::EntryResult scanned = back.enterItem(QStringLiteral("Q1"));
    ASSERT_TRUE(scanned.outcome.ok) << scanned.outcome.message.toStdString();
    EXPECT_TRUE(scanned.candidates.isEmpty());
    EXPECT_EQ(back.lines().size(), 3);
    // Q9 matches no loan and is refused with NotOnLoan.
    const Outcome unknown = back.enterItem(QStringLiteral("Q9")).outcome;
    EXPECT_EQ(unknown.message, QStringLiteral("此期刊还没有借出！"));
    EXPECT_EQ(unknown.reason, Reason::NotOnLoan);
}

TEST_P(KindDesksTest, AudioVisualItemsAreDueIn1000DaysAndComeBackWithoutCharges) {
    // Limit 1 and 5 days for this type, with nonzero rates; none of these apply to audio-visual
    // items.
    addType({QStringLiteral("罚款型"), 1, 5, 0, 0, QStringLiteral("2"), QStringLiteral("3")});
    addReader(QStringLiteral("R1"), QStringLiteral("罚款型"));
    const qint64 item = addAudioVisual(QStringLiteral("V1"));
    addAudioVisual(QStringLiteral("V2"));
    LendingDesk d(db(), ItemKind::audioVisual(), settings());
    ASSERT_TRUE(d.identifyReader(QStringLiteral("R1")).ok);
    EXPECT_EQ(d.rules().maxItems, 1000); // the reader type's one-book limit does not apply
    EXPECT_EQ(d.addItem(ItemSearch::ByNumber, QString()).outcome.message,
              QStringLiteral("请输入编号！"));
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("V1")).outcome.ok);
    ASSERT_TRUE(d.addItem(ItemSearch::ByNumber, QStringLiteral("V2")).outcome.ok);
    const Outcome lent = d.commit();
    ASSERT_TRUE(lent.ok) << lent.message.toStdString();
    EXPECT_EQ(lent.message, QStringLiteral("借阅成功！"));
    EXPECT_EQ(
        value(QStringLiteral("select [应还日期] from [音像借阅清单] where [音像索引]=?"), {item})
            .toDate(),
        today().addDays(1000));

    // Long overdue, and still nothing to pay.
    db().clock().setToday(today().addDays(1010));
    ReturnDesk back(db(), ItemKind::audioVisual(), settings());
    ASSERT_TRUE(back.identifyReader(QStringLiteral("R1")).ok);
    ASSERT_EQ(back.lines().size(), 2);
    EXPECT_EQ(back.lines()[0].fee.overdueDays, 10);
    // Overdue days are counted, yet rents and fines both stay zero.
    EXPECT_TRUE(back.totals().total().isZero());
    const Outcome returned = back.commit();
    ASSERT_TRUE(returned.ok) << returned.message.toStdString();
    EXPECT_EQ(returned.message, QStringLiteral("归还成功！"));
    EXPECT_EQ(
        count(QStringLiteral("select [借出天数] from [音像归还清单] where [音像索引]=?"), {item}),
        1000);
    EXPECT_EQ(
        value(QStringLiteral("select [在馆状态] from [音像制品] where [ID]=?"), {item}).toString(),
        QStringLiteral("在馆"));
    // After the return the reader holds nothing of this kind, so identifying again fails with
    // NothingOnLoan.
    const Outcome none = back.identifyReader(QStringLiteral("R1"));
    EXPECT_EQ(none.message, QStringLiteral("该读者还未借阅音像资料物品！"));
    EXPECT_EQ(none.reason, Reason::NothingOnLoan);
}

CANGSHU_ENGINES(KindDesksTest);
