/*
 * Checks the catalogue lookups, both alone and against a real database of each engine. It covers
 * how an ISBN is cut to a publisher key and reaches a stored publisher, and how a price string is
 * cut to its digits. It also covers how 种次号 sequence numbers are counted and taken, how a class
 * code gets its name and call number, and how a recalled record fills an edited one. The plain
 * TEST cases call pure functions. The TEST_P cases first add rows through the fixture's addBook
 * and addClass, then read results from db().
 */
#include "CatalogueFixture.h"
#include "catalogue/CatalogueLookups.h"
#include "catalogue/Publishers.h"

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

// Each case gives the key expected from the ISBN, or nullptr where none is expected. The table
// shows the group 7 followed by a publisher element whose length follows its first digit: 0 keeps
// two digits (7-02), 3 keeps three (7-302), 5 keeps four (7-5327) and 8 keeps five (7-80012),
// while 4 keeps none (7-). Surrounding spaces are ignored, and twelve or eleven characters give no
// key.
TEST(PublisherKey, CutsThePublisherElementByItsFirstDigit) {
    const struct {
        const char* isbn;
        const char* key; // nullptr: no lookup
    } cases[] = {
        {"9787532712345", "7-5327"},
        {"9787020012345", "7-02"},
        {"9787302123456", "7-302"},
        {"9787800123456", "7-80012"},
        {"9787412345678", "7-"},
        {"7302123456", "7-302"},
        {"7500012345", "7-5000"},
        {" 9787532712345 ", "7-5327"},
        {"978753271234", nullptr},
        {"75327123456", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto key = publisherKeyOfIsbn(QString::fromUtf8(c.isbn));
        if (!c.key)
            EXPECT_FALSE(key.has_value()) << c.isbn;
        else
            EXPECT_EQ(key.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.key)) << c.isbn;
    }
}

// Digits and the decimal point are kept and everything else is dropped, until the first comma or
// semicolon. For example, 12.5;2册 gives 12.5 rather than 12.52, and text with no digits gives an
// empty string.
TEST(PriceDigits, KeepsDigitsAndStopsUntilCommaOrSemicolon) {
    EXPECT_EQ(priceDigits(QStringLiteral("CNY25.00")), QStringLiteral("25.00"));
    EXPECT_EQ(priceDigits(QStringLiteral("12.5;2册")), QStringLiteral("12.5"));
    EXPECT_EQ(priceDigits(QStringLiteral("￥38元,精装")), QStringLiteral("38"));
    EXPECT_EQ(priceDigits(QStringLiteral("赠送")), QString());
}

// Its TEST_P cases are instantiated for each engine by CANGSHU_ENGINES at the end of the file.
class LookupsTest : public CatalogueTest {};

// Both ISBN lengths are expected to reach a stored publisher through the same key: 9787532712345
// cuts to 7-5327 and 7302123456 cuts to 7-302. 9787412345678 cuts to the bare 7- and 97873021234
// has eleven characters, so neither finds a row.
TEST_P(LookupsTest, PublisherOfIsbnForTenAndThirteenCharacters) {
    Publishers publishers(db());
    Publisher shanghai{0, QStringLiteral("7-5327"), QStringLiteral("上海译文出版社"),
                       QStringLiteral("上海")};
    ASSERT_TRUE(publishers.save(shanghai).ok);
    Publisher qinghua{0, QStringLiteral("7-302"), QStringLiteral("清华大学出版社"),
                      QStringLiteral("北京")};
    ASSERT_TRUE(publishers.save(qinghua).ok);
    EXPECT_EQ(publisherOfIsbn(db(), QStringLiteral("9787532712345"))->name,
              QStringLiteral("上海译文出版社"));
    EXPECT_EQ(publisherOfIsbn(db(), QStringLiteral("7302123456"))->place, QStringLiteral("北京"));
    EXPECT_FALSE(publisherOfIsbn(db(), QStringLiteral("9787412345678")));
    EXPECT_FALSE(publisherOfIsbn(db(), QStringLiteral("97873021234")));
}

