/*
 * Tests withdrawing catalogue items (注销), putting them back on the shelf and deleting them,
 * through WithdrawalDesk and the free functions withdrawItems, reshelveItems, deleteItems and
 * markedOnLoanRefusal. SetUp seeds reader R001, and lend() records loans against that reader, so
 * every refusal message names R001. A withdrawal is checked end to end: the desk must first find
 * the item, the same number must then be passed to withdraw, the whole row moves into the
 * withdrawal table, and reshelving brings it back under a new key dated on the reshelving day. The
 * race test uses a second connection to lend or reshelve between the two steps of the first desk.
 */
#include "catalogue/Withdrawal.h"
#include "CatalogueFixture.h"
#include "core/Money.h"

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Reader number that SetUp inserts and every lend() loan points at, so expected refusals read
// "R001号读者".
const QString kReader = QStringLiteral("R001");

} // namespace

class WithdrawalTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Seeds the reader that lend() attaches loans to; refusal messages look up this reader's
        // number and name.
        db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型]) "
                                    "values (?, '李四', '学生')"),
                     {kReader});
    }
    // Adds a periodical that is always 在馆, with total and remaining copies defaulting to 1, and
    // returns its new ID key.
    qint64 addPeriodical(const QString& number, int total = 1, int stock = 1) {
        return db().insert(QStringLiteral("insert into [期刊资料] ([期刊编号],[期刊名称],"
                                          "[馆藏总量],[馆内剩余],[在馆状态]) values "
                                          "(?, '读者文摘', ?, ?, '在馆')"),
                           {number, total, stock}, QStringLiteral("ID"));
    }
    // Writes only a loan row, borrowed today and due in 30 days, keyed by the kind's index column;
    // it leaves the item's status and stock alone, so tests that need 借出 set it themselves.
    void lend(const ItemKind& kind, qint64 id) {
        db().execute(QStringLiteral("insert into [%1] ([读者索引],[%2],[借阅日期],[应还日期]) "
                                    "values (?,?,?,?)")
                         .arg(kind.loanTable, kind.indexColumn),
                     {kReader, id, today(), today().addDays(30)});
    }
    // Fields in order are date, reason, remark and operator, as the first test confirms through
    // 注销日期, 注销原因, 备注 and 操作员.
    WithdrawalNote note() {
        return {today(), QStringLiteral("破损"), QStringLiteral("水渍"), QStringLiteral("admin")};
    }
};
CANGSHU_ENGINES(WithdrawalTest);

