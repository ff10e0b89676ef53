#include "core/KindCounts.h"
#include "core/DerivedTables.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

const ItemKind& books() {
    return ItemKind::books();
}

class KindCountsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        seedNewDatabase(db());
        setStoredColumns(m_columns);
    }

    void setStoredColumns(const QStringList& columns) {
        m_columns = columns;
        db().execute(u"update [参数设置] set [种类条件]=?"_s, {columns.join(u',')});
    }

    // What grouping the whole table by the columns gives.
    static qint64 grouped(const Database& db, const QStringList& columns) {
        QStringList bracketed;
        for (const QString& c : columns)
            bracketed << u'[' + c + u']';
        return db
            .scalar(u"select count(*) from (select 1 as [k] from [书籍资料] group by %1) [g]"_s.arg(
                bracketed.join(u',')))
            .toLongLong();
    }

    void expectKept(const QString& when) {
        const std::optional<qint64> kept = keptKindCount(db(), books(), m_columns);
        ASSERT_TRUE(kept) << when.toStdString();
        EXPECT_EQ(*kept, grouped(db(), m_columns)) << when.toStdString();
    }

    // Text, a money column and a date: NULL, '', numbers of different scales, dates written
    // two ways.
    QStringList m_columns{u"书籍名称"_s, u"书籍价格"_s, u"入库时间"_s};
};