// save reports only the first thing missing: an empty record gets the ISBN prompt, and one with
// only a prefix names name as the focus. list() is expected in text order of the prefix, so 7-101
// comes before 7-5327. A lone quote as filter text finds nothing instead of breaking the query,
// and 101 picks 7-101 for removal, leaving two.
TEST_P(LookupsTest, PublisherListFiltersAndChecks) {
    Publishers publishers(db());
    Publisher empty;
    EXPECT_EQ(publishers.save(empty).message, QStringLiteral("请输入ISBN！"));
    empty.isbnPrefix = QStringLiteral("7-02");
    EXPECT_EQ(publishers.save(empty).focus, QStringLiteral("name"));
    for (const auto& [isbn, name] :
         {std::pair{"7-5327", "上海译文出版社"}, std::pair{"7-02", "人民文学出版社"},
          std::pair{"7-101", "中华书局"}}) {
        Publisher p{0, QString::fromUtf8(isbn), QString::fromUtf8(name), {}};
        ASSERT_TRUE(publishers.save(p).ok);
    }
    QStringList order;
    for (const Publisher& p : publishers.list())
        order << p.isbnPrefix;
    EXPECT_EQ(order, (QStringList{"7-02", "7-101", "7-5327"}));
    EXPECT_EQ(publishers.list(Publishers::Filter::Name, QStringLiteral("文")).size(), 2);
    EXPECT_EQ(publishers.list(Publishers::Filter::Isbn, QStringLiteral("'")).size(), 0);
    publishers.remove(publishers.list(Publishers::Filter::Isbn, QStringLiteral("101"))[0].id);
    EXPECT_EQ(publishers.list().size(), 2);
}

