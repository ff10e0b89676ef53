#include "core/ClassKindCounts.h"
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

class ClassKindCountsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        prepare(db());
    }

    void prepare(Database& d) {
        createSchema(d);
        seedNewDatabase(d);
        d.execute(u"update [参数设置] set [种类条件]=?"_s, {m_columns.join(u',')});
        // I and I2 overlap; TB is longer than I and begins no other.
        setTopLevel(d, {u"I"_s, u"I2"_s, u"K"_s, u"TB"_s});
    }

    static void setTopLevel(Database& d, const QStringList& codes) {
        d.execute(u"delete from [图书类型] where [父号]=0"_s);
        for (const QString& c : codes)
            d.execute(u"insert into [图书类型] ([父号],[分类号],[分类名称]) values (0,?,?)"_s,
                      {c, u"类"_s + c});
    }

    QStringList topLevel() {
        QStringList out;
        for (const QSqlRecord& r :
             db().rows(u"select [分类号] from [图书类型] where [父号]=0 order by [ID]"_s))
            out << r.value(0).toString();
        return out;
    }

    // What grouping the class's books by the columns gives.
    qint64 grouped(const QString& code) {
        QStringList bracketed;
        for (const QString& c : m_columns)
            bracketed << u'[' + c + u']';
        return db()
            .scalar(u"select count(*) from (select 1 as [k] from [书籍资料] where "
                    "substr([中图分类],1,%1)=? group by %2) [g]"_s.arg(code.size())
                        .arg(bracketed.join(u',')),
                    {code})
            .toLongLong();
    }

    void expectKept(const QString& when) {
        const std::optional<QHash<QString, qint64>> kept =
            keptClassKinds(db(), books(), m_columns, topLevel());
        ASSERT_TRUE(kept) << when.toStdString();
        for (const QString& code : topLevel())
            EXPECT_EQ(kept->value(code, -1), grouped(code))
                << when.toStdString() << " in " << code.toStdString();
    }

    // Text, a money column and a date: NULL, '', numbers of different scales.
    QStringList m_columns{u"书籍名称"_s, u"书籍价格"_s, u"入库时间"_s};
};

TEST_P(ClassKindCountsTest, KeptCountsAreTheGroupedCountsOfEachClassAfterEveryChange) {
    const struct {
        const char* label;
        QString sql;
    } steps[] = {
        {"a statement of several rows",
         u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格],[入库时间],[中图分类]) values "
         "(1,'甲',1,'2024-01-01','I24'), (2,'甲',1.0,'2024-01-01','I247'), "
         "(3,'甲',NULL,NULL,'I'), (4,'',NULL,NULL,'I2'), (5,NULL,NULL,NULL,'K1'), "
         "(6,NULL,2.50,NULL,NULL), (8,'甲',1.00,'2024-01-01','TB3'), (9,'乙',3,NULL,'T'), "
         "(10,'乙',3,NULL,''), (11,'乙',3,NULL,'X')"_s},
        {"one row of a new kind", u"insert into [书籍资料] ([ID],[书籍名称],[中图分类]) values "
                                  "(7,'丙','I21')"_s},
        {"moved to another class", u"update [书籍资料] set [中图分类]='K11' where [ID]=1"_s},
        {"moved out of the overlap", u"update [书籍资料] set [中图分类]='I1' where [ID]=2"_s},
        {"moved into no class", u"update [书籍资料] set [中图分类]=NULL where [ID]=7"_s},
        {"a kind column edited", u"update [书籍资料] set [书籍名称]='丁' where [ID]=3"_s},
        {"both at once",
         u"update [书籍资料] set [书籍名称]='甲', [中图分类]='TB' where [ID] in (4,9)"_s},
        {"a column outside the kind",
         u"update [书籍资料] set [备注信息]='x', [藏书总量]=3 where [ID] in (1,2)"_s},
        {"the desks' columns",
         u"update [书籍资料] set [在馆状态]='借出', [借出次数]=1 where [ID]=8"_s},
        {"every row into one class", u"update [书籍资料] set [中图分类]='I22'"_s},
        {"and out again", u"update [书籍资料] set [中图分类]='K' where [ID]<5"_s},
        {"a statement deleting rows", u"delete from [书籍资料] where [ID] in (2,3)"_s},
        {"the last row of a kind in a class", u"delete from [书籍资料] where [ID]=9"_s},
        {"many new kinds at once",
         u"with recursive [n]([i]) as (select 100 union all select [i]+1 from [n] where "
         "[i]<1350) insert into [书籍资料] ([ID],[书籍名称],[中图分类]) select [i], 'T' || "
         "([i] % 600), substr('I2IKTB', 1 + [i] % 5, 2) from [n]"_s},
        {"many moved at once",
         u"update [书籍资料] set [中图分类]='I2' where [ID] between 100 and 400"_s},
    };
    expectKept(u"empty"_s);
    for (const auto& s : steps) {
        db().execute(s.sql);
        expectKept(QString::fromUtf8(s.label));
    }
    // The lines of many changes (on SQLite a line per kind and class) are folded by the reader
    // that finds more than 1,000.
    EXPECT_LE(db().scalar(u"select count(*) from [分类种类合计变动]"_s).toInt(), 1000);

    // Rows added in bulk (SQLite lifts the insert triggers and catches up).
    {
        Transaction tx(db());
        BulkItemInsert bulk(db(), books());
        db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[书籍价格],[中图分类]) values "
                     "(2000,'甲',1,'I2'), (2001,'新',NULL,'I2'), (2002,'新',NULL,'I23'), "
                     "(2003,NULL,NULL,'TB'), (2004,'新',NULL,'I')"_s);
        bulk.finish();
        tx.commit();
    }
    expectKept(u"a bulk insert"_s);
    db().execute(u"delete from [书籍资料] where [ID] >= 2000"_s);
    expectKept(u"deleted again"_s);

    // Emptied at once (PostgreSQL's TRUNCATE fires no delete trigger).
    db().execute(GetParam() == Engine::SQLite ? u"delete from [书籍资料]"_s
                                              : u"truncate [书籍资料]"_s);
    expectKept(u"emptied"_s);
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[中图分类]) values (1,'甲','I2')"_s);
    expectKept(u"after emptying"_s);

    // Made again from the table (an upgrade, a restore).
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[中图分类]) values (2,'乙','K')"_s);
    rebuildDerivedTables(db());
    expectKept(u"rebuilt"_s);
}