TEST_P(WithdrawalTest, WithdrawsTheFoundBookWholeAndReshelvesItAsNew) {
    // The length is given explicitly so exactly these 8 bytes form the blob that must survive both
    // moves byte for byte.
    const QByteArray cover("\xFF\xD8 cover", 8);
    const qint64 id = addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
                               {QStringLiteral("书籍名称"), QStringLiteral("红楼梦")},
                               {QStringLiteral("书籍价格"), QStringLiteral("12.50")},
                               {QStringLiteral("bookimage"), cover},
                               {QStringLiteral("借出次数"), 7},
                               {QStringLiteral("入库时间"), QDate(2020, 1, 2)},
                               {QStringLiteral("在馆状态"), QStringLiteral("在馆")}});
    // The third argument true makes the desk judge being on loan by status rather than by copy
    // counts, as the byCount/byStatus pair in a later test shows.
    WithdrawalDesk desk(db(), ItemKind::books(), true);
    // Find is given a padded number and still succeeds, while withdraw below gets the bare "B1".
    const auto found = desk.find(QStringLiteral(" B1 "));
    ASSERT_TRUE(found.outcome.ok);
    EXPECT_FALSE(found.askLent);
    const Outcome done = desk.withdraw(QStringLiteral("B1"), note());
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("书籍注销成功！"));
    // The original catalogue row is removed outright, not flagged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 0);
    const auto w = db().row(QStringLiteral("select * from [书籍注销]"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->value(QStringLiteral("bookimage")).toByteArray(), cover);
    EXPECT_EQ(w->value(QStringLiteral("借出次数")).toInt(), 7);
    EXPECT_EQ(w->value(QStringLiteral("注销原因")).toString(), QStringLiteral("破损"));
    EXPECT_EQ(w->value(QStringLiteral("备注")).toString(), QStringLiteral("水渍"));
    EXPECT_EQ(w->value(QStringLiteral("操作员")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(w->value(QStringLiteral("注销日期")).toDate(), today());
    // Column 0 is taken as the withdrawal row's key; reshelveItems works from these keys, not from
    // item keys.
    const qint64 withdrawalId = w->value(0).toLongLong();

    // Another book took the old key's place meanwhile: re-shelving gives a new key.
    const qint64 later = addBook({{QStringLiteral("书籍编号"), QStringLiteral("B2")}});
    // today() stays the fixed base date while the clock moves 3 days, so the reshelved 入库时间 must
    // be base+3 and no longer 2020-01-02.
    db().clock().setToday(today().addDays(3));
    // withdrawn counts the rows actually put back, here 1.
    const WithdrawalResult back = reshelveItems(db(), ItemKind::books(), {withdrawalId});
    ASSERT_TRUE(back.outcome.ok);
    EXPECT_EQ(back.withdrawn, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍注销]")), 0);
    const auto b = db().row(QStringLiteral("select * from [书籍资料] where [书籍编号]='B1'"));
    ASSERT_TRUE(b);
    const qint64 newId = b->value(0).toLongLong();
    // The reshelved row gets a fresh key, neither its old one nor the one B2 received after the
    // withdrawal.
    EXPECT_NE(newId, id);
    EXPECT_NE(newId, later);
    EXPECT_EQ(b->value(QStringLiteral("入库时间")).toDate(), today().addDays(3));
    EXPECT_EQ(b->value(QStringLiteral("在馆状态")).toString(), QStringLiteral("在馆"));
    EXPECT_EQ(b->value(QStringLiteral("bookimage")).toByteArray(), cover);
    // Compared as Money so the stored "12.50" and the parsed "12.5" are equal whatever text form
    // the engine returns.
    EXPECT_EQ(Money::fromVariant(b->value(QStringLiteral("书籍价格"))),
              Money::parse(QStringLiteral("12.5")));
    EXPECT_EQ(b->value(QStringLiteral("书籍名称")).toString(), QStringLiteral("红楼梦"));
}

// Withdrawing is refused before any find, and after finding B1 it is refused for any other typed
// number, including an empty one.
TEST_P(WithdrawalTest, TheTypedNumberMustStillBeTheFoundItems) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")}});
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B2")}});
    WithdrawalDesk desk(db(), ItemKind::books(), true);
    EXPECT_EQ(desk.withdraw(QStringLiteral("B1"), note()).message,
              QStringLiteral("请查找要注销的书籍！"));
    ASSERT_TRUE(desk.find(QStringLiteral("B1")).outcome.ok);
    for (const QString& typed : {QStringLiteral("B2"), QString()}) {
        const Outcome o = desk.withdraw(typed, note());
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("请查找要注销的书籍！"));
    }
    // None of the three refusals removed a row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 2);
    EXPECT_TRUE(desk.withdraw(QStringLiteral("B1"), note()).ok);
    // Withdrawing B1 leaves B2 in place.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料] where [书籍编号]='B2'")), 1);
}

// T1 has 3 copies with 2 remaining, so a count-based desk sees one copy out, while a status-based
// desk sees only 在馆.
TEST_P(WithdrawalTest, FindingAsksAboutOutItemsAndOffersSeveralBooks) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("T1")},
             {QStringLiteral("藏书总量"), 3},
             {QStringLiteral("馆内剩余"), 2}});
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("S")}});
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("S")}});
    WithdrawalDesk byCount(db(), ItemKind::books(), false);
    // With the count-based desk, remaining 2 is below total 3, so finding T1 asks whether to
    // withdraw an item that is partly lent.
    EXPECT_TRUE(byCount.find(QStringLiteral("T1")).askLent);
    WithdrawalDesk byStatus(db(), ItemKind::books(), true);
    EXPECT_FALSE(byStatus.find(QStringLiteral("T1")).askLent);
    const auto none = byStatus.find(QStringLiteral("X"));
    // An unknown number fails with this message and nothing is found.
    EXPECT_EQ(none.outcome.message, QStringLiteral("没有找到该书籍编号！"));
    // Two books share number S, so both are offered as candidates and found() stays empty until
    // one is chosen.
    const auto several = byStatus.find(QStringLiteral("S"));
    ASSERT_EQ(several.candidates.size(), 2);
    EXPECT_FALSE(byStatus.found());
    // A title of three copies leaves the catalogue as one row.
    ASSERT_TRUE(byCount.find(QStringLiteral("T1")).outcome.ok);
    ASSERT_TRUE(byCount.withdraw(QStringLiteral("T1"), note()).ok);
    // count() reads the first column as an int, here 藏书总量, so 3 shows the whole title left as a
    // single row.
    EXPECT_EQ(count(QStringLiteral("select [藏书总量] from [书籍注销] where [书籍编号]='T1'")), 3);

    // Periodicals take the first row of several.
    const qint64 first = addPeriodical(QStringLiteral("Q1"));
    addPeriodical(QStringLiteral("Q1"));
    // Unlike books, periodicals with a shared number offer no candidates; found() holds a row at
    // once.
    WithdrawalDesk periodicals(db(), ItemKind::periodicals(), false);
    const auto p = periodicals.find(QStringLiteral("Q1"));
    EXPECT_TRUE(p.candidates.isEmpty());
    ASSERT_TRUE(periodicals.found());
    EXPECT_EQ(periodicals.found()->value(QStringLiteral("期刊编号")).toString(),
              QStringLiteral("Q1"));
    const Outcome done = periodicals.withdraw(QStringLiteral("Q1"), note());
    EXPECT_EQ(done.message, QStringLiteral("期刊注销成功！"));
    // The row removed is the one added first, identified by its key.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊资料] where [ID]=?"), {first}), 0);
}

