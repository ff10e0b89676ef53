// The remote catalogue service and the ISBN search order, on a real database of each engine
// (the service's tables beside the library's) and a real yaz-ztest.
#include "lookup/RemoteCatalogue.h"
#include "LookupTestSupport.h"
#include "core/Schema.h"
#include "lookup/IsbnLookup.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace cangshu::test {

namespace {
// A fixed clock, so the time written to NotFind can be compared with an exact string.
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 20, 30));

// Both ISBN columns get the same text. The default price keeps a currency prefix so that the tests
// can see it stripped.
void addBookinfo(const Database& db, const QString& isbn, const QString& title,
                 const QString& price = QStringLiteral("CNY25.00")) {
    db.execute(QStringLiteral("insert into [bookinfo] ([IsbnNo],[ISBN],[Title],[Price],[ClassCode],"
                              "[Keywords],[Fctitle]) values (?,?,?,?,?,?,?)"),
               {isbn, isbn, title, price, QStringLiteral("I247"), QStringLiteral("小说"),
                QStringLiteral("上册")});
}
} // namespace

// The remote catalogue's tables sit in the same database as the library's, so one connection can
// play both sources.
class RemoteCatalogueTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        createRemoteCatalogue(db());
    }
    // Columns are read back by position: 0 is the ISBN, 1 is the time.
    QList<QSqlRecord> notFound() {
        return db().rows(QStringLiteral("select [ISBN],[GetTime] from [NotFind]"));
    }
};

TEST_P(RemoteCatalogueTest, BookinfoByIsbnNormalisesHyphensAndFillsTheBook) {
    addBookinfo(db(), QStringLiteral("9787111123456"), QStringLiteral("平凡的世界"));
    // The padded, hyphenated input still finds 9787111123456, so spaces and hyphens are removed
    // before matching.
    const auto rows = bookinfoByIsbn(db(), QStringLiteral(" 978-7-111-12345-6 "));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap book = bookFromBookinfo(db(), rows[0]);
    EXPECT_EQ(book.value("书籍名称").toString(), QStringLiteral("平凡的世界"));
    EXPECT_EQ(book.value("标准ISBN").toString(), QStringLiteral("9787111123456"));
    // CNY25.00 becomes 25.00. The Fctitle text 上册 fills 当前本数, and class code I247 gives the call
    // number I247/1.
    EXPECT_EQ(book.value("书籍价格").toString(), QStringLiteral("25.00"));
    EXPECT_EQ(book.value("当前本数").toString(), QStringLiteral("上册"));
    EXPECT_EQ(book.value("索书号").toString(), QStringLiteral("I247/1"));
}

TEST_P(RemoteCatalogueTest, TitleSearchTakesPrefixesOnlyAtMostThirtyAndTypedWildcardsLiterally) {
    // Thirty-five titles 红楼梦0 to 红楼梦34, with ISBNs "0" to "34".
    for (int i = 0; i < 35; ++i)
        addBookinfo(db(), QString::number(i), QStringLiteral("红楼梦%1").arg(i));
    addBookinfo(db(), QStringLiteral("x"), QStringLiteral("新红楼梦"));
    addBookinfo(db(), QStringLiteral("y"), QStringLiteral("百分之百"));
    // Thirty-six titles contain 红楼梦, but only the 35 starting with it qualify, and the result
    // stops at 30.
    EXPECT_EQ(bookinfoByTitle(db(), QStringLiteral("红楼梦")).size(), 30);
    EXPECT_EQ(bookinfoByTitle(db(), QStringLiteral("新红")).size(), 1);
    // Neither % nor _ acts as a wildcard: no title begins with "%", and 百分之百 does not match "百_".
    EXPECT_EQ(bookinfoByTitle(db(), QStringLiteral("%")).size(), 0);
    EXPECT_EQ(bookinfoByTitle(db(), QStringLiteral("百_")).size(), 0);
    EXPECT_EQ(bookinfoByTitle(db(), QStringLiteral("'; drop table bookinfo; --")).size(), 0);
    // The quoted text is bound as a value, so the table survives.
    EXPECT_TRUE(db().hasTable(QStringLiteral("bookinfo")));
}

