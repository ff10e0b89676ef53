/*
 * Checks list commands against a reader table seeded with three rows: R001 and R010 marked, R002
 * not, with deposits 10, 20 and 30. Quick search produces a condition that numbers() applies
 * through ListQuery. Marking counts, lists, sets and deletes marked rows. runOperatorSql runs one
 * statement under read-only rules. The fixture is parameterized, so each test runs on every engine
 * the closing macro supplies.
 */
#include "ListTables.h"
#include "core/OperatorSql.h"
#include "listtools/Marking.h"
#include "listtools/QuickSearch.h"
#include "support/TestDatabase.h"

using namespace cangshu;

class ListCommandsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::createListTables(db());
        test::addReader(db(), QStringLiteral("R001"), QStringLiteral("Wang Fang"), 10, true);
        test::addReader(db(), QStringLiteral("R002"), QStringLiteral("王芳"), 20, false);
        test::addReader(db(), QStringLiteral("R010"), QStringLiteral("李四"), 30, true);
    }
    // Returns the first selected column, the reader number, of every row the condition leaves.
    QStringList numbers(const ListCondition& where) {
        QStringList out;
        const ListQuery q =
            ListQuery::table(QStringLiteral("读者资料"), QStringLiteral("[读者编号]"),
                             {QStringLiteral("[读者编号]")})
                .narrowedTo(where);
        for (const QSqlRecord& r : db().rows(q.sql(), q.params()))
            out << r.value(0).toString();
        return out;
    }
    int count() { return db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(); }
};

TEST_P(ListCommandsTest, QuickSearch) {
    // With the last argument true, ' wang ' finds only 'Wang Fang': the surrounding blanks do not
    // count, and the capital W does not stop the match.
    SearchOutcome s =
        quickSearchCondition(db(), QStringLiteral("读者资料"), QStringLiteral("读者姓名"),
                             QStringLiteral(" wang "), true);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(numbers(s.condition), QStringList{QStringLiteral("R001")});
    // With the flag false, 'R00' must equal a whole number, so no row matches.
    s = quickSearchCondition(db(), QStringLiteral("读者资料"), QStringLiteral("读者编号"),
                             QStringLiteral("R00"), false);
    EXPECT_TRUE(numbers(s.condition).isEmpty());
    // All three deposits, 10, 20 and 30, contain the digit 0.
    s = quickSearchCondition(db(), QStringLiteral("读者资料"), QStringLiteral("押金金额"),
                             QStringLiteral("0"), true);
    EXPECT_EQ(numbers(s.condition).size(), 3); // fuzzy search works on number columns too
    // Blank input yields no condition, only a message for the operator.
    s = quickSearchCondition(db(), QStringLiteral("读者资料"), QStringLiteral("读者编号"),
                             QStringLiteral("  "), true);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, QStringLiteral("请输入查询内容！"));
    // An unknown field name, written here as SQL, throws instead of returning an outcome.
    EXPECT_THROW(quickSearchCondition(db(), QStringLiteral("读者资料"),
                                      QStringLiteral("1=1 or [x]"), QStringLiteral("a"), true),
                 DatabaseError);
}

TEST_P(ListCommandsTest, MarkingCommands) {
    const Marking m{QStringLiteral("读者资料"), QStringLiteral("读者编号")};
    // R001 and R010 are the fixture's marked rows; they are also the two that markedRowsSql lists
    // below.
    EXPECT_EQ(m.countMarked(db()), 2);
    QStringList listed;
    for (const QSqlRecord& r : db().rows(m.markedRowsSql()))
        listed << r.value(QStringLiteral("读者编号")).toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("R001"), QStringLiteral("R010")}));
    m.markAll(db());
    EXPECT_EQ(m.countMarked(db()), 3);
    m.unmarkAll(db());
    EXPECT_EQ(m.countMarked(db()), 0);

    // Marks two rows again after unmarkAll cleared them, so the deletions below have work to do.
    db().execute(QStringLiteral("update [读者资料] set [选中]=TRUE where [读者编号]<>'R002'"));
    // A failure before the deletion keeps every row.
    EXPECT_THROW(m.deleteMarked(db(),
                                [](Database& d) {
                                    d.execute(QStringLiteral("insert into [没有的表] values (1)"));
                                }),
                 DatabaseError);
    EXPECT_EQ(count(), 3);
    // Without a callback the two marked rows are deleted and only R002 remains.
    EXPECT_EQ(m.deleteMarked(db()), 2);
    EXPECT_EQ(count(), 1);
}

TEST_P(ListCommandsTest, SelectsRunReadOnly) {
    QSqlQuery q = runOperatorSql(
        db(), QStringLiteral("select count(*) from [读者资料] where [押金金额]>?"), {15});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    // A plain write is refused, and so is a write placed after a select in the same text; count()
    // at the end shows that no row was removed.
    EXPECT_THROW(runOperatorSql(db(), QStringLiteral("delete from [读者资料]")), DatabaseError);
    EXPECT_THROW(runOperatorSql(db(), QStringLiteral("select 1; delete from [读者资料]")),
                 DatabaseError);
    if (db().isPostgres()) {
        // A function with a side effect is stopped by the read-only transaction.
        db().execute(QStringLiteral("create sequence s"));
        EXPECT_THROW(runOperatorSql(db(), QStringLiteral("select nextval('s')")), DatabaseError);
        // The connection still answers after the refused statement.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(), 3);
    }
    EXPECT_EQ(count(), 3);
}

// Supplies the TEST_P cases with their parameters; without an instantiation gtest runs none of
// them.
CANGSHU_ENGINES(ListCommandsTest);
