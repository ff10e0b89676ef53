/*
 * Exercises catalogue search over four book rows and one periodical. It covers matching a term in
 * any searched column, filtering by kind and on-shelf state, paging that runs across kinds,
 * newest-first order, an item's detail with copies, dues and contents, and covers that are read
 * only from their own folder. SetUp inserts the rows through book(), which numbers them B1 to B4
 * in insert order. search() fills a CatalogueQuery with defaults and calls searchCatalogue.
 */
#include "catalogue/CatalogueSearch.h"
#include "CatalogueFixture.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

using namespace cangshu;
using namespace cangshu::test;

class CatalogueSearchTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Two rows of one title, one available and one lent; the lent one is inserted later, which
        // the newest-first check relies on.
        book(u"红楼梦", u"曹雪芹", u"9787020002207", u"人民文学出版社", u"I24", u"小说", u"在馆");
        book(u"红楼梦", u"曹雪芹", u"9787020002207", u"人民文学出版社", u"I24", u"小说", u"借出");
        // A state that is neither available nor lent, later shown verbatim as the availability.
        book(u"C Programming Language", u"Kernighan", u"9780131103627", u"Prentice Hall", u"TP312",
             u"程序语言", u"已被预定");
        // A title with a literal % sign for the wildcard cases.
        book(u"100% 纯数学", u"张三", u"9787040000001", u"高等教育出版社", u"O1", u"数学", u"在馆");
        // The periodical's name contains 红楼 and its ISSN contains 100, so it adds to both of those
        // searches.
        db().execute(QStringLiteral("insert into [期刊资料] ([期刊编号], [期刊名称], [标准ISSN], "
                                    "[期刊刊次], [在馆状态], [馆内剩余], [馆藏总量]) values "
                                    "('Q1', '红楼梦学刊', '1001-0000', '2024-1', '在馆', 1, 1)"));
    }
    void book(const char16_t* title, const char16_t* author, const char16_t* isbn,
              const char16_t* publisher, const char16_t* cls, const char16_t* className,
              const char16_t* state) {
        // m_books is incremented before use, so the first row is B1; the date, site and shelf
        // columns are the same for every book.
        addBook({{QStringLiteral("书籍编号"), QStringLiteral("B%1").arg(++m_books)},
                 {QStringLiteral("书籍名称"), QString::fromUtf16(title)},
                 {QStringLiteral("作者信息"), QString::fromUtf16(author)},
                 {QStringLiteral("标准ISBN"), QString::fromUtf16(isbn)},
                 {QStringLiteral("出版社名"), QString::fromUtf16(publisher)},
                 {QStringLiteral("中图分类"), QString::fromUtf16(cls)},
                 {QStringLiteral("分类名称"), QString::fromUtf16(className)},
                 {QStringLiteral("在馆状态"), QString::fromUtf16(state)},
                 {QStringLiteral("出版日期"), QStringLiteral("2008.7")},
                 {QStringLiteral("馆藏地"), QStringLiteral("总馆")},
                 {QStringLiteral("存放位置"), QStringLiteral("二楼A架")}});
    }
    CataloguePage search(const QString& term, QList<const ItemKind*> kinds = {}, bool shelf = false,
                         int page = 1, int size = 20) {
        CatalogueQuery q;
        q.term = term;
        // An empty list means every catalogued kind, not none.
        q.kinds = kinds.isEmpty() ? ItemKind::catalogued() : kinds;
        q.onShelfOnly = shelf;
        q.page = page;
        q.pageSize = size;
        return searchCatalogue(db(), q);
    }
    int m_books = 0;
};

// The title, author, ISBN/ISSN, publisher, class number or class name, in any case; the
// reader's own % and _ match nothing of their own.
TEST_P(CatalogueSearchTest, FindsAPartOfAnySearchedColumn) {
    const struct {
        const char16_t* term;
        int total;
    } cases[] = {
        {u"红楼", 3},        // two Chinese characters, books and the periodical
        {u"曹雪", 2},        // author
        {u"0131103", 1},     // the middle of an ISBN
        {u"1001-00", 1},     // an ISSN
        {u"programming", 1}, // any case
        {u"prentice", 1},    // publisher
        {u"TP31", 1},        // class number
        {u"程序语", 1},      // class name
        {u"100%", 2},        // no wildcard: 100 in a title and inside the ISSN
        {u"_", 0},           {u"不存在的书", 0}, {u"", 5}, // nothing typed: everything
    };
    for (const auto& c : cases) {
        // Labels a failing case with its term, since the loop would otherwise hide which one
        // failed.
        SCOPED_TRACE(QString::fromUtf16(c.term).toStdString());
        EXPECT_EQ(search(QString::fromUtf16(c.term)).total, c.total);
    }
}

