// The result list's columns from CNMARC records, and what a chosen line fills.
#include "lookup/WebBookItems.h"
#include "LookupTestSupport.h"
#include "core/Schema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace cangshu::test {

// One CNMARC record built by the helper becomes one line. Its title joins the main title, subtitle
// and statement with spaces.
TEST(WebBookItemsTest, ColumnsComeFromTheirSubfieldsByPosition) {
    const WebBookList list =
        webBookItems({cnmarcBook(QStringLiteral("数据库原理"), QStringLiteral("978-7-111-12345-6"),
                                 QStringLiteral("CNY25.00"))});
    ASSERT_EQ(list.items.size(), 1);
    const WebBookItem& item = list.items[0];
    ASSERT_EQ(item.columns.size(), int(WebBookItem::ColumnCount));
    // There are 23 captions against 22 columns, because caption 0 heads the title.
    EXPECT_EQ(webBookCaptions().size(), 23);
    EXPECT_EQ(item.title, QStringLiteral("数据库原理 副题 说明"));
    // In position order, the price CNY25.00 shows as 25.00 and the ISBN keeps its hyphens.
    const QStringList expected{"某某出版社",
                               "张三著 李四译",
                               "北京",
                               "2020",
                               "25.00",
                               "300页",
                               "26cm",
                               "chi",
                               "2版",
                               "TP311",
                               "计算机",
                               "It's a book",
                               "第2册",
                               "某丛书",
                               "精装",
                               "光盘1张",
                               "978-7-111-12345-6",
                               "",
                               "0",
                               "海淀区",
                               "",
                               ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(item.columns[i], expected[i]) << webBookCaptions()[i + 1].toStdString();
}

TEST(WebBookItemsTest, ABadRecordAmongGoodOnesCostsOnlyItself) {
    QByteArray broken = cnmarcBook(QStringLiteral("坏"), QStringLiteral("1"), QStringLiteral("1"));
    // Cut to 40 bytes, the record can no longer be parsed.
    broken.truncate(40);
    const WebBookList list = webBookItems(
        {cnmarcBook(QStringLiteral("一"), QStringLiteral("1"), {}), broken, QByteArray("garbage"),
         cnmarcBook(QStringLiteral("二"), QStringLiteral("2"), {})},
        7);
    // The truncated record and the garbage bytes are counted as skipped. The two good records keep
    // their order, and each carries the search number 7 passed in.
    ASSERT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.skipped, 2);
    EXPECT_TRUE(list.items[0].title.startsWith(QStringLiteral("一")));
    EXPECT_TRUE(list.items[1].title.startsWith(QStringLiteral("二")));
    EXPECT_EQ(list.items[1].search, 7);
}

class WebBookFillTest : public EngineTest {};

TEST_P(WebBookFillTest, AChosenLineFillsTheBookWithItsCallNumber) {
    createSchema(db());
    WebBookItem item =
        webBookItems({cnmarcBook(QStringLiteral("标题"), QStringLiteral("978-7-111-12345-6"),
                                 QStringLiteral("abc"))})
            .items.value(0);
    const QVariantMap book = bookFromWebItem(db(), item);
    EXPECT_EQ(book.value("书籍名称").toString(), QStringLiteral("标题 副题 说明"));
    // Filling a book drops the ISBN's hyphens. The price "abc" is not an amount and becomes 0.00.
    EXPECT_EQ(book.value("标准ISBN").toString(), QStringLiteral("9787111123456"));
    EXPECT_EQ(book.value("中图分类").toString(), QStringLiteral("TP311"));
    EXPECT_EQ(book.value("配送物品").toString(), QStringLiteral("光盘1张"));
    EXPECT_EQ(book.value("当前本数").toString(), QStringLiteral("第2册"));
    // A price that is no amount is stored as 0.
    EXPECT_EQ(book.value("书籍价格").toString(), QStringLiteral("0.00"));
    EXPECT_EQ(book.value("种次号").toString(), QStringLiteral("1"));
    // In a freshly created schema, the number after the class code is 1, so TP311 gives the call
    // number TP311/1.
    EXPECT_EQ(book.value("索书号").toString(), QStringLiteral("TP311/1"));
}

CANGSHU_ENGINES(WebBookFillTest);

} // namespace cangshu::test