// Each expected number is the count of distinct titles already in the class, judged by the kind
// columns, plus one. I247 holds two distinct titles by all four columns, giving 3, but only one by
// 书籍名称 alone, giving 2. I24 holds one, giving 2, and Z holds none, giving 1.
TEST_P(LookupsTest, SequenceNumbersCountTitlesByTheKindColumns) {
    const QString all = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
    // Class I247: three rows of two titles (two copies of one); I24 has one row.
    for (const auto& [cls, title, isbn] :
         {std::tuple{"I247", "围城", "111"}, std::tuple{"I247", "围城", "111"},
          std::tuple{"I247", "围城", "222"}, std::tuple{"I24", "家", "333"}})
        addBook({{QStringLiteral("中图分类"), QString::fromUtf8(cls)},
                 {QStringLiteral("书籍名称"), QString::fromUtf8(title)},
                 {QStringLiteral("标准ISBN"), QString::fromUtf8(isbn)}});
    const struct {
        const char* cls;
        const char* kinds;
        const char* expected;
    } cases[] = {
        {"I247", "书籍名称,出版社名,作者信息,标准ISBN", "3"},
        {"I247", "书籍名称", "2"},                // the two ISBNs are one title by name alone
        {"I247", "书籍名称,no_such_column", "3"}, // unknown columns fall back to the usual four
        {"I24", "书籍名称", "2"},
        {"Z", "书籍名称", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextSequenceNumber(db(), QString::fromUtf8(c.cls), QString::fromUtf8(c.kinds)),
                  QString::fromUtf8(c.expected))
            << c.cls << " " << c.kinds;
    // The stored condition is the same four columns that an unknown column falls back to.
    // callNumber joins class and number with a slash.
    EXPECT_EQ(storedKindCondition(db()), all);
    EXPECT_EQ(callNumber(QStringLiteral("I247"), QStringLiteral("3")), QStringLiteral("I247/3"));
}

// An import takes its 种次号 as numbers are taken: from the rule's number on, one per record,
// and never one taken before, even for titles already held; the editor's next one follows.
TEST_P(LookupsTest, ImportsTakeSequenceNumbersOnce) {
    // One K2 title already held makes the rule's first free number 2.
    addBook({{QStringLiteral("中图分类"), QStringLiteral("K2")},
             {QStringLiteral("书籍名称"), QStringLiteral("甲")}});
    const QString kinds = storedKindCondition(db());
    const QString k2 = QStringLiteral("K2");
    // The second call starts at 5 because 2 to 4 are already taken, even though no title was added
    // between the calls.
    EXPECT_EQ(takeSequenceNumbers(db(), k2, kinds, 3), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(takeSequenceNumbers(db(), k2, kinds, 2), (QStringList{u"5"_s, u"6"_s}));
    // The editor's next number follows the six that were taken, not the single held title.
    EXPECT_EQ(nextSequenceNumber(db(), k2, kinds), u"7"_s);
    // Titles catalogued by hand past the counter move the rule's number beyond it.
    for (int i = 0; i < 8; ++i)
        addBook(
            {{QStringLiteral("中图分类"), k2}, {QStringLiteral("书籍名称"), QString::number(i)}});
    // Nine K2 titles are now held, so counting gives 10. That is past the counter's 7, so 10 is
    // taken.
    EXPECT_EQ(takeSequenceNumbers(db(), k2, kinds, 1), QStringList{u"10"_s});
    // A new class: two records get 1 and 2, whatever titles they hold.
    EXPECT_EQ(takeSequenceNumbers(db(), u"Z"_s, kinds, 2), (QStringList{u"1"_s, u"2"_s}));
}

// The class tree's name for TP3 wins over the ztfl row of the same code. O1 exists only in ztfl,
// so that name is used, and X9 is in neither, so nothing is returned. The sequence is counted as
// nextSequenceNumber counts it: one TP3 title gives TP3/2, and no O1 titles give 1.
TEST_P(LookupsTest, ClassLookupPrefersTheTreeOverTheReferenceTable) {
    addClass(0, QStringLiteral("TP3"), QStringLiteral("计算技术"));
    db().execute(QStringLiteral("insert into [ztfl] ([ztcode],[ztname]) values (?,?),(?,?)"),
                 {QStringLiteral("TP3"), QStringLiteral("计算机"), QStringLiteral("O1"),
                  QStringLiteral("数学")});
    addBook({{QStringLiteral("中图分类"), QStringLiteral("TP3")},
             {QStringLiteral("书籍名称"), QStringLiteral("算法")}});
    const auto tp = lookupClass(db(), QStringLiteral("TP3"), storedKindCondition(db()));
    ASSERT_TRUE(tp);
    EXPECT_EQ(tp->name, QStringLiteral("计算技术"));
    EXPECT_EQ(tp->callNumber, QStringLiteral("TP3/2"));
    const auto o = lookupClass(db(), QStringLiteral("O1"), storedKindCondition(db()));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->name, QStringLiteral("数学"));
    EXPECT_EQ(o->sequence, QStringLiteral("1"));
    EXPECT_FALSE(lookupClass(db(), QStringLiteral("X9"), storedKindCondition(db())));
}

// The held record carries a catalogue number, call number, sequence and a total of 3. Recall
// should copy its cataloguing columns but not the edited record's own number or total.
TEST_P(LookupsTest, RecallCopiesCataloguingDataButKeepsTheRecordsOwnColumns) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
             {QStringLiteral("书籍名称"), QStringLiteral("边城")},
             {QStringLiteral("标准ISBN"), QStringLiteral("9787020012345")},
             {QStringLiteral("作者信息"), QStringLiteral("沈从文")},
             {QStringLiteral("索书号"), QStringLiteral("I246/7")},
             {QStringLiteral("种次号"), QStringLiteral("7")},
             {QStringLiteral("藏书总量"), 3}});
    const auto found = recallCandidates(db(), RecallBy::Isbn, QStringLiteral("9787020012345"));
    ASSERT_EQ(found.size(), 1);
    QVariantMap edited{{QStringLiteral("书籍编号"), QStringLiteral("B2")},
                       {QStringLiteral("标准ISBN"), QStringLiteral("9787020012345")},
                       {QStringLiteral("藏书总量"), 1}};
    // applyRecall fills 书籍名称 and 索书号 from the found record, while 书籍编号 B2 and 藏书总量 1 stay as
    // edited.
    applyRecall(edited, found[0], RecallBy::Isbn);
    EXPECT_EQ(edited.value(QStringLiteral("书籍编号")), QStringLiteral("B2"));
    EXPECT_EQ(edited.value(QStringLiteral("藏书总量")).toInt(), 1);
    EXPECT_EQ(edited.value(QStringLiteral("书籍名称")), QStringLiteral("边城"));
    EXPECT_EQ(edited.value(QStringLiteral("索书号")), QStringLiteral("I246/7"));
    // A title with a trailing quote matches nothing and raises no error. The same title searched
    // with 书籍预编 passed as the fourth argument also finds none.
    EXPECT_TRUE(recallCandidates(db(), RecallBy::Title, QStringLiteral("边城'")).isEmpty());
    EXPECT_EQ(
        recallCandidates(db(), RecallBy::Title, QStringLiteral("边城"), QStringLiteral("书籍预编"))
            .size(),
        0);
}

// Registers every TEST_P of LookupsTest once per database engine.
CANGSHU_ENGINES(LookupsTest);

} // namespace
} // namespace cangshu::test
