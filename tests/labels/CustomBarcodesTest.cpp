/*
 * Tests the custom barcode window's logic and the book number range lookup. barcodeTexts builds
 * the codes themselves, and checkSeries checks a BarcodeSeries field by field before
 * generateBarcodes writes rows into the barcode table. barcodeRows reads that table back, and
 * clearBarcodes empties it. booksInNumberRange selects books whose numbers lie in a text range,
 * after checkNumberRange has checked its bounds.
 */
#include "labels/CustomBarcodes.h"
#include "labels/NumberRange.h"

#include "core/Schema.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace cangshu::report;

TEST(CustomBarcodeTextTest, PadsTheNumberToTheWidth) {
    // The width counts the prefix and suffix as well. With "A" and width 8 the number is padded to
    // 7 digits, giving "A0000001".
    EXPECT_EQ(barcodeTexts("A", "", 8, 1, 3), (QStringList{"A0000001", "A0000002", "A0000003"}));
    // Here 8 minus 2 for "TS" and 2 for "-B" leaves 4 digits, so 98 becomes "0098". Counting
    // continues across the carry to 100.
    EXPECT_EQ(barcodeTexts("TS", "-B", 8, 98, 3),
              (QStringList{"TS0098-B", "TS0099-B", "TS0100-B"}));
    // Too narrow a width leaves the number as it is.
    EXPECT_EQ(barcodeTexts("LIB", "X", 3, 12345, 1), QStringList{"LIB12345X"});
    EXPECT_EQ(barcodeTexts("", "", 0, 7, 2), (QStringList{"7", "8"}));
}

TEST(CustomBarcodeTextTest, ChecksTheFieldsInTheWindowsOrder) {
    // Each case fills every field before the bad one with valid values and some later fields with
    // invalid ones. The message and focus must name the first bad field, checked in the order
    // width, start, count.
    const struct {
        BarcodeSeries series;
        const char* message;
        const char* focus;
    } cases[] = {
        {{"", "x", "", "", "", "", ""}, "请输入条码宽度！", kFocusWidth},
        {{"8a", "", "", "", "", "", ""}, "条码宽度输入错误！", kFocusWidth},
        {{"-3", "1", "1", "", "", "", ""}, "条码宽度输入错误！", kFocusWidth},
        {{"8", " ", "x", "", "", "", ""}, "请输入条码起始数值！", kFocusStart},
        {{"8", "1.5", "", "", "", "", ""}, "起始数值输入错误！", kFocusStart},
        {{"8", "-5", "3", "", "", "", ""}, "起始数值输入错误！", kFocusStart},
        {{"8", "1", "", "", "", "", ""}, "请输入条码产生数量！", kFocusCount},
        {{"8", "1", "three", "", "", "", ""}, "条码产生数量输入错误！", kFocusCount},
        {{"8", "1", "0", "", "", "", ""}, "条码产生数量输入错误！", kFocusCount},
    };
    for (const auto& c : cases) {
        const BarcodeOutcome o = checkSeries(c.series);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message)) << c.series.width.toStdString();
        EXPECT_EQ(o.focus, QString::fromLatin1(c.focus));
    }
    // Spaces around the width are accepted, so fields are trimmed before they are parsed. A blank
    // start field likewise counts as missing.
    EXPECT_TRUE(checkSeries({" 8 ", "1", "3", "A", "", "", ""}).ok);
}

class CustomBarcodeTableTest : public test::EngineTest {
protected:
    // The schema is built before each test, so the barcode and book tables exist.
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
    }
    QStringList codes() {
        QStringList list;
        for (const QVariantMap& row : barcodeRows(db()))
            list << row.value(QStringLiteral("条形码")).toString();
        return list;
    }
};

TEST_P(CustomBarcodeTableTest, SecondSeriesIsAppendedOnlyAfterConfirmation) {
    // The fourth field, "A", becomes the prefix, and the last two become the title and description
    // of every row written.
    const BarcodeSeries first{"8", "1", "3", "A", "", "城东图书馆", "固定资产"};
    BarcodeOutcome o = generateBarcodes(db(), first, false);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.generated, 3);
    EXPECT_EQ(codes(), (QStringList{"A0000001", "A0000002", "A0000003"}));
    const QVariantMap row = barcodeRows(db()).first();
    EXPECT_EQ(row.value(QStringLiteral("上方标题")).toString(), QStringLiteral("城东图书馆"));
    EXPECT_EQ(row.value(QStringLiteral("下方描述")).toString(), QStringLiteral("固定资产"));

    const BarcodeSeries second{"8", "10", "2", "A", "", "", ""};
    // Once the table has rows, a series without confirmation is refused with NeedsConfirmation and
    // writes nothing. With confirmation it is appended after the existing codes.
    o = generateBarcodes(db(), second, false);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, Reason::NeedsConfirmation);
    EXPECT_EQ(o.message, QStringLiteral("数据库中有数据，是否继续产生条形码？"));
    EXPECT_EQ(codes().size(), 3);
    ASSERT_TRUE(generateBarcodes(db(), second, true).ok);
    EXPECT_EQ(codes(), (QStringList{"A0000001", "A0000002", "A0000003", "A0000010", "A0000011"}));

    EXPECT_EQ(clearBarcodes(db()), QStringLiteral("数据清空完毕！"));
    EXPECT_TRUE(codes().isEmpty());
    // A refused series writes nothing.
    EXPECT_FALSE(generateBarcodes(db(), {"8", "1", "x", "", "", "", ""}, true).ok);
    EXPECT_TRUE(codes().isEmpty());
}

TEST_P(CustomBarcodeTableTest, BookNumberRangeIsATextRange) {
    for (const char* number : {"99", "100", "150", "1500", "200", "2000", "201"})
        db().execute(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)"),
                     {QString::fromLatin1(number), QStringLiteral("书")});
    QStringList found;
    for (const QVariantMap& row :
         booksInNumberRange(db(), QStringLiteral(" 100"), QStringLiteral("200 "),
                            {QStringLiteral("书籍编号"), QStringLiteral("书籍名称")}))
        found << row.value(QStringLiteral("书籍编号")).toString();
    // The bounds are trimmed and compared as text, not as numbers. So "1500" lies between "100"
    // and "200", while "99", "2000" and "201" sort after "200".
    EXPECT_EQ(found, (QStringList{"100", "150", "1500", "200"}));
    // A column name carrying other SQL must end in DatabaseError, not run as part of the query.
    EXPECT_THROW(booksInNumberRange(db(), "1", "2", {QStringLiteral("书籍编号;drop")}),
                 DatabaseError);

    // An empty from bound is reported before the to bound and gets focus "from". A blank to bound
    // gets focus "to".
    EXPECT_EQ(checkNumberRange("", "").focus, QStringLiteral("from"));
    const Outcome missingTo = checkNumberRange("100", " ");
    EXPECT_EQ(missingTo.message, QStringLiteral("请输入编号范围！"));
    EXPECT_EQ(missingTo.focus, QStringLiteral("to"));
    EXPECT_TRUE(checkNumberRange("100", "200").ok);
}

CANGSHU_ENGINES(CustomBarcodeTableTest);
