/*
 * Checks that the catalogue counters returned by catalogueTotals match the same figures summed
 * directly over the item table. The first test drives inserts, updates, key changes, deletions,
 * committed and rolled-back transactions, a long run of small updates and an emptying, most of
 * them written on a second connection. The second test checks that rememberedKindCount calls its
 * counting callback only when the grouping columns or the described rows change, and otherwise
 * hands back the remembered count. Both tests run once per engine through CANGSHU_ENGINES, and
 * SetUp creates the schema on the fixture's database first.
 */
#include "core/CatalogueTotals.h"
#include "core/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

class CatalogueTotalsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
    }

    // The counters summed over the whole table, as a window did before they were kept.
    CatalogueTotals summed(const ItemKind& k = ItemKind::books()) {
        // The seven selected values fill the fields below in order. Value is the sum of price
        // times total, and lent copies is the sum of total minus stock. coalesce turns an empty
        // table's sums into 0, so an empty table is expected as all zeros rather than NULLs.
        const auto r = db().row(
            u"select count(*), coalesce(sum([%1]),0), coalesce(sum([%2]*[%1]),0), "
            "coalesce(sum(case when [%3]='在馆' then 1 else 0 end),0), "
            "coalesce(sum(case when [%3]='借出' then 1 else 0 end),0), coalesce(sum([%4]),0), "
            "coalesce(sum([%1]-[%4]),0) from [%5]"_s.arg(
                k.totalColumn, k.priceColumn, k.statusColumn, k.stockColumn, k.itemTable));
        CatalogueTotals t;
        t.rows = r->value(0).toLongLong();
        t.holdings = r->value(1).toLongLong();
        t.value = Money::fromVariant(r->value(2));
        t.onShelf = r->value(3).toLongLong();
        t.lent = r->value(4).toLongLong();
        t.remaining = r->value(5).toLongLong();
        t.lentCopies = r->value(6).toLongLong();
        return t;
    }

    void expectKept(const char* when, const ItemKind& k = ItemKind::books()) {
        const std::optional<CatalogueTotals> kept = catalogueTotals(db(), k);
        // ASSERT returns at once when nothing is kept, so kept is never dereferenced empty; every
        // failure message carries the when label.
        ASSERT_TRUE(kept) << when;
        const CatalogueTotals want = summed(k);
        EXPECT_EQ(kept->rows, want.rows) << when;
        EXPECT_EQ(kept->holdings, want.holdings) << when;
        EXPECT_EQ(kept->value, want.value) << when;
        EXPECT_EQ(kept->onShelf, want.onShelf) << when;
        EXPECT_EQ(kept->lent, want.lent) << when;
        EXPECT_EQ(kept->remaining, want.remaining) << when;
        EXPECT_EQ(kept->lentCopies, want.lentCopies) << when;
    }
};