TEST_P(KindCountsTest, KeptCountIsTheGroupedCountAfterEveryChange) {
    const bool sqlite = GetParam() == Engine::SQLite;
    struct Step {
        QString label, sql;
        bool sqliteOnly = false;
    };
    const QList<Step> steps{
        {u"a statement of several rows"_s,
         u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格],[入库时间]) values "
         "(1,'甲',1,'2024-01-01'), (2,'甲',1.0,'2024-01-01'), (3,'甲',NULL,NULL), "
         "(4,'',NULL,NULL), (5,NULL,NULL,NULL), (6,NULL,2.50,NULL), (8,'甲',1.00,'2024-01-01')"_s},
        {u"one row of a new kind"_s,
         u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格],[入库时间]) values "
         "(7,'乙',3,'2024-02-02')"_s},
        {u"'' to NULL"_s, u"update [书籍资料] set [书籍名称]=NULL where [ID]=4"_s},
        {u"NULL to ''"_s, u"update [书籍资料] set [书籍名称]='' where [ID]=5"_s},
        {u"a number changed and back"_s, u"update [书籍资料] set [书籍价格]=1.5 where [ID]=1"_s},
        {u"back"_s, u"update [书籍资料] set [书籍价格]=1 where [ID]=1"_s},
        {u"a column outside the kind"_s,
         u"update [书籍资料] set [备注信息]='x', [藏书总量]=3 where [ID] in (1,2)"_s},
        {u"every row into one kind"_s, u"update [书籍资料] set [书籍名称]='丙'"_s},
        {u"and out again"_s, u"update [书籍资料] set [书籍名称]='甲' where [ID]<4"_s},
        {u"a statement deleting rows of one kind"_s,
         u"delete from [书籍资料] where [ID] in (2,3)"_s},
        {u"the last row of a kind"_s, u"delete from [书籍资料] where [ID]=7"_s},
        {u"a new key for a row"_s, u"update [书籍资料] set [ID]=70 where [ID]=6"_s},
        {u"many new kinds at once"_s,
         u"with recursive [n]([i]) as (select 100 union all select [i]+1 from [n] where "
         "[i]<1250) insert into [书籍资料] ([ID],[书籍名称]) select [i], 'T' || [i] from [n]"_s},
        // SQLite keeps what a column's affinity cannot convert: text and blobs among numbers.
        {u"text in a money column"_s, u"update [书籍资料] set [书籍价格]='' where [ID]=1"_s, true},
        {u"other text"_s, u"update [书籍资料] set [书籍价格]='1' where [ID]=4"_s, true},
        {u"a blob"_s, u"update [书籍资料] set [书籍名称]=X'E794B2' where [ID]=5"_s, true},
        {u"a real that is whole"_s,
         u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格],[入库时间]) values "
         "(9,'甲',CAST(1 AS REAL),'2024-01-01')"_s,
         true},
    };
    expectKept(u"empty"_s);
    for (const Step& s : steps) {
        if (s.sqliteOnly && !sqlite)
            continue;
        db().execute(s.sql);
        expectKept(s.label);
    }
    // The lines of many changes are folded by the reader that finds them.
    EXPECT_LT(db().scalar(u"select count(*) from [种类合计变动]"_s).toInt(), 100);

    // Another kind condition: made again for it, once it is the stored one.
    const QStringList before = m_columns;
    setStoredColumns({u"书籍名称"_s, u"作者信息"_s});
    expectKept(u"the kind condition changed"_s);
    db().execute(u"update [书籍资料] set [作者信息]='某' where [ID]<50"_s);
    expectKept(u"after the change"_s);
    EXPECT_FALSE(keptKindCount(db(), books(), before)) << "columns not stored are not kept";
    // Column names in another case are the same columns (PostgreSQL lists them folded).
    db().execute(u"update [参数设置] set [种类条件]='书籍名称,标准isbn'"_s);
    m_columns = {u"书籍名称"_s, u"标准ISBN"_s};
    expectKept(u"columns named in another case"_s);
    m_columns = {u"书籍名称"_s, u"标准isbn"_s};
    expectKept(u"and in the stored case"_s);
    // A condition on a column the desks change is not kept.
    setStoredColumns({u"书籍名称"_s, u"在馆状态"_s});
    EXPECT_FALSE(keptKindCount(db(), books(), m_columns));
    setStoredColumns(before);

    // Rows added in bulk (SQLite lifts the insert triggers and catches up).
    {
        Transaction tx(db());
        BulkItemInsert bulk(db(), books());
        db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格]) values (2000,'甲',1), "
                     "(2001,'新',NULL), (2002,'新',NULL), (2003,NULL,NULL)"_s);
        bulk.finish();
        tx.commit();
    }
    expectKept(u"a bulk insert"_s);
    db().execute(u"delete from [书籍资料] where [ID] >= 2000"_s);
    expectKept(u"deleted again"_s);

    // Emptied at once (PostgreSQL's TRUNCATE fires no delete trigger).
    db().execute(sqlite ? u"delete from [书籍资料]"_s : u"truncate [书籍资料]"_s);
    expectKept(u"emptied"_s);
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称]) values (1,'甲')"_s);
    expectKept(u"after emptying"_s);

    // Made again from the table (an upgrade, a restore).
    rebuildDerivedTables(db());
    expectKept(u"rebuilt"_s);
}

// Two cataloguers adding the first books of one new kind at once count one kind.
TEST_P(KindCountsTest, TwoCataloguersAddingOneNewKindAtOnceCountOneKind) {
    const QString file = test::temporaryFolder() + u"/kinds-race.db"_s;
    if (GetParam() == Engine::SQLite) { // two connections need a file
        m_db = test::openWorkstation(GetParam(), file);
        createSchema(*m_db);
        seedNewDatabase(*m_db);
        setStoredColumns(m_columns);
    }
    expectKept(u"empty"_s);
    for (int round = 0; round < 3; ++round) {
        // Both inside their transactions at once.
        test::runOnTwoWorkstationsAtOnce(
            GetParam(), file, u"insert into [书籍资料] ([书籍名称],[书籍价格]) values (?, 9)"_s,
            {u"新书%1"_s.arg(round)});
        EXPECT_EQ(db().scalar(u"select count(*) from [书籍资料] where [书籍名称]=?"_s,
                              {u"新书%1"_s.arg(round)})
                      .toInt(),
                  2);
        expectKept(u"round %1"_s.arg(round));
    }
}

CANGSHU_ENGINES(KindCountsTest);

} // namespace
