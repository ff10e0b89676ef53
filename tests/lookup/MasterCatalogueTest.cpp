// The master-catalogue searches on each engine.
#include "lookup/MasterCatalogue.h"
#include "core/Schema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace cangshu::test {

// Fixture run once per database engine; SetUp builds the library schema and the master catalogue,
// then inserts three books. All three titles contain 红 and the first two barcodes share the prefix
// 978702000, which lets the cases tell exact matching from fragment matching.
class MasterCatalogueTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        createMasterCatalogue(db());
        for (const auto& [code, title, first] : {std::tuple{"9787020002207", "红楼梦", "HLM"},
                                                 std::tuple{"9787020008735", "红岩", "HY"},
                                                 std::tuple{"9787530212004", "50%的红", "BFZ"}})
            db().execute(QStringLiteral("insert into [masterdb] ([BarCode],[Title],[TitleFirst],"
                                        "[ISBN],[Price],[ClassCode]) values (?,?,?,?,?,?)"),
                         {QString::fromUtf8(code), QString::fromUtf8(title),
                          QString::fromUtf8(first), QString::fromUtf8(code),
                          QStringLiteral("30.00"), QStringLiteral("I242")});
    }
    // Runs the search and also checks that masterCount agrees with the number of rows the same SQL
    // and parameters return. Every case therefore tests the count query as well as the row query.
    QList<QSqlRecord> found(int criterion, const QString& text, bool fuzzy) {
        const SqlWithParams s = masterSearch(db(), MasterKind::Books, criterion, text, fuzzy);
        EXPECT_EQ(masterCount(db(), s), db().rows(s.sql, s.params).size());
        return db().rows(s.sql, s.params);
    }
};

TEST_P(MasterCatalogueTest, EachCriterionSearchesItsColumnExactlyOrAsAFragment) {
    struct Case {
        int criterion;
        const char* text;
        bool fuzzy;
        int rows;
    };
    // Traced against the three rows: the full barcode matches 1 row exactly; the prefix 978702000
    // matches 0 exactly but 2 as a fragment. Lower-case "hlm" still finds HLM. The fragment 红 is
    // in all 3 titles, but no title equals it. A typed % is taken literally and only matches
    // 50%的红. Quote-laden text matches nothing in either mode.
    for (const Case& c :
         {Case{0, "9787020002207", false, 1}, Case{0, "978702000", false, 0},
          Case{0, "978702000", true, 2}, Case{1, "hlm", true, 1}, Case{1, "HY", false, 1},
          Case{2, "红", true, 3}, Case{2, "红", false, 0}, Case{2, "%", true, 1},
          Case{3, "' or '1'='1", false, 0}, Case{3, "' or '1'='1", true, 0}}) {
        // The loop shares one test, so the case's text labels any failure.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found(c.criterion, QString::fromUtf8(c.text), c.fuzzy).size(), c.rows);
    }
}

TEST_P(MasterCatalogueTest, AChosenRowFillsTheBookWithoutItsPrice) {
    const auto rows = found(0, QStringLiteral("9787020002207"), false);
    ASSERT_EQ(rows.size(), 1);
    QVariantMap row;
    // Only the fields masterFields lists for books are copied into the row map, mirroring a chosen
    // result line.
    for (const QString& f : masterFields(MasterKind::Books))
        row[f] = rows[0].value(f);
    const QVariantMap book = bookFromMaster(db(), row);
    EXPECT_EQ(book.value("书籍名称").toString(), QStringLiteral("红楼梦"));
    EXPECT_EQ(book.value("标准ISBN").toString(), QStringLiteral("9787020002207"));
    EXPECT_EQ(book.value("拼音").toString(), QStringLiteral("HLM"));
    // The class code I242 followed by "/1" forms the call number.
    EXPECT_EQ(book.value("索书号").toString(), QStringLiteral("I242/1"));
    // The master row carries a price of 30.00, yet the filled book has no price key at all.
    EXPECT_FALSE(book.contains(QStringLiteral("书籍价格")));
    EXPECT_EQ(masterFoundMessage(MasterKind::Books, 3), QStringLiteral("共找到 3 条图书！"));
    EXPECT_EQ(masterFoundMessage(MasterKind::Periodicals, 0), QStringLiteral("共找到 0 条期刊！"));
}

CANGSHU_ENGINES(MasterCatalogueTest);

} // namespace cangshu::test