TEST_P(CatalogueTotalsTest, CountersFollowEveryChangeOfEveryWriter) {
    expectKept("empty");
    const QString file = test::temporaryFolder() + u"/library.db"_s;
    std::unique_ptr<Database> own;
    // SQLite connections see each other's writes only through a file, so a file database is
    // opened, given the schema and swapped into m_db. That way db() and other share one store.
    if (GetParam() == Engine::SQLite) { // two connections need a file
        own = test::openWorkstation(GetParam(), file);
        createSchema(*own);
        m_db.swap(own);
    }
    auto other = test::openWorkstation(GetParam(), file);
    // Runs raw SQL through the other connection's QSqlQuery, which bypasses the bracket rewriting,
    // so identifiers are written double-quoted; a failing ASSERT inside the lambda only leaves the
    // lambda.
    const auto plain = [&](const QString& sql) {
        QSqlQuery q(other->handle());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    const QString books = u"\"书籍资料\""_s;
    // Summed, these give 3 rows, 6 holdings, a value of 12.50×3+8.10×1=45.60, 1 on shelf, 1 lent,
    // 2 remaining and 2 lent copies. Row 3's NULL stock makes total minus stock NULL, which the
    // sum skips.
    plain(
        u"insert into %1 (id, \"书籍价格\", \"藏书总量\", \"馆内剩余\", \"在馆状态\") values "
        "(1, 12.50, 3, 2, '在馆'), (2, 8.10, 1, 0, '借出'), (3, NULL, 2, NULL, NULL)"_s.arg(books));
    expectKept("a statement of three rows");
    plain(u"update %1 set \"在馆状态\"='借出', \"馆内剩余\"=1 where id=1"_s.arg(books));
    plain(u"update %1 set \"书籍价格\"=0.35 where id in (2, 3)"_s.arg(books));
    expectKept("updates");
    {
        // Row 4 is inserted and row 2 deleted through db() in a committed transaction.
        Transaction tx(db());
        db().execute(u"insert into [书籍资料] ([ID],[书籍价格],[藏书总量],[馆内剩余],[在馆状态]) "
                     "values (4, 100, 5, 5, '在馆')"_s);
        db().execute(u"delete from [书籍资料] where [ID]=2"_s);
        tx.commit();
    }
    {
        // Without commit, the destructor rolls this deletion back, so row 4 must still be counted.
        Transaction tx(db());
        db().execute(u"delete from [书籍资料] where [ID]=4"_s); // rolled back
    }
    expectKept("our transactions");
    plain(u"update %1 set id=9 where id=3"_s.arg(books));
    plain(u"delete from %1 where id=1"_s.arg(books));
    expectKept("a new key, a deletion");

    // Many lines are folded into the counters by the reader that finds them.
    for (int i = 0; i < 1100; ++i)
        plain(u"update %1 set \"馆内剩余\"=%2 where id=4"_s.arg(books).arg(i % 5));
    expectKept("many lines");
    // After 1,100 single-row updates the change lines must have been folded, leaving fewer than
    // five; checking again afterwards shows that the folding changed no figure.
    EXPECT_LT(db().scalar(u"select count(*) from [目录合计变动]"_s).toInt(), 5);
    expectKept("folded");

    plain(u"insert into \"期刊资料\" (id, \"期刊价格\", \"馆藏总量\", \"馆内剩余\", \"在馆状态\") "
          "values (1, 20, 1, 1, '在馆')"_s);
    // Periodicals keep their own counters under other column names, reached through
    // ItemKind::periodicals().
    expectKept("periodicals", ItemKind::periodicals());
    // Emptied at once (PostgreSQL's TRUNCATE fires no delete trigger).
    plain(GetParam() == Engine::SQLite ? u"delete from %1"_s.arg(books)
                                       : u"truncate %1"_s.arg(books));
    expectKept("emptied");
}

TEST_P(CatalogueTotalsTest, CountOfKindsIsRememberedUntilTheDescriptionChanges) {
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[在馆状态]) values (1,'甲','在馆'), "
                 "(2,'甲','在馆'), (3,'乙','在馆')"_s);
    int counted = 0;
    const auto kinds = [&](const QStringList& columns) {
        // counted records each time rememberedKindCount had to run the grouping query instead of
        // answering from memory.
        return rememberedKindCount(db(), ItemKind::books(), columns, [&] {
            ++counted;
            QStringList bracketed;
            for (const QString& c : columns)
                bracketed << u'[' + c + u']';
            return db()
                .scalar(u"select count(*) from (select 1 from [书籍资料] group by %1) [k]"_s.arg(
                    bracketed.join(u',')))
                .toLongLong();
        });
    };
    const QStringList title{u"书籍名称"_s};
    EXPECT_EQ(kinds(title), 2);
    EXPECT_EQ(kinds(title), 2);
    // The repeated call is answered from memory.
    EXPECT_EQ(counted, 1);
    db().execute(u"update [书籍资料] set [在馆状态]='借出' where [ID]=1"_s); // a loan
    // A change of status alone does not bring a recount of title kinds.
    EXPECT_EQ(kinds(title), 2);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(kinds({u"书籍名称"_s, u"ID"_s}), 3); // another condition
    EXPECT_EQ(counted, 2);
    db().execute(u"update [书籍资料] set [书籍名称]='丙' where [ID]=2"_s);
    // Titles are now 甲, 丙, 乙, three kinds, so the callback runs again.
    EXPECT_EQ(kinds(title), 3);
    EXPECT_EQ(counted, 3);
    db().execute(u"delete from [书籍资料] where [ID]=3"_s);
    EXPECT_EQ(kinds(title), 2);
    EXPECT_EQ(counted, 4);
    // A condition on the desks' columns changes without notice: counted every time.
    kinds({u"在馆状态"_s});
    kinds({u"在馆状态"_s});
    // Both calls on the status column counted, taking counted from 4 to 6.
    EXPECT_EQ(counted, 6);
    // One book added and another removed is still a change.
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[在馆状态]) values (4,'甲','在馆')"_s);
    db().execute(u"delete from [书籍资料] where [ID]=2"_s);
    // The row count is unchanged, but the rows now hold only 甲, one kind, and a recount happened.
    EXPECT_EQ(kinds(title), 1);
    EXPECT_EQ(counted, 7);
}

CANGSHU_ENGINES(CatalogueTotalsTest);

} // namespace
