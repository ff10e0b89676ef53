/*
 * Tests reading .xlsx and .xls files into a Sheet of text rows, and importing a Sheet into a
 * table. The readers get files built by writeXlsx and writeXls, including damaged and oversized
 * ones that must be refused with a message. matchColumns pairs header cells with table columns.
 * importSheet and importSpreadsheet store the matched values, and after a failure or a
 * cancellation the table is as it was, on each engine the ImportTest fixture runs. The last test
 * checks the seed files kept in the source tree.
 */
#include "listtools/Spreadsheet.h"
#include "ListTables.h"
#include "listtools/CellText.h"
#include "listtools/Export.h"
#include "listtools/SpreadsheetImport.h"
#include "support/TestDatabase.h"

#include <QFile>

using namespace cangshu;

TEST(XlsxReader, ReadsTheFirstSheetsCellsAsText) {
    const QString file = test::temporaryFolder() + QStringLiteral("/cells.xlsx");
    // Styles: 0 general, 1 built-in date (14), 2 custom date format, 3 custom non-date "0.00".
    const QByteArray numFmts = "<numFmts count=\"2\"><numFmt numFmtId=\"164\" "
                               "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                               "<numFmt numFmtId=\"165\" formatCode=\"0.00\"/></numFmts>";
    const QByteArray xfs =
        "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>";
    // How the values come out: A2's long integer keeps all its digits; B2, with s=1 and serial
    // 45413, becomes 2024-05-01; C2's 12.5 keeps its own digits although its format shows two
    // decimals; D1's rich runs join into 内联 while the rPh reading is dropped; D2's formula yields
    // its cached string.
    const QByteArray data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"D1\" "
        "t=\"inlineStr\">"
        "<is><r><t>内</t></r><r><t>联</t></r><rPh><t>ないれん</t></rPh></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>9787020002207</v></c><c r=\"B2\" s=\"1\"><v>45413</v></c>"
        "<c r=\"C2\" s=\"3\"><v>12.5</v></c><c r=\"D2\" "
        "t=\"str\"><f>A1&amp;B1</f><v>公式值</v></c></row>"
        // A formula with a cached number, a boolean, a custom date, and empty styled cells past the
        // data.
        "<row r=\"4\"><c r=\"A4\"><f>1+1</f><v>2</v></c><c r=\"B4\" t=\"b\"><v>1</v></c>"
        "<c r=\"C4\" s=\"2\"><v>1</v></c><c r=\"H4\" s=\"1\"/></row><row r=\"9\"><c r=\"A9\" "
        "s=\"1\"/></row>";
    // The first shared string keeps its blanks, and cell A1 refers to it by index 0.
    test::writeXlsx(file, data, {QStringLiteral(" 书名 "), QStringLiteral("出版日期")}, xfs,
                    numFmts);
    Sheet sheet;
    QString error;
    ASSERT_TRUE(readSpreadsheet(file, &sheet, &error)) << error.toStdString();
    // Four columns, up to D, the last column holding a value; H4 and A9 carry only a style and do
    // not widen the sheet.
    EXPECT_EQ(sheet.columnCount, 4);
    // Rows without a value (3, and 9 with its empty styled cell) are left out.
    ASSERT_EQ(sheet.rows.size(), 3);
    // rowNumbers keeps the sheet's own numbers, so row 4 stays 4 although row 3 is left out.
    EXPECT_EQ(sheet.rowNumbers, (QList<int>{1, 2, 4}));
    EXPECT_EQ(sheet.rows.at(0), (QStringList{QStringLiteral(" 书名 "), QStringLiteral("出版日期"),
                                             QString(), QStringLiteral("内联")}));
    EXPECT_EQ(sheet.rows.at(1),
              (QStringList{QStringLiteral("9787020002207"), QStringLiteral("2024-05-01"),
                           QStringLiteral("12.5"), QStringLiteral("公式值")}));
    // A4's formula gives its cached 2, B4's boolean 1 reads as TRUE, and C4's serial 1 under the
    // custom date format reads as 1900-01-01. The row ends at its last value, with three cells and
    // no padding to four.
    EXPECT_EQ(sheet.rows.at(2), (QStringList{QStringLiteral("2"), QStringLiteral("TRUE"),
                                             QStringLiteral("1900-01-01")}));
}

