#include "core/CatalogueSearch.h"
#include "core/DerivedTables.h"
#include "core/ItemKind.h"
#include "core/OperatorSql.h"
#include "core/Schema.h"
#include "core/SchemaUpgrade.h"
#include "core/SearchIndex.h"
#include "core/SearchText.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

TEST(SearchTextTest, CutsCharactersPairsWordsAndCodes) {
    EXPECT_EQ(indexTokens(u"《红楼梦》Java编程 ＡＢＣ１２3，第2版"_s),
              (QStringList{u"红"_s, u"红楼"_s, u"楼"_s, u"楼梦"_s, u"梦"_s, u"java"_s, u"编"_s,
                           u"编程"_s, u"程"_s, u"abc123"_s, u"第"_s, u"2"_s, u"版"_s}));
    const auto query = [](const QString& text) {
        bool word = false;
        QStringList out;
        for (const QueryToken& t : queryTokens(text, &word))
            out << t.text + (t.prefix ? u"*"_s : QString());
        return (word ? u"word: "_s : QString()) + out.join(u' ');
    };
    EXPECT_EQ(query(u"红楼梦"_s), u"红楼 楼梦"_s);
    EXPECT_EQ(query(u"李、C语言 2"_s), u"李 c 语言 2*"_s);
    EXPECT_EQ(query(u"Harry-Potter"_s), u"word: harry potter*"_s);
    EXPECT_EQ(query(u"二〇二四"_s), u"二〇 〇二 二四"_s);
    EXPECT_EQ(searchCode(u" 7-5366-2133-X "_s), u"753662133x"_s);
    EXPECT_EQ(codeTrigrams(u"12345"_s), (QStringList{u"123"_s, u"234"_s, u"345"_s}));
    EXPECT_EQ(codeTrigrams(u"12"_s), QStringList{u"12"_s});
}

// A small catalogue of each kind, written as another program would: plain SQL.
class CatalogueSearchTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        addBook(1, u"00000001"_s, u"红楼梦"_s, u"曹雪芹"_s, u"9787020002207"_s, u"人民文学出版社"_s,
                u"I24"_s, u"小说"_s);
        addBook(2, u"00000042"_s, u"Computer Science 导论"_s, u"王伟"_s, u"7-5366-2133-1"_s,
                u"清华大学出版社"_s, u"TP311"_s, u"程序设计、软件工程"_s);
        addBook(3, u"00000043"_s, u"中华国学"_s, u"李红"_s, u"9787101000001"_s, u"中华书局"_s,
                u"K20"_s, u"通史"_s);
        addBook(4, u"A0100"_s, u"红，楼"_s, u"Ａｎｎａ Ｌｉ"_s, {}, {}, {}, {});
        db().execute(u"insert into [期刊资料] ([ID],[期刊编号],[期刊名称],[标准ISSN]) values "
                     "(7, 'Q0001', '读者文摘', '1000-1234')"_s);
        db().execute(u"insert into [音像制品] ([ID],[编号],[名称],[ISBN]) values "
                     "(9, 'AV001', '黄河大合唱', '9787799001234')"_s);
    }

    void addBook(int id, const QString& number, const QString& title, const QString& author,
                 const QString& isbn, const QString& publisher, const QString& classNumber,
                 const QString& className) {
        db().execute(u"insert into [书籍资料] ([ID],[书籍编号],[书籍名称],[作者信息],[标准ISBN],"
                     "[出版社名],[中图分类],[分类名称]) values (?,?,?,?,?,?,?,?)"_s,
                     {id, number, title, author, isbn.isEmpty() ? QVariant() : isbn,
                      publisher.isEmpty() ? QVariant() : publisher,
                      classNumber.isEmpty() ? QVariant() : classNumber,
                      className.isEmpty() ? QVariant() : className});
    }

    QList<int> found(const QString& term, const ItemKind& kind = ItemKind::books()) {
        const SqlWithParams c = catalogueSearchCondition(db(), kind, term);
        return ids(u"select [ID] from [%1] where %2 order by [ID]"_s.arg(kind.itemTable, c.sql),
                   c.params);
    }

    QList<int> ids(const QString& sql, const QVariantList& params) {
        QList<int> out;
        // Lists run their conditions through the operator's read-only path.
        QSqlQuery q = runOperatorSql(db(), sql, params);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
};