// Each refusal names the borrower, taken from the loan row, as number and name.
TEST_P(WithdrawalTest, ItemsOnLoanAreRefusedNamingTheReader) {
    // Status is set to 借出 here because lend() writes only the loan row.
    const qint64 book = addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
                                 {QStringLiteral("在馆状态"), QStringLiteral("借出")}});
    const qint64 free = addBook({{QStringLiteral("书籍编号"), QStringLiteral("B2")}});
    lend(ItemKind::books(), book);
    // Total 2 with 1 remaining; the count-based periodical desk refuses it by the loan row, with
    // the kind's own wording.
    const qint64 periodical = addPeriodical(QStringLiteral("Q1"), 2, 1);
    lend(ItemKind::periodicals(), periodical);

    WithdrawalDesk desk(db(), ItemKind::books(), true);
    const auto found = desk.find(QStringLiteral("B1"));
    EXPECT_FALSE(found.outcome.ok);
    EXPECT_EQ(found.outcome.message,
              QStringLiteral("此书已经被R001号读者（李四）借出，请先归还！"));
    WithdrawalDesk qk(db(), ItemKind::periodicals(), false);
    EXPECT_EQ(qk.find(QStringLiteral("Q1")).outcome.message,
              QStringLiteral("此期刊已经被R001号读者（李四）借出，请先归还！"));

    // The book window's deletion of marked rows: all refused when one is lent.
    const WithdrawalResult marked =
        withdrawItems(db(), ItemKind::books(), {free, book},
                      {today(), QStringLiteral("书库中删除"), {}, QStringLiteral("admin")});
    EXPECT_FALSE(marked.outcome.ok);
    EXPECT_EQ(marked.outcome.message,
              QStringLiteral("B1：此书已经被R001号读者（李四）借出，请先归还！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍注销]")), 0);
}