// Files that once made the reader allocate without bound: each is read sparse within its
// limits, or refused with the reason.
TEST(XlsxReader, FarCellsAndHostileArchivesStayWithinTheLimits) {
    // XFD is column 16384, the last one allowed; the rows between 1 and 60000 are not stored, only
    // the two listed.
    const QString dir = test::temporaryFolder();
    auto cell = [](const char* ref, const char* text) {
        return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    auto row = [](int n, const QByteArray& cells) {
        return "<row r=\"" + QByteArray::number(n) + "\">" + cells + "</row>";
    };
    Sheet sheet;
    QString error;

    const QString far = dir + QStringLiteral("/far.xlsx");
    test::writeXlsx(far, row(1, cell("A1", "书名")) + row(60000, cell("XFD60000", "远")));
    ASSERT_TRUE(readSpreadsheet(far, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.rowNumbers, (QList<int>{1, 60000}));
    EXPECT_EQ(sheet.columnCount, 16384);
    EXPECT_EQ(sheet.rows.at(1).last(), QStringLiteral("远"));

    const struct {
        const char* what;
        QByteArray sheetData;
        const char* message;
    } refused[] = {
        {"a row past the last one",
         row(1, cell("A1", "x")) + row(999999999, cell("A999999999", "y")),
         "Excel文件已损坏：第999999999行超出工作表"},
        {"a column past XFD", row(1, cell("XFE1", "x")),
         "Excel文件已损坏：第1行的单元格超出工作表"},
        {"deep nesting", QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300),
         "Excel文件已损坏：elements nested too deep (byte 897)"},
        // 700 rows reaching column XFD hold more cells than a sheet may.
        {"too many cells",
         [&] {
             // 700 rows, each as wide as XFD, count 700 × 16384 = 11,468,800 cells, which is more
             // than the 10,000,000 the message names.
             QByteArray rows;
             for (int r = 1; r <= 700; ++r)
                 rows += row(r, cell(("XFD" + QByteArray::number(r)).constData(), "x"));
             return rows;
         }(),
         "Excel文件太大：超过10000000个单元格"},
    };
    // Every case reuses one path; writeZip removes the earlier file before writing.
    for (const auto& c : refused) {
        const QString file = dir + QStringLiteral("/refused.xlsx");
        test::writeXlsx(file, c.sheetData);
        // sheet and error are reused from case to case, and only the result and the message are
        // checked.
        EXPECT_FALSE(readSpreadsheet(file, &sheet, &error)) << c.what;
        EXPECT_EQ(error.toStdString(), c.message) << c.what;
    }

    // A shared text: one that the workbook does not hold is damage, not an empty cell; one
    // long text used by many cells counts for each, as the import would expand it.
    const auto shared = [&](int at, const QByteArray& index) {
        return "<c r=\"A" + QByteArray::number(at) + "\" t=\"s\"><v>" + index + "</v></c>";
    };
    const QString sharing = dir + QStringLiteral("/shared.xlsx");
    // Index 2 lies past the two strings, -1 is negative and x is not a number; the message names
    // each one as written.
    for (const char* index : {"2", "-1", "x"}) {
        test::writeXlsx(sharing, row(1, shared(1, "0")) + row(2, shared(2, index)),
                        {QStringLiteral("书名"), QStringLiteral("甲")});
        EXPECT_FALSE(readSpreadsheet(sharing, &sheet, &error)) << index;
        EXPECT_EQ(error,
                  QStringLiteral("Excel文件已损坏：第2行的单元格引用了不存在的共享字符串“%1”")
                      .arg(QString::fromLatin1(index)));
    }
    // 4500 cells all refer to one 30000-character string, which is 135,000,000 characters once
    // expanded.
    QByteArray many;
    for (int r = 1; r <= 4500; ++r)
        many += row(r, shared(r, "0"));
    test::writeXlsx(sharing, many, {QString(30000, u'长')});
    EXPECT_FALSE(readSpreadsheet(sharing, &sheet, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Excel文件太大："))) << error.toStdString();

    // The archive claims a sheet of almost 2 GB: believed only as far as the limit.
    const QString declared = dir + QStringLiteral("/declared.xlsx");
    // Writes a valid archive first; afterwards only the declared size of the sheet entry is
    // changed.
    test::writeXlsx(declared, row(1, cell("A1", "x")));
    // 0x7FFFFFF0 is just under 2 GB, far over the 256 MB limit the message names.
    test::setZipEntrySize(declared, "xl/worksheets/sheet2.xml", 0x7FFFFFF0);
    EXPECT_FALSE(readSpreadsheet(declared, &sheet, &error));
    EXPECT_EQ(error, QStringLiteral("Excel文件太大：xl/worksheets/sheet2.xml解压后超过256MB"));
    // Claiming less than it holds is damage.
    test::setZipEntrySize(declared, "xl/worksheets/sheet2.xml", 10);
    EXPECT_FALSE(readSpreadsheet(declared, &sheet, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Excel文件已损坏："))) << error.toStdString();
}

TEST(XlsxReader, DateSystemsAndBrokenFiles) {
    // In the 1900 system, serial 45413 is 2024-05-01.
    EXPECT_EQ(excelSerialDate(45413, false), QStringLiteral("2024-05-01"));
    // Serials 59 and 61 give consecutive days, so serial 60 has no date of its own between them.
    EXPECT_EQ(excelSerialDate(59, false), QStringLiteral("1900-02-28"));
    EXPECT_EQ(excelSerialDate(61, false), QStringLiteral("1900-03-01"));
    // The 1904 system counts from a later start: 45413 - 43951 = 1462 days separate the two
    // serials for the same day.
    EXPECT_EQ(excelSerialDate(43951, true), QStringLiteral("2024-05-01"));

    const QString file = test::temporaryFolder() + QStringLiteral("/broken.xlsx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts like a zip archive but is not one, and reading it must fail with a message.
    f.write("PK not really a zip");
    f.close();
    Sheet sheet;
    QString error;
    EXPECT_FALSE(readSpreadsheet(file, &sheet, &error));
    EXPECT_FALSE(error.isEmpty());
    // A missing file fails as well; the error text is not checked here.
    EXPECT_FALSE(
        readSpreadsheet(test::temporaryFolder() + QStringLiteral("/missing.xls"), &sheet, &error));
}

TEST(XlsReader, ReadsTheFirstSheetsCellsAsText) {
    const QString file = test::temporaryFolder() + QStringLiteral("/cells.xls");
    // The long number is a double and the date a QDate, written with the date format; the null
    // QVariant in the last row produces no cell.
    test::writeXls(file, {{QStringLiteral("读者编号"), QStringLiteral(" 读者姓名 "),
                           QStringLiteral("办证日期")},
                          {9787020002207.0, QStringLiteral("张三"), QDate(2024, 5, 1)},
                          {12.5, QStringLiteral("O'Neil"), QVariant()}});
    Sheet sheet;
    QString error;
    ASSERT_TRUE(readSpreadsheet(file, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.columnCount, 3);
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows.at(0),
              (QStringList{QStringLiteral("读者编号"), QStringLiteral(" 读者姓名 "),
                           QStringLiteral("办证日期")}));
    // The double is printed in full, with no exponent and no fraction, and the date comes out in
    // the same text form as .xlsx dates.
    EXPECT_EQ(sheet.rows.at(1),
              (QStringList{QStringLiteral("9787020002207"), QStringLiteral("张三"),
                           QStringLiteral("2024-05-01")}));
    // Only two values: the missing third cell is not padded, and the apostrophe survives, as do
    // the blanks around ' 读者姓名 ' in the header.
    EXPECT_EQ(sheet.rows.at(2), (QStringList{QStringLiteral("12.5"), QStringLiteral("O'Neil")}));
}

TEST(Import, ColumnMatching) {
    // Matches come out in the order of the table's columns: in the blanks case, 读者姓名 comes before
    // Image although the sheet lists Image first.
    const QStringList table{QStringLiteral("ID"), QStringLiteral("读者编号"),
                            QStringLiteral("读者姓名"), QStringLiteral("Image")};
    struct Case {
        const char* what;
        QStringList sheet;
        QList<std::pair<QString, int>> expected;
    };
    // The second member of each pair is the header's index in the sheet; ID is excluded even when
    // the sheet names it.
    const QList<Case> cases{
        {"ID never receives a value",
         {QStringLiteral("id"), QStringLiteral("读者编号")},
         {{QStringLiteral("读者编号"), 1}}},
        {"case and blanks are ignored",
         {QStringLiteral(" image "), QStringLiteral(" 读者姓名")},
         {{QStringLiteral("读者姓名"), 1}, {QStringLiteral("Image"), 0}}},
        {"the leftmost duplicate wins",
         {QStringLiteral("读者编号"), QStringLiteral("x"), QStringLiteral("读者编号")},
         {{QStringLiteral("读者编号"), 0}}},
        {"nothing matches", {QStringLiteral("书名")}, {}},
    };
    for (const Case& c : cases) {
        QList<std::pair<QString, int>> got;
        // Only matched table columns appear in the result; a sheet header such as 书名 produces
        // nothing.
        for (const ColumnMatch& m : matchColumns(table, c.sheet))
            got.append({m.tableColumn, m.sheetColumn});
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

class ImportTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::createListTables(db());
    }
    int readers() { return db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(); }
};

TEST_P(ImportTest, StoresCellsUntrimmedInTheMatchedColumnsOnly) {
    Sheet sheet;
    sheet.columnCount = 4;
    // Row 0 is the header. ID's 99 is dropped because ID is never matched, and ' 123 ' is stored
    // with its blanks.
    sheet.rows = {{QStringLiteral("ID"), QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                   QStringLiteral("押金金额")},
                  {QStringLiteral("99"), QStringLiteral(" 123 "), QStringLiteral("张三"),
                   QStringLiteral("12.5")},
                  {QStringLiteral("98"), QStringLiteral("R2"), QString(), QString()}};
    const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("读者资料"));
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("导入数据成功！"));
    EXPECT_EQ(out.imported, 2);
    const auto rows = db().rows(QStringLiteral(
        "select [ID],[读者编号],[读者姓名],[押金金额],[借阅次数] from [读者资料] order by [ID]"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows.at(0).value(0).toInt(), 99); // the database numbers the key
    EXPECT_EQ(rows.at(0).value(1).toString(), QStringLiteral(" 123 "));
    EXPECT_DOUBLE_EQ(rows.at(0).value(3).toDouble(), 12.5);
    EXPECT_EQ(rows.at(0).value(4).toInt(), 0); // no column of that name: left to the default
    EXPECT_EQ(rows.at(1).value(2).toString(), QString());
    EXPECT_TRUE(rows.at(1).value(3).isNull()); // an empty cell leaves a number column empty
}

// A row whose values all sit in columns the table does not have stores nothing: it is
// skipped like a blank row and counted; a sheet matching no column at all is refused.
TEST_P(ImportTest, RowsWithValuesOnlyInUnmatchedColumnsAreSkippedAndCounted) {
    // 备考 is not a column of 读者资料, so values in that column alone do not make a row worth storing.
    Sheet sheet;
    sheet.columnCount = 3;
    sheet.rows = {{QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("备考")},
                  {QStringLiteral("R1"), QStringLiteral("张三"), QStringLiteral("甲")},
                  {QString(), QString(), QStringLiteral("只有备考")},
                  {QStringLiteral(" "), QString(), QStringLiteral("乙")},
                  {QStringLiteral("R2")}};
    const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("读者资料"));
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    // The two skipped rows are the one with only 备考 and the one with ' ' plus 乙, so a lone blank
    // counts as no value; the short last row, R2, is imported.
    EXPECT_EQ(out.imported, 2);
    EXPECT_EQ(out.skipped, 2);
    EXPECT_EQ(readers(), 2);
    // No reader was stored without a number, so the blank cell did not produce a row.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from [读者资料] where [读者编号] is null"))
            .toInt(),
        0);
    // The summary text reports the count of skipped rows.
    EXPECT_TRUE(importSummary(out).contains(QStringLiteral("跳过2行")));

    Sheet unmatched;
    unmatched.columnCount = 1;
    unmatched.rows = {{QStringLiteral("备考")}, {QStringLiteral("丙")}};
    // A header that matches no column refuses the whole sheet, and nothing is stored.
    const ImportOutcome refused = importSheet(db(), unmatched, QStringLiteral("读者资料"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.detail, kImportNoColumnMatched);
    EXPECT_EQ(readers(), 2);
}

TEST_P(ImportTest, AFailingRowStoresNothingAndIsNamed) {
    // R3 already exists, and the sheet's R3 is the row expected to fail.
    test::addReader(db(), QStringLiteral("R3"), QStringLiteral("已有"));
    Sheet sheet;
    sheet.columnCount = 1;
    sheet.rows = {{QStringLiteral("读者编号")},
                  {QStringLiteral("R1")},
                  {QStringLiteral("R2")},
                  {QStringLiteral("R3")},
                  {QStringLiteral("R4")}};
    const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("读者资料"));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("数据导入错误！")));
    // Without rowNumbers the failing row is reported as its position plus one: R3 is rows[3],
    // reported as 4.
    EXPECT_EQ(out.failingRow, 4);
    EXPECT_FALSE(out.detail.isEmpty());
    // R1 and R2, imported before the failure, are not kept; only the R3 added beforehand remains.
    EXPECT_EQ(readers(), 1);
    // The connection is usable afterwards.
    test::addReader(db(), QStringLiteral("R9"), QStringLiteral("后来"));
    EXPECT_EQ(readers(), 2);
}

// Each value must be one of its column's type, on SQLite as on PostgreSQL; the first bad one
// is named by row and column, and nothing is stored.
TEST_P(ImportTest, ValuesAreCheckedAgainstTheirColumnsType) {
    // Column 0, 书籍名称, is never varied; each case breaks one of the other three columns in a copy
    // of the good row.
    const QStringList titles{QStringLiteral("书籍名称"), QStringLiteral("书籍价格"),
                             QStringLiteral("藏书总量"), QStringLiteral("入库时间")};
    const QStringList good{QStringLiteral("红楼梦"), QStringLiteral("12.50"), QStringLiteral("3"),
                           QStringLiteral("2024/5/1")};
    auto books = [&] {
        return db().scalar(QStringLiteral("select count(*) from [书籍资料]")).toInt();
    };
    const struct {
        int column;
        const char* value;
        const char* detail;
    } cases[] = {
        {1, "abc", "书籍价格列的值“abc”不是金额"},
        {1, "1e3", "书籍价格列的值“1e3”不是金额"},
        {1, "1.005", "书籍价格列的值“1.005”不是金额"}, // the column holds two decimals
        {2, "很多", "藏书总量列的值“很多”不是整数"},
        {2, "2.5", "藏书总量列的值“2.5”不是整数"},
        {2, "99999999999", "藏书总量列的值“99999999999”不是整数"},
        {3, "not a date", "入库时间列的值“not a date”不是日期"},
        {3, "2024-02-30", "入库时间列的值“2024-02-30”不是日期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Sheet sheet;
        sheet.columnCount = 4;
        QStringList bad = good;
        bad[c.column] = QString::fromUtf8(c.value);
        sheet.rows = {titles, good, bad};
        // Sheet row numbers 1, 2 and 7 make the bad row report 7 rather than its position 3.
        sheet.rowNumbers = {1, 2, 7};
        const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("书籍资料"));
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.failingRow, 7);
        EXPECT_EQ(out.failingColumn, titles.at(c.column));
        EXPECT_EQ(out.detail, QString::fromUtf8(c.detail));
        // The good row before the bad one is not kept either.
        EXPECT_EQ(books(), 0);
    }

    // The good row alone imports, and its values read back typed: '12.50' as 12.5, '3' as 3, and
    // '2024/5/1' as 2024-05-01.
    Sheet sheet;
    sheet.columnCount = 4;
    sheet.rows = {titles, good};
    const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("书籍资料"));
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    const auto row =
        db().rows(QStringLiteral("select [书籍价格],[藏书总量],[入库时间] from [书籍资料]"))
            .value(0);
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 12.5);
    EXPECT_EQ(row.value(1).toInt(), 3);
    EXPECT_EQ(cellText(row.value(2)), QStringLiteral("2024-05-01"));
}