TEST_P(CatalogueSearchTest, FindsTermsByCharactersWordStartsAndCodeParts) {
    const struct {
        QString term;
        QList<int> ids;
    } cases[] = {
        {u"楼梦"_s, {1}},             // two characters inside a title
        {u"红楼"_s, {1}},             // not 红，楼: punctuation parts them
        {u"红梦"_s, {}},              // characters apart
        {u"中国"_s, {}},              // 中华国学 has both, not together
        {u"曹雪芹"_s, {1}},           // author
        {u"人民文学"_s, {1}},         // publisher
        {u"软件"_s, {2}},             // class name
        {u"comp"_s, {2}},             // a Latin word by its start, any case
        {u"ＣＯＭＰＵＴＥＲ"_s, {2}}, // full-width letters
        {u"puter"_s, {}},             // not by its middle
        {u"science 导论"_s, {2}},     // every word, anywhere
        {u"红楼梦 鲁迅"_s, {}},
        {u"红楼 雪芹"_s, {1}}, // pairs in two fields
        {u"红楼 中华"_s, {}},
        {u"中华 中华"_s, {3}},
        {u"53662133"_s, {2}}, // inside an ISBN kept with hyphens
        {u"5366-2133"_s, {2}},
        {u"9787020"_s, {1}},   // the ISBN's start
        {u"2207"_s, {1}},      // its end
        {u"978-7-020"_s, {1}}, // hyphens in the term, none in the ISBN
        {u"0042"_s, {2}},      // inside the book number
        {u"tp31"_s, {2}},      // class number
        {u"42"_s, {}},         // too short for a part of a number
        {u"李"_s, {3}},        // one character
        {u"anna"_s, {4}},
        {u"——"_s, {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.term), c.ids) << c.term.toStdString();
    EXPECT_EQ(found(u"文摘"_s, ItemKind::periodicals()), QList<int>{7});
    EXPECT_EQ(found(u"10001234"_s, ItemKind::periodicals()), QList<int>{7});
    EXPECT_EQ(found(u"合唱"_s, ItemKind::audioVisual()), QList<int>{9});
    EXPECT_EQ(found(u"av00"_s, ItemKind::audioVisual()), QList<int>{9});
}

// The quick search's fragment through the index finds exactly what LIKE finds, or declines.
TEST_P(CatalogueSearchTest, ColumnFragmentFindsWhatLikeFinds) {
    const struct {
        QString column, text;
        bool indexed;
    } cases[] = {
        {u"书籍名称"_s, u"楼梦"_s, true},
        {u"书籍名称"_s, u"红楼"_s, true}, // not 红，楼
        {u"书籍名称"_s, u"红，"_s, true},
        {u"书籍名称"_s, u"国学"_s, true},
        {u"书籍名称"_s, u"导论"_s, true},
        {u"书籍名称"_s, u"puter"_s, false},
        {u"书籍名称"_s, u"红%梦"_s, false},
        {u"书籍编号"_s, u"0004"_s, true},
        {u"书籍编号"_s, u"a01"_s, true},
        {u"书籍编号"_s, u"42"_s, false},
        {u"标准ISBN"_s, u"5366-2133"_s, true},
        {u"标准ISBN"_s, u"53662133"_s, true},
        {u"中图分类"_s, u"P31"_s, true},
        {u"作者信息"_s, u"红"_s, true},
        {u"出版地点"_s, u"北京"_s, false},
        // A pair of another field of the same or another book is not one of this field.
        {u"书籍名称"_s, u"文学"_s, true},
        {u"出版社名"_s, u"文学"_s, true},
        {u"书籍名称"_s, u"中华国学"_s, true},
        {u"出版社名"_s, u"中华"_s, true},
    };
    for (const auto& c : cases) {
        const QString like = u"select [ID] from [书籍资料] where CAST([%1] AS TEXT) %2 ? order by "
                             "[ID]"_s.arg(c.column, db().dialect().likeOperator());
        const QList<int> expected = ids(like, {u'%' + c.text + u'%'});
        const auto indexed = indexedContainsCondition(db(), u"书籍资料"_s, c.column, c.text);
        ASSERT_EQ(indexed.has_value(), c.indexed) << c.text.toStdString();
        if (indexed) {
            EXPECT_EQ(ids(u"select [ID] from [书籍资料] where %1 order by [ID]"_s.arg(indexed->sql),
                          indexed->params),
                      expected)
                << c.column.toStdString() << " " << c.text.toStdString();
        }
    }
    EXPECT_FALSE(indexedContainsCondition(db(), u"读者资料"_s, u"读者姓名"_s, u"王"_s));
}

// Other programs write the catalogue with plain SQL on their own connections; our code writes
// inside its transactions. Either way the next search sees the catalogue as it is.
TEST_P(CatalogueSearchTest, StaysInStepWithEveryWriter) {
    const QString file = test::temporaryFolder() + u"/library.db"_s;
    auto ours = test::openWorkstation(GetParam(), file);
    if (GetParam() == Engine::SQLite) {
        createSchema(*ours);
        ours->execute(u"insert into [书籍资料] ([ID],[书籍名称]) values (1, '红楼梦')"_s);
    } else {
        ours->execute(u"delete from [书籍资料] where [ID]<>1"_s);
    }
    auto other = test::openWorkstation(GetParam(), file);
    const auto plain = [&](const QString& sql) {
        QSqlQuery q(other->handle()); // no code of ours on the way
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    const auto search = [&](const QString& term) {
        const SqlWithParams c = catalogueSearchCondition(*ours, ItemKind::books(), term);
        QList<int> out;
        for (const QSqlRecord& r : ours->rows(
                 u"select [ID] from [书籍资料] where %1 order by [ID]"_s.arg(c.sql), c.params))
            out << r.value(0).toInt();
        return out;
    };
    plain(u"update \"书籍资料\" set \"书籍名称\"='石头记' where id=1"_s);
    plain(u"insert into \"书籍资料\" (id, \"书籍名称\", \"书籍编号\") values (20, '西游记', "
          "'B0020')"_s);
    plain(u"update \"书籍资料\" set \"在馆状态\"='借出' where id=20"_s);
    EXPECT_EQ(search(u"红楼"_s), QList<int>{});
    EXPECT_EQ(search(u"头记"_s), QList<int>{1});
    EXPECT_EQ(search(u"游记"_s), QList<int>{20});
    plain(u"delete from \"书籍资料\" where id=1"_s);
    plain(u"update \"书籍资料\" set id=21 where id=20"_s);
    EXPECT_EQ(search(u"记"_s), QList<int>{21});
    EXPECT_EQ(search(u"b0020"_s), QList<int>{21});
    // Quotes and backslashes, which the text index's own syntax gives a meaning, in every field.
    plain(u"insert into \"书籍资料\" (id, \"书籍名称\", \"作者信息\", \"书籍编号\", "
          "\"标准isbn\") values (40, 'O''Neil''s \\guide', 'a\\''b', 'Q''4\\0\\1', "
          "'7''5\\366')"_s);
    plain(u"update \"书籍资料\" set \"出版社名\"='''''x\\\\' where id=40"_s);
    EXPECT_EQ(search(u"neil"_s), QList<int>{40});
    EXPECT_EQ(search(u"q401"_s), QList<int>{40});
    EXPECT_EQ(search(u"75366"_s), QList<int>{40});
    // Pairs of characters of their own beyond the Han ones: kana, Hangul, an extension's.
    plain(u"update \"书籍资料\" set \"分类名称\"='カタカナ 한국어 𠀀𠀁' where id=40"_s);
    for (const QString& pair : {u"タカ"_s, u"국어"_s, u"𠀀𠀁"_s})
        EXPECT_EQ(search(pair), QList<int>{40}) << pair.toStdString();
    plain(u"delete from \"书籍资料\" where id=40"_s);

    {
        Transaction tx(*ours);
        ours->execute(u"insert into [书籍资料] ([ID],[书籍名称]) values (30, '水浒传')"_s);
        ours->execute(u"update [书籍资料] set [书籍名称]='西游记续' where [ID]=21"_s);
        EXPECT_EQ(search(u"水浒"_s), QList<int>{30}); // within the writing transaction
        tx.commit();
    }
    EXPECT_EQ(search(u"游记续"_s), QList<int>{21});
    {
        Transaction tx(*ours);
        ours->execute(u"delete from [书籍资料] where [ID]=30"_s);
        // A transaction that rolls back leaves the index as it was.
    }
    EXPECT_EQ(search(u"水浒"_s), QList<int>{30});
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(ours->scalar(u"select count(*) from [检索队列]"_s).toInt(), 0);
    }
    // Emptied at once (PostgreSQL's TRUNCATE fires no delete trigger).
    plain(GetParam() == Engine::SQLite ? u"delete from \"书籍资料\""_s
                                       : u"truncate \"书籍资料\""_s);
    EXPECT_EQ(search(u"游记续"_s), QList<int>{});
    EXPECT_EQ(ours->scalar(u"select count(*) from [书籍检索]"_s).toInt(), 0);
}

// Rows added in bulk (an import) are indexed whole, however many: on SQLite their text is cut
// in blocks beside the writing, and no block, the last short one included, may go missing.
TEST_P(CatalogueSearchTest, RowsAddedInBulkAreIndexedWhole) {
    constexpr int kRows = 1201;
    {
        Transaction tx(db());
        BulkItemInsert bulk(db(), ItemKind::books(), kRows);
        db().execute(u"WITH RECURSIVE [n]([i]) AS (SELECT 1 UNION ALL SELECT [i] + 1 FROM [n] "
                     "WHERE [i] < ?) INSERT INTO [书籍资料] ([ID],[书籍编号],[书籍名称]) SELECT "
                     "100 + [i], 'N' || CAST(100000 + [i] AS TEXT), '丛书' FROM [n]"_s,
                     {kRows});
        bulk.finish();
        tx.commit();
    }
    EXPECT_EQ(found(u"丛书"_s).size(), kRows);
    for (const int i : {1, 500, 501, 1000, 1001, kRows})
        EXPECT_EQ(found(u"N%1"_s.arg(100000 + i)), QList<int>{100 + i}) << i;
}

// A database made before the index gets it from the upgrade, filled from its catalogue; the
// restore of a backup makes it again rather than copying it.
TEST_P(CatalogueSearchTest, UpgradeBuildsTheIndexOfAnOlderDatabase) {
    dropSearchIndex(db());
    EXPECT_FALSE(hasSearchIndex(db(), ItemKind::books()));
    EXPECT_EQ(found(u"楼梦"_s), QList<int>{1}); // compared column by column meanwhile
    const UpgradeReport report = upgradeSchema(db(), {});
    ASSERT_TRUE(report.ok());
    QStringList built;
    for (const UpgradeItem& i : report.applied())
        built << i.target;
    EXPECT_TRUE(built.contains(u"书籍检索"_s) && built.contains(u"音像检索"_s));
    EXPECT_TRUE(hasSearchIndex(db(), ItemKind::books()));
    EXPECT_EQ(found(u"楼梦"_s), QList<int>{1});
    EXPECT_EQ(found(u"2133"_s), QList<int>{2});
    EXPECT_TRUE(upgradeSchema(db(), {}).applied().isEmpty());
    if (GetParam() == Engine::PostgreSQL) {
        // An index of the form before the table of pairs is made again.
        db().execute(u"drop table [书籍检索_词对]"_s);
        db().execute(u"update [检索格式] set [格式]=2"_s);
        EXPECT_EQ(found(u"楼梦"_s), QList<int>{1});
        ASSERT_TRUE(upgradeSchema(db(), {}).ok());
        EXPECT_EQ(db().scalar(u"select count(*) from [书籍检索_词对] where [对]='楼梦'"_s).toInt(),
                  1);
        EXPECT_EQ(found(u"楼梦"_s), QList<int>{1});
        // An index of the form before the fields' own positions and weights is made again.
        db().execute(u"drop table [书籍检索_词对]"_s);
        db().execute(u"create table [书籍检索_词对] ([对] text, [ID] integer)"_s);
        db().execute(u"update [检索格式] set [格式]=3"_s);
        bool byPairs = false;
        const auto inTitle = [&](const QString& text) {
            const auto c = indexedContainsCondition(db(), u"书籍资料"_s, u"书籍名称"_s, text);
            byPairs = c && c->sql.contains(u"词对"_s);
            return c ? ids(u"select [ID] from [书籍资料] where %1 order by [ID]"_s.arg(c->sql),
                           c->params)
                     : QList<int>{-1};
        };
        EXPECT_EQ(inTitle(u"楼梦"_s), QList<int>{1});
        EXPECT_FALSE(byPairs); // meanwhile from the vectors
        ASSERT_TRUE(upgradeSchema(db(), {}).ok());
        EXPECT_EQ(db().scalar(u"select [权] from [书籍检索_词对] where [对]='楼梦'"_s).toString(),
                  u"A"_s);
        EXPECT_EQ(inTitle(u"楼梦"_s), QList<int>{1});
        EXPECT_TRUE(byPairs);
        EXPECT_EQ(inTitle(u"文学"_s), QList<int>{});
    }
    EXPECT_TRUE(isSearchIndexTable(u"书籍检索_data"_s));
    EXPECT_TRUE(isSearchIndexTable(u"书籍检索_词对"_s));
    EXPECT_FALSE(isSearchIndexTable(u"书籍资料"_s));
}

CANGSHU_ENGINES(CatalogueSearchTest);

} // namespace