// Deleting from the periodical and audio-visual windows keeps nothing, but an item on loan is
// refused all the same: its loan could never be returned.
TEST_P(WithdrawalTest, DeletingRefusesItemsOnLoanOfEveryKind) {
    const qint64 lentIssue = addPeriodical(QStringLiteral("Q1"));
    const qint64 freeIssue = addPeriodical(QStringLiteral("Q2"));
    lend(ItemKind::periodicals(), lentIssue);
    const auto addMedia = [&](const QString& number) {
        return db().insert(
            QStringLiteral("insert into [音像制品] ([编号],[名称]) values (?, '民乐')"), {number},
            QStringLiteral("ID"));
    };
    const qint64 lentMedia = addMedia(QStringLiteral("Y1"));
    const qint64 freeMedia = addMedia(QStringLiteral("Y2"));
    lend(ItemKind::audioVisual(), lentMedia);

    // One row per kind: the kind, the keys of its lent and free items, and the expected refusal
    // carrying the number prefix.
    struct Case {
        const ItemKind& kind;
        qint64 lent, free;
        QString refusal;
    };
    const Case cases[] = {
        {ItemKind::periodicals(), lentIssue, freeIssue,
         QStringLiteral("Q1：此期刊已经被R001号读者（李四）借出，请先归还！")},
        {ItemKind::audioVisual(), lentMedia, freeMedia,
         QStringLiteral("Y1：此音像制品已经被R001号读者（李四）借出，请先归还！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.itemTable.toStdString());
        const QString rows = QStringLiteral("select count(*) from [%1]").arg(c.kind.itemTable);
        // The free item is listed first, yet the whole deletion is refused and both rows remain.
        const WithdrawalResult both = deleteItems(db(), c.kind, {c.free, c.lent});
        EXPECT_FALSE(both.outcome.ok);
        EXPECT_EQ(both.outcome.message, c.refusal);
        EXPECT_EQ(count(rows), 2);

        // The marked rows' check runs inside the deletion's own transaction.
        db().execute(QStringLiteral("update [%1] set [选中]=TRUE").arg(c.kind.itemTable));
        {
            // The check is called inside an open transaction that is never committed, matching how
            // the deletion calls it.
            Transaction tx(db());
            // With every row marked, the lent one is found and reported with its number prefix.
            EXPECT_EQ(markedOnLoanRefusal(db(), c.kind), c.refusal);
        }
        db().execute(
            QStringLiteral("update [%1] set [选中]=FALSE where [ID]=?").arg(c.kind.itemTable),
            {c.lent});
        {
            Transaction tx(db());
            // Once the lent row is unmarked, no refusal is returned.
            EXPECT_EQ(markedOnLoanRefusal(db(), c.kind), std::nullopt);
        }

        // Deleting only the free item now succeeds, leaving the lent one as the single row.
        EXPECT_TRUE(deleteItems(db(), c.kind, {c.free}).outcome.ok);
        EXPECT_EQ(count(rows), 1);
    }
}

TEST_P(WithdrawalTest, BatchReshelvingEmptiesTheWithdrawalTable) {
    for (const char* n : {"B1", "B2"})
        addBook({{QStringLiteral("书籍编号"), QString::fromLatin1(n)}});
    // The smallest and largest IDs are the two books just added, so both are withdrawn in one
    // call.
    const WithdrawalResult out = withdrawItems(
        db(), ItemKind::books(),
        {db().scalar(QStringLiteral("select min([ID]) from [书籍资料]")).toLongLong(),
         db().scalar(QStringLiteral("select max([ID]) from [书籍资料]")).toLongLong()},
        note());
    ASSERT_EQ(out.withdrawn, 2);
    QList<qint64> listed;
    // The keys listed are the withdrawal table's own keys, which reshelveItems expects.
    for (const QSqlRecord& r : db().rows(QStringLiteral("select [ID] from [书籍注销]")))
        listed << r.value(0).toLongLong();
    EXPECT_EQ(reshelveItems(db(), ItemKind::books(), listed).withdrawn, 2);
    // Run again over the same list: nothing is put back twice.
    EXPECT_EQ(reshelveItems(db(), ItemKind::books(), listed).withdrawn, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍注销]")), 0);
}

// Adds other(), a second connection standing for another workstation on the same database.
class WithdrawalRaceTest : public TwoWorkstationsTest {};
CANGSHU_ENGINES(WithdrawalRaceTest);

// Found on the shelf here, lent at the other desk before "确定": the withdrawal is refused.
TEST_P(WithdrawalRaceTest, ALoanMadeAfterTheSearchStopsTheWithdrawal) {
    // This reader has no type; only its number and name appear in the refusal.
    db().execute(
        QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名]) values ('R9','王五')"));
    const qint64 id = db().insert(
        QStringLiteral("insert into [书籍资料] ([书籍编号],[在馆状态]) values ('B1','在馆')"), {},
        QStringLiteral("ID"));
    WithdrawalDesk desk(db(), ItemKind::books(), true);
    ASSERT_TRUE(desk.find(QStringLiteral("B1")).outcome.ok);

    auto desk2 = other();
    {
        // The loan is committed before the first desk continues, so its withdraw must see the loan
        // even though its find came first.
        Transaction tx(*desk2);
        desk2->execute(QStringLiteral("update [书籍资料] set [在馆状态]='借出' where [ID]=?"),
                       {id});
        desk2->execute(QStringLiteral("insert into [书籍借阅清单] ([读者索引],[书籍索引]) "
                                      "values ('R9',?)"),
                       {id});
        tx.commit();
    }
    // Withdraw checks the loan again at this point and refuses, naming the reader whose loan was
    // committed in between.
    const Outcome o = desk.withdraw(QStringLiteral("B1"), {today(), {}, {}, {}});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("此书已经被R9号读者（王五）借出，请先归还！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 1);

    // Two desks re-shelving one withdrawal row put it back once.
    desk2->execute(QStringLiteral("delete from [书籍借阅清单]"));
    // The loan list is cleared so the same book can now be withdrawn; the book keeps its 借出
    // status, yet withdrawal goes ahead, so this path checks the loan table, not the status.
    ASSERT_EQ(withdrawItems(db(), ItemKind::books(), {id}, {today(), {}, {}, {}}).withdrawn, 1);
    const qint64 w = db().scalar(QStringLiteral("select [ID] from [书籍注销]")).toLongLong();
    EXPECT_EQ(reshelveItems(*desk2, ItemKind::books(), {w}).withdrawn, 1);
    // The second desk already put the row back, so the first finds nothing to reshelve and the
    // catalogue holds one B1.
    EXPECT_EQ(reshelveItems(db(), ItemKind::books(), {w}).withdrawn, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 1);
}