// 红 is two GBK bytes and "abc" three, so both are refused as too short. 红楼 and "abcd" are four
// bytes and return no refusal. Whitespace alone gets the enter-a-title message.
TEST(TitleSearchRefusalTest, TooShortMeansThreeGbkBytesOrFewer) {
    EXPECT_EQ(titleSearchRefusal(QStringLiteral("  ")), QStringLiteral("请输入书名！"));
    EXPECT_EQ(titleSearchRefusal(QStringLiteral("红")), QStringLiteral("书名太短！"));
    EXPECT_EQ(titleSearchRefusal(QStringLiteral("abc")), QStringLiteral("书名太短！"));
    EXPECT_EQ(titleSearchRefusal(QStringLiteral("红楼")), QString());
    EXPECT_EQ(titleSearchRefusal(QStringLiteral("abcd")), QString());
}

TEST_P(RemoteCatalogueTest, UploadsBindServerTextAndAFailureLandsNothing) {
    WebBookItem item;
    item.title = QStringLiteral("Don't panic");
    item.columns = QStringList(WebBookItem::ColumnCount, QString());
    item.columns[WebBookItem::Author] = QStringLiteral("O'Brien'); delete from bookinfo; --");
    item.columns[WebBookItem::Isbn] = QStringLiteral("978-7-111-12345-6");
    QString error;
    // The same item is uploaded twice and both rows land, so uploads are not deduplicated.
    ASSERT_TRUE(uploadToBookinfo(db(), {item, item}, &error)) << error.toStdString();
    // The stored ISBN column keeps its hyphens, yet the plain-digit search finds both rows.
    const auto rows = bookinfoByIsbn(db(), QStringLiteral("9787111123456"));
    ASSERT_EQ(rows.size(), 2);
    // Single quotes in server text are stored as double quotes. The rest, including the SQL-like
    // tail, is stored as plain text.
    EXPECT_EQ(rows[0].value("Title").toString(), QStringLiteral("Don\"t panic"));
    EXPECT_EQ(rows[0].value("Author").toString(),
              QStringLiteral("O\"Brien\"); delete from bookinfo; --"));
    EXPECT_EQ(rows[0].value("ISBN").toString(), QStringLiteral("978-7-111-12345-6"));

    // A service whose table cannot take the rows: reported, and nothing half-written.
    db().execute(QStringLiteral("drop table [bookinfo]"));
    // The replacement table has only two of the columns the upload writes, so the insert fails.
    db().execute(QStringLiteral("create table [bookinfo] ([IsbnNo] TEXT, [Title] TEXT)"));
    EXPECT_FALSE(uploadToBookinfo(db(), {item}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [bookinfo]")).toInt(), 0);
}

TEST_P(RemoteCatalogueTest, PeriodicalsAreFoundByIssn) {
    db().execute(QStringLiteral("insert into [masterdbqk] ([ISSN],[期刊名称]) values (?,?)"),
                 {QStringLiteral("1234-5678"), QStringLiteral("读者")});
    // The leading space in the ISSN is dropped before matching.
    const auto rows = masterPeriodicalsByIssn(db(), QStringLiteral(" 1234-5678"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("期刊名称").toString(), QStringLiteral("读者"));
}

// Periodicals found on the Z39.50 server go up to masterdbqk and are then found by the
// beginning of their title; the edited periodical takes a line's columns by position.
TEST_P(RemoteCatalogueTest, PeriodicalsFoundOutsideAreUploadedAndFoundByTitle) {
    using C = WebBookItem;
    // Builds a periodical line. The author is padded with spaces to check trimming, and the note
    // holds a single quote.
    const auto item = [](const QString& title, const QString& issn, const QString& price) {
        WebBookItem i;
        i.title = title;
        i.columns = QStringList(int(C::ColumnCount), QString());
        i.columns[C::Issn] = issn;
        i.columns[C::Author] = QStringLiteral(" 胡亚权 ");
        i.columns[C::Address] = QStringLiteral("兰州");
        i.columns[C::PeriodicalPrice] = price;
        i.columns[C::Frequency] = QStringLiteral("半月刊");
        i.columns[C::Attachment] = QStringLiteral("光盘");
        i.columns[C::Note] = QStringLiteral("it's");
        return i;
    };
    // The second title has a quote and its price "CNY8" is not a plain number.
    const QList<WebBookItem> items{
        item(QStringLiteral("读者"), QStringLiteral("1000-0763"), QStringLiteral("8.5")),
        item(QStringLiteral("读者'文摘"), QStringLiteral("1000-0764"), QStringLiteral("CNY8"))};
    QString error;
    ASSERT_TRUE(uploadToMasterPeriodicals(db(), items, &error)) << error.toStdString();
    const auto found = masterPeriodicalsByTitle(db(), QStringLiteral("读者"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].value("期刊名称").toString(), QStringLiteral("读者\"文摘"));
    // The author is trimmed and quotes become double quotes. The price 8.5 is stored as a number,
    // while "CNY8" is stored as 0.
    EXPECT_EQ(found[0].value("主编信息").toString(), QStringLiteral("胡亚权"));
    EXPECT_EQ(found[0].value("内容附注").toString(), QStringLiteral("it\"s"));
    EXPECT_DOUBLE_EQ(found[0].value("期刊价格").toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(found[1].value("期刊价格").toDouble(), 0) << "not a plain number";
    // The title search takes % literally here too.
    EXPECT_TRUE(masterPeriodicalsByTitle(db(), QStringLiteral("读%")).isEmpty());

    const QVariantMap periodical = periodicalFromWebItem(items[0]);
    EXPECT_EQ(periodical.value("标准ISSN").toString(), QStringLiteral("1000-0763"));
    EXPECT_EQ(periodical.value("主编信息").toString(), QStringLiteral("胡亚权"));
    EXPECT_EQ(periodical.value("出版地点").toString(), QStringLiteral("兰州"));
    EXPECT_EQ(periodical.value("配送物品").toString(), QStringLiteral("光盘"));
    // The same 8.5 is formatted with two decimals when it fills the edited periodical.
    EXPECT_EQ(periodical.value("期刊价格").toString(), QStringLiteral("8.50"));
}

// One ISBN sits in the pre-catalogue and in the remote catalogue. The precat flag decides whether
// the pre-catalogue is consulted, so true finds it and false falls through to the remote row.
TEST_P(RemoteCatalogueTest, TheSearchOrderIsOwnBooksPreCatalogueRemoteThenZ3950) {
    const QString isbn = QStringLiteral("9787111123456");
    db().execute(
        QStringLiteral("insert into [书籍预编] ([标准ISBN],[书籍名称],[中图分类]) values (?,?,?)"),
        {isbn, QStringLiteral("预编的书"), QStringLiteral("TP3")});
    addBookinfo(db(), isbn, QStringLiteral("远程的书"));
    LookupSources sources;
    sources.library = &db();
    sources.remote = &db();
    SilentProgress progress;

    auto lookup = [&](bool precat) { return lookupIsbn(sources, isbn, precat, kNow, progress); };
    EXPECT_EQ(lookup(true).source, LookupSource::PreCatalogue);
    const IsbnLookupResult remote = lookup(false);
    EXPECT_EQ(remote.source, LookupSource::RemoteCatalogue);
    EXPECT_EQ(remote.candidates.value(0).value("书籍名称").toString(), QStringLiteral("远程的书"));

    db().execute(
        QStringLiteral("insert into [书籍资料] ([标准ISBN],[书籍名称],[存放位置]) values (?,?,?)"),
        {isbn, QStringLiteral("自己的书"), QStringLiteral("二楼")});
    // Once the library holds the book itself, that row wins even with the pre-catalogue enabled.
    const IsbnLookupResult own = lookup(true);
    EXPECT_EQ(own.source, LookupSource::OwnBooks);
    EXPECT_EQ(own.candidates.value(0).value("存放位置").toString(), QStringLiteral("二楼"));
}

TEST_P(RemoteCatalogueTest, Z3950FindsAreUploadedAndUnknownIsbnsReported) {
    Ztest server;
    CANGSHU_REQUIRE_ZTEST(server);
    LookupSources sources;
    sources.library = &db();
    sources.remote = &db();
    sources.z3950 = server.target();
    SilentProgress progress;

    // ztest takes the leading digits of the term as its hit count.
    const IsbnLookupResult found =
        lookupIsbn(sources, QStringLiteral("3-000000000"), false, kNow, progress);
    EXPECT_EQ(found.source, LookupSource::Z3950);
    // The term starts with 3, so three records come back, and all three are uploaded to bookinfo.
    // Nothing goes to NotFind.
    EXPECT_EQ(found.hits, 3);
    EXPECT_EQ(found.candidates.size(), 3);
    EXPECT_TRUE(found.uploadError.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [bookinfo]")).toInt(), 3);
    EXPECT_TRUE(notFound().isEmpty());

    const IsbnLookupResult none =
        lookupIsbn(sources, QStringLiteral(" 0000000000 "), false, kNow, progress);
    // Zero hits from every source: the result names no source, its message is the uploaded-report
    // text, and NotFind gets the trimmed ISBN with the fixed clock's time.
    EXPECT_EQ(none.source, LookupSource::None);
    EXPECT_EQ(none.message, kNotFoundUploaded);
    const auto reported = notFound();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].value(0).toString(), QStringLiteral("0000000000"));
    EXPECT_EQ(reported[0].value(1).toString(), QStringLiteral("2026-03-04 10:20:30"));
}

TEST_P(RemoteCatalogueTest, OfflineSourcesFallThroughAndNothingClaimsAnUpload) {
    Ztest server;
    CANGSHU_REQUIRE_ZTEST(server);
    LookupSources sources;
    sources.library = &db();
    sources.z3950 = server.target();
    SilentProgress progress;
    // No remote catalogue: straight to the Z39.50 server.
    EXPECT_EQ(lookupIsbn(sources, QStringLiteral("2-000000000"), false, kNow, progress).source,
              LookupSource::Z3950);
    // A remote catalogue whose statement fails counts as offline.
    db().execute(QStringLiteral("drop table [bookinfo]"));
    // The remote statement now fails against the dropped table. The lookup reaches Z39.50, but
    // uploading its records to that same table fails as well, so both errors are set.
    sources.remote = &db();
    const IsbnLookupResult r =
        lookupIsbn(sources, QStringLiteral("1-000000000"), false, kNow, progress);
    EXPECT_EQ(r.source, LookupSource::Z3950);
    EXPECT_FALSE(r.remoteError.isEmpty());
    EXPECT_FALSE(r.uploadError.isEmpty());
    // Neither source: the not-found text without the upload notice.
    sources = LookupSources{&db(), nullptr, std::nullopt};
    const IsbnLookupResult none =
        lookupIsbn(sources, QStringLiteral("1-000000000"), false, kNow, progress);
    // With no remote and no Z39.50 server, the plain no-match message is returned.
    EXPECT_EQ(none.source, LookupSource::None);
    EXPECT_EQ(none.message, kNoMatch);
    // A nine-digit term comes back refused rather than searched.
    EXPECT_TRUE(lookupIsbn(sources, QStringLiteral("123456789"), false, kNow, progress).refused);
}

CANGSHU_ENGINES(RemoteCatalogueTest);

} // namespace cangshu::test