TEST_P(ImportTest, ACancelledImportStoresNothing) {
    // The operator stops the import after the second row.
    struct StopAfterTwo : SilentProgress {
        // Records the last progress value; cancellation is reported once that value reaches 3.
        int value = 0;
        void setValue(int v) override { value = v; }
        bool isCancelled() const override { return value >= 3; }
    } stop;
    Sheet sheet;
    sheet.columnCount = 1;
    sheet.rows = {{QStringLiteral("读者编号")},
                  {QStringLiteral("R1")},
                  {QStringLiteral("R2")},
                  {QStringLiteral("R3")}};
    const ImportOutcome out = importSheet(db(), sheet, QStringLiteral("读者资料"), &stop);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, kImportCancelledMessage);
    // A cancellation names no failing row.
    EXPECT_EQ(out.failingRow, 0);
    EXPECT_EQ(readers(), 0);
    // The connection accepts writes again after the abandoned import.
    test::addReader(db(), QStringLiteral("R9"), QStringLiteral("后来"));
    EXPECT_EQ(readers(), 1);
}

TEST_P(ImportTest, RefusalsAndTheTitleOnlySheet) {
    Sheet titles;
    titles.columnCount = 1;
    titles.rows = {{QStringLiteral("读者编号")}};
    // A sheet with only a header row is a success that stores nothing.
    ImportOutcome out = importSheet(db(), titles, QStringLiteral("读者资料"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("导入数据成功！"));
    EXPECT_EQ(readers(), 0);

    // An empty Sheet asks for a file, and focus names the input the message concerns.
    out = importSheet(db(), Sheet(), QStringLiteral("读者资料"));
    EXPECT_EQ(out.message, QStringLiteral("请先打开Excel文件！"));
    EXPECT_EQ(out.focus, QStringLiteral("file"));
    // An empty table name and 查询条件 are both refused as targets, with the same message.
    for (const QString& table : {QString(), QStringLiteral("查询条件")}) {
        out = importSheet(db(), titles, table);
        EXPECT_EQ(out.message, QStringLiteral("请选择要导入的数据表！"));
        EXPECT_EQ(out.focus, QStringLiteral("table"));
    }
}

TEST_P(ImportTest, AnExportedFileImportsBack) {
    // After the round trip, '0001' must come back with its leading zeros, and the deposits 3 and
    // 4.5 must sum to 7.5.
    test::addReader(db(), QStringLiteral("0001"), QStringLiteral("甲"), 3);
    test::addReader(db(), QStringLiteral("0002"), QStringLiteral("乙"), 4.5);
    const QString file = test::temporaryFolder() + QStringLiteral("/roundtrip.xlsx");
    ASSERT_TRUE(
        exportQuery(db(), QStringLiteral("select [读者编号],[读者姓名],[押金金额] from [读者资料]"),
                    ExportFormat::Xlsx, file)
            .ok);
    // Empties the table so that only imported rows are counted.
    db().execute(QStringLiteral("delete from [读者资料]"));
    const ImportOutcome out = importSpreadsheet(db(), file, QStringLiteral("读者资料"));
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select [读者编号] from [读者资料] where [读者姓名]=?"),
                          {QStringLiteral("甲")})
                  .toString(),
              QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select sum([押金金额]) from [读者资料]")).toDouble(), 7.5);
}