TEST_P(CatalogueSearchTest, FiltersByKindAndShelfAndPagesAcrossKinds) {
    // Periodicals only: of the three 红楼 matches, just the periodical remains.
    EXPECT_EQ(search(QStringLiteral("红楼"), {&ItemKind::periodicals()}).total, 1);
    // On shelf only: the lent copy drops out, leaving the available book and the periodical.
    const CataloguePage onShelf = search(QStringLiteral("红楼"), {}, true);
    EXPECT_EQ(onShelf.total, 2);
    ASSERT_EQ(onShelf.items.size(), 2);
    EXPECT_EQ(onShelf.items[0].kind, &ItemKind::books());
    // An available row reads as its state plus remaining/total; the default totals give 1/1.
    EXPECT_EQ(onShelf.items[0].availability(), QStringLiteral("在馆 1/1"));
    // The year is the part of 出版日期 "2008.7" before the dot; the location joins 馆藏地 and 存放位置 with a
    // space.
    EXPECT_EQ(onShelf.items[0].year, QStringLiteral("2008"));
    EXPECT_EQ(onShelf.items[0].location, QStringLiteral("总馆 二楼A架"));
    EXPECT_EQ(onShelf.items[1].kind, &ItemKind::periodicals());

    // Two a page: the books fill the first, the periodical is the second.
    const CataloguePage second = search(QStringLiteral("红楼"), {}, false, 2, 2);
    // Total counts all three matches even though this page holds one; books come before
    // periodicals, so the two books fill page 1.
    EXPECT_EQ(second.total, 3);
    ASSERT_EQ(second.items.size(), 1);
    EXPECT_EQ(second.items[0].kind, &ItemKind::periodicals());
    // Newest first: the copy added last, lent, leads.
    const CataloguePage first = search(QStringLiteral("红楼"), {}, false, 1, 2);
    ASSERT_EQ(first.items.size(), 2);
    // The lent row, inserted after the available one, comes first, and a lent row shows only its
    // state, without counts.
    EXPECT_EQ(first.items[0].availability(), QStringLiteral("借出"));
    EXPECT_EQ(first.items[1].availability(), QStringLiteral("在馆 1/1"));
    // Only the C book matches; its state is shown as stored.
    EXPECT_EQ(search(QStringLiteral("Programming")).items.value(0).availability(),
              QStringLiteral("已被预定"));
}

TEST_P(CatalogueSearchTest, AnItemShowsItsCopiesDuesAndContents) {
    // Picks the lent row so a loan can be attached to it.
    const qint64 lent =
        db().scalar(QStringLiteral("select [ID] from [书籍资料] where [在馆状态]='借出'"))
            .toLongLong();
    // The loan row ties reader R1 to that book, due today plus 30 days.
    db().execute(QStringLiteral("insert into [书籍借阅清单] ([读者索引], [书籍索引], [借阅日期], "
                                "[应还日期]) values ('R1', ?, ?, ?)"),
                 {lent, today(), today().addDays(30)});
    // With the last argument true the row is one copy, so copies has exactly one entry carrying
    // the loan's due date.
    const auto item = catalogueItem(db(), ItemKind::books(), lent, true);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->copies.size(), 1);
    EXPECT_EQ(item->copies[0].state, QStringLiteral("借出"));
    EXPECT_EQ(item->copies[0].due, today().addDays(30));

    // A title of three copies, one lent, when a row stands for several.
    db().execute(QStringLiteral("update [书籍资料] set [藏书总量]=3, [馆内剩余]=2 where [ID]=?"),
                 {lent});
    const auto title = catalogueItem(db(), ItemKind::books(), lent, false);
    ASSERT_EQ(title->copies.size(), 3);
    EXPECT_EQ(title->summary.availability(), QStringLiteral("在馆 2/3"));
    // The lent copy is listed first and the last copy is on the shelf.
    EXPECT_EQ(title->copies[0].state, QStringLiteral("借出"));
    EXPECT_EQ(title->copies[2].state, QStringLiteral("在馆"));

    // The contents row carries the same name and issue values as the seeded periodical.
    db().execute(QStringLiteral("insert into [期刊目录] ([期刊名称], [期刊刊次], [标题], [作者]) "
                                "values ('红楼梦学刊', '2024-1', '论宝玉', '某人')"));
    const qint64 issue = db().scalar(QStringLiteral("select [ID] from [期刊资料]")).toLongLong();
    const auto periodical = catalogueItem(db(), ItemKind::periodicals(), issue, true);
    ASSERT_EQ(periodical->contents.size(), 1);
    EXPECT_EQ(periodical->contents[0].value(QStringLiteral("标题")).toString(),
              QStringLiteral("论宝玉"));
    // An ID with no row gives an empty result rather than an empty item.
    EXPECT_FALSE(catalogueItem(db(), ItemKind::books(), 999999, true));
}

// A cover file is read only from its own folder, whatever the row names.
TEST_P(CatalogueSearchTest, ACoverNeverComesFromOutsideItsFolder) {
    // Each run gets its own temporary root, with the allowed folder inside it and the forbidden
    // file beside it.
    const QString root = temporaryFolder();
    const QString folder = root + QStringLiteral("/bookpic");
    QDir().mkpath(folder);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(folder + QStringLiteral("/q1.jpg"), "\xFF\xD8\xFF cover");
    write(root + QStringLiteral("/secret.jpg"), "\xFF\xD8\xFF secret");
    // A link inside the folder that points at the outside file; following it must not serve the
    // file.
    QFile::link(root + QStringLiteral("/secret.jpg"), folder + QStringLiteral("/link.jpg"));
    const qint64 id = db().scalar(QStringLiteral("select [ID] from [期刊资料]")).toLongLong();
    const struct {
        const char* name;
        bool served;
    } cases[] = {{"q1.jpg", true},       {"../secret.jpg", false},
                 {"..", false},          {"link.jpg", false},
                 {"/etc/passwd", false}, {"..\\secret.jpg", false},
                 {"missing.jpg", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the picture name on every periodical row; only one exists here.
        db().execute(QStringLiteral("update [期刊资料] set [图片]=?"),
                     {QString::fromLatin1(c.name)});
        const QByteArray cover = itemCover(db(), ItemKind::periodicals(), id, folder);
        EXPECT_EQ(!cover.isEmpty(), c.served);
        // Whatever the case, no result may carry the outside file's bytes.
        EXPECT_FALSE(cover.contains("secret"));
    }
}

CANGSHU_ENGINES(CatalogueSearchTest);