// What the counts were made for no longer holds: they serve nothing until made again, and the
// statistic counts meanwhile.
TEST_P(ClassKindCountsTest, ANewTopLevelOrOtherColumnsAreNotServedUntilMadeAgain) {
    db().execute(u"insert into [书籍资料] ([ID],[书籍名称],[作者信息],[中图分类]) values "
                 "(1,'甲','某','I24'), (2,'甲','另','I24'), (3,'乙','某','K1'), "
                 "(4,'乙','某','B2')"_s);
    expectKept(u"as made"_s);

    setTopLevel(db(), {u"B"_s, u"I"_s, u"I2"_s, u"K"_s, u"TB"_s});
    {
        // Inside a transaction nothing is made again.
        Transaction tx(db());
        EXPECT_FALSE(keptClassKinds(db(), books(), m_columns, topLevel()));
        tx.commit();
    }
    // Outside it the owner makes them for the new top level; a class that went keeps nothing.
    expectKept(u"a class added"_s);
    setTopLevel(db(), {u"I"_s, u"K"_s});
    expectKept(u"classes taken away"_s);
    EXPECT_EQ(db().scalar(u"select count(*) from [分类种类合计]"_s).toInt(), 2);

    // Columns other than the stored ones are never kept; the stored ones are made again.
    const QStringList before = m_columns;
    m_columns = {u"书籍名称"_s, u"作者信息"_s};
    EXPECT_FALSE(keptClassKinds(db(), books(), m_columns, topLevel()))
        << "columns not stored are not kept";
    db().execute(u"update [参数设置] set [种类条件]=?"_s, {m_columns.join(u',')});
    expectKept(u"the kind condition changed"_s);
    db().execute(u"update [书籍资料] set [作者信息]='某' where [ID]=2"_s);
    expectKept(u"after the change"_s);
    EXPECT_FALSE(keptClassKinds(db(), books(), before, topLevel()));
    // Column names in another case are the same columns (PostgreSQL lists them folded).
    db().execute(u"update [参数设置] set [种类条件]='书籍名称,标准isbn'"_s);
    m_columns = {u"书籍名称"_s, u"标准ISBN"_s};
    expectKept(u"columns named in another case"_s);
    m_columns = {u"书籍名称"_s, u"标准isbn"_s};
    expectKept(u"and in the stored case"_s);
    // A condition on a column the desks change is not kept.
    EXPECT_FALSE(keptClassKinds(db(), books(), {u"书籍名称"_s, u"在馆状态"_s}, topLevel()));
}

// Two cataloguers adding the first books of one new kind in one class at once count one kind.
TEST_P(ClassKindCountsTest, TwoCataloguersAddingOneNewKindInOneClassAtOnceCountOneKind) {
    const QString file = test::temporaryFolder() + u"/class-kinds-race.db"_s;
    if (GetParam() == Engine::SQLite) { // two connections need a file
        m_db = test::openWorkstation(GetParam(), file);
        prepare(*m_db);
    }
    expectKept(u"empty"_s);
    for (int round = 0; round < 3; ++round) {
        // Both inside their transactions at once; I24 counts in I and I2.
        test::runOnTwoWorkstationsAtOnce(
            GetParam(), file,
            u"insert into [书籍资料] ([书籍名称],[书籍价格],[中图分类]) values "
            "(?, 9, 'I24')"_s,
            {u"新书%1"_s.arg(round)});
        ASSERT_EQ(db().scalar(u"select count(*) from [书籍资料] where [书籍名称]=?"_s,
                              {u"新书%1"_s.arg(round)})
                      .toInt(),
                  2);
        expectKept(u"round %1"_s.arg(round));
    }
}

CANGSHU_ENGINES(ClassKindCountsTest);

} // namespace