CANGSHU_ENGINES(ImportTest);

// The fuzz target's seeds under tests/data/spreadsheets: one workbook of each kind, made by the
// helpers above (CANGSHU_WRITE_SPREADSHEET_SEEDS=1 writes them afresh), read as they should be.
TEST(SpreadsheetSeeds, ReadAsWritten) {
    const QString dir =
        qEnvironmentVariable("CANGSHU_SOURCE_DIR") + QStringLiteral("/tests/data/spreadsheets/");
    const QList<QStringList> expected{
        {QStringLiteral("书籍名称"), QStringLiteral("书籍价格"), QStringLiteral("入库时间")},
        {QStringLiteral("红楼梦"), QStringLiteral("12.5"), QStringLiteral("2024-05-01")}};
    // The seeds are rewritten only when the variable is 1, and then with the same contents as
    // expected below.
    if (qEnvironmentVariableIntValue("CANGSHU_WRITE_SPREADSHEET_SEEDS") == 1) {
        // Shared strings 0 to 2 fill A1, B1 and A2; C1 is inline; and C2's 45413, under style 1
        // with format 14, reads back as 2024-05-01.
        test::writeXlsx(
            dir + QStringLiteral("books.xlsx"),
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v>"
            "</c><c r=\"C1\" t=\"inlineStr\"><is><t>入库时间</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>12.5</v></c>"
            "<c r=\"C2\" s=\"1\"><v>45413</v></c></row>",
            {QStringLiteral("书籍名称"), QStringLiteral("书籍价格"), QStringLiteral("红楼梦")},
            "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
        test::writeXls(dir + QStringLiteral("books.xls"),
                       {{expected[0][0], expected[0][1], expected[0][2]},
                        {expected[1][0], 12.5, QDate(2024, 5, 1)}});
    }
    // Both formats must yield the same text rows.
    for (const char* name : {"books.xlsx", "books.xls"}) {
        SCOPED_TRACE(name);
        Sheet sheet;
        QString error;
        ASSERT_TRUE(readSpreadsheet(dir + QString::fromUtf8(name), &sheet, &error))
            << error.toStdString();
        EXPECT_EQ(sheet.rows, expected);
    }
    // What the fuzzer found: a damaged .xls on which the .xls library writes outside its
    // buffers; read in a child process, it is only a file that cannot be read.
    Sheet sheet;
    QString error;
    EXPECT_FALSE(readSpreadsheet(dir + QStringLiteral("damaged.xls"), &sheet, &error));
    // The refusal must carry the message for a file that is not a valid Excel file.
    EXPECT_TRUE(error.startsWith(QStringLiteral("不是有效的Excel文件"))) << error.toStdString();
}
