/*
 * Tests MARC import into the books, pre-catalogue and periodicals tables. Records come from
 * MarcWriter or from sample files under the source tree, and go through the same chain each time:
 * loadMarcMappings, a MarcRecordFile, previewMarcRecords, then importMarcPreview. The fixture's
 * import helper runs that chain in order. Each test starts from a new schema with seeded data and
 * mappings and a fixed today, so entry dates can be checked. The tests read columns back in ID
 * order to check book numbers, 种次号, call numbers, the number counter, per-record failures,
 * refusals and derived tables.
 */
#include "MarcTestSupport.h"

#include "core/CatalogueSearch.h"
#include "core/CatalogueTotals.h"
#include "core/ClassTotals.h"
#include "core/DerivedTables.h"
#include "core/ItemKind.h"
#include "core/Numbering.h"
#include "core/RankingLines.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "marc/MarcFile.h"
#include "marc/MarcImport.h"
#include "marc/MarcMappings.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Turns a UTF-8 literal into a QString. The tests rely on it for their Chinese table, column and
// field names.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds a mapping whose third value joins tag and code, for example "200a", with a width of 80.
// An empty column is the default.
MarcMapping mapping(const char* tag, const char* code, const char* column = "") {
    return {S(tag), S(code), S(tag) + S(code), 80, S(column)};
}

// Builds a book record with ISBN and price (010), title and author (200), publisher (210), pages
// (215) and class (690). Every entry in numbers becomes a 905$b in a single field.
QByteArray book(const char* title, const char* cls, QList<const char*> numbers = {},
                const char* pages = "100页") {
    MarcWriter w;
    w.controlField(S("001"), S(title))
        .dataField(S("010"), S("  "), {{u'a', S("978-7-111-00000-0")}, {u'd', S("CNY12.50")}})
        .dataField(S("200"), S("1 "), {{u'a', S(title)}, {u'f', S("某某著")}})
        .dataField(S("210"), S("  "), {{u'c', S("某出版社")}})
        .dataField(S("215"), S("  "), {{u'a', S(pages)}})
        .dataField(S("690"), S("  "), {{u'a', S(cls)}});
    MarcWriter::Subfields holdings;
    for (const char* n : numbers)
        holdings.append({u'b', S(n)});
    // With no numbers the 905 field is left out entirely, so the record carries no copy numbers.
    if (!holdings.isEmpty())
        w.dataField(S("905"), S("  "), holdings);
    return w.toIso2709();
}

// Reads a sample from CANGSHU_SOURCE_DIR/data/marc and ignores the error. A missing file gives an
// empty list, which the callers' size assertions catch.
QList<QByteArray> sampleFile(const char* name) {
    QString error;
    return readMarcFile(qEnvironmentVariable("CANGSHU_SOURCE_DIR") + S("/data/marc/") + S(name),
                        &error);
}

class MarcImportTest : public EngineTest {
protected:
    // The base SetUp opens the engine's database first. Schema, seed data and mappings must follow
    // in that order, because mappings are rows in the seeded tables.
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        seedNewDatabase(db());
        seedMarcMappings(db());
        db().clock().setToday(QDate(2024, 3, 15));
    }

    // A mapping load error is reported as a test failure, but the import still runs with whatever
    // mappings were loaded.
    MarcImportOutcome import(const QList<QByteArray>& records, MarcImportOptions options) {
        const MarcMappingLoad load = loadMarcMappings(db(), options.target);
        EXPECT_TRUE(load.error.isEmpty()) << load.error.toStdString();
        const MarcRecordFile file(records);
        return importMarcPreview(db(), file, previewMarcRecords(file, load.mappings), load.mappings,
                                 options);
    }

    // Rows are read in ID order, which is the order the import inserted them.
    QStringList column(const QString& table, const QString& name) {
        QStringList values;
        for (const auto& r :
             db().rows(QStringLiteral("select [%1] from [%2] order by [ID]").arg(name, table)))
            values << r.value(0).toString();
        return values;
    }
};

} // namespace

TEST(MarcPreviewTest, CollectsValuesInRecordOrderAndSkipsUnreadableRecords) {
    MarcWriter w;
    w.controlField(S("001"), S("id-7"))
        .dataField(S("200"), S("1 "), {{u'a', S("同名")}, {u'a', S("同名")}, {u'e', S("甲")}})
        .dataField(S("200"), S("1 "), {{u'e', S("乙;丙")}, {u'e', S("甲")}})
        .dataField(S("010"), S("  "), {{u'a', S("7-111")}});
    // A code of "@" takes a whole field. For 001 that is its text "id-7"; for data field 010 the
    // expected value is its two blank indicators. 330 is absent and gives a null string.
    const QList<MarcMapping> mappings{mapping("200", "a"), mapping("200", "e"), mapping("001", "@"),
                                      mapping("010", "@"), mapping("330", "a")};
    // The middle entry "01234" is no ISO 2709 record, so the preview lists only entries 0 and 2.
    const MarcRecordFile file{w.toIso2709(), QByteArray("01234"), w.toIso2709()};
    const MarcPreview preview = previewMarcRecords(file, mappings);
    ASSERT_EQ(preview.rows, (QList<int>{0, 2}));
    // A repeat of the collected text is dropped; a ";" inside a value stays in it.
    EXPECT_EQ(marcPreviewValues(file.record(preview.rows[0]), mappings),
              (QStringList{S("同名"), S("甲,乙;丙,甲"), S("id-7"), S("  "), QString()}));
    // The skipped entry keeps its position in the file, 1, and a reason. The readable records
    // around it are unaffected.
    ASSERT_EQ(preview.skipped.size(), 1);
    EXPECT_EQ(preview.skipped[0].record, 1);
    EXPECT_FALSE(preview.skipped[0].reason.isEmpty());
}

TEST(MarcPreviewTest, PriceDigits) {
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {{"CNY25.00", "25.00"},
                 {"12.5;2册", "12.5"},
                 {"CNY10.00,CNY20.00", "10.00"},
                 {"价格不详", ""},
                 {"", ""},
                 {"￥1,234.00", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(marcPriceDigits(S(c.text)), S(c.digits)) << c.text;
}

TEST_P(MarcImportTest, BooksWithAutomaticNumbersAndCallNumbers) {
    const auto records = sampleFile("cnmarc-books.iso");
    ASSERT_EQ(records.size(), 3);
    // The number nextNumber gives before the import must be the one the first imported book is
    // stored under.
    const QString first = Numbering(db()).nextNumber(NumberKind::Book);
    const qint64 counter = Numbering(db()).shape(NumberKind::Book).counter;
    const MarcImportOutcome outcome = import(records, {});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, S("导入数据成功！"));
    EXPECT_EQ(outcome.recordsImported, 3);
    EXPECT_EQ(outcome.rowsWritten, 3);
    EXPECT_EQ(column(S("书籍资料"), S("书籍编号")).first(), first);
    QStringList numbers = column(S("书籍资料"), S("书籍编号"));
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 3);

    // 索书号 is the class, a slash and the 种次号, here "I242.47/1" for the first title of its class.
    // Each row starts with one copy, on the shelf.
    const auto row = db().row(S("select * from [书籍资料] where [书籍名称]=?"), {S("红楼梦")});
    ASSERT_TRUE(row);
    const struct {
        const char* column;
        QVariant value;
    } expected[] = {
        {"标准ISBN", S("978-7-02-000220-7")},
        {"作者信息", S("曹雪芹著")},
        {"当前本数", S("上册")},
        {"出版社名", S("人民文学出版社")},
        {"出版地点", S("北京")},
        {"出版日期", S("1996")},
        {"书籍页码", S("1606页")},
        {"中图分类", S("I242.47")},
        {"种次号", S("1")},
        {"索书号", S("I242.47/1")},
        {"在馆状态", S("在馆")},
        {"藏书总量", 1},
        {"馆内剩余", 1},
        {"拼音", S("HLM")},
        {"所属语种", S("chi")},
    };
    for (const auto& e : expected)
        EXPECT_EQ(row->value(S(e.column)).toString(), e.value.toString()) << e.column;
    // The price is stored as a number taken from the record's price text.
    EXPECT_DOUBLE_EQ(row->value(S("书籍价格")).toDouble(), 59.70);
    EXPECT_EQ(row->value(S("入库时间")).toDate(), QDate(2024, 3, 15));
    // The counter moved once per record.
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Book).counter, counter + 3);
}

TEST_P(MarcImportTest, CopiesFromTheNumberListShareTheirRecordsCallNumber) {
    MarcImportOptions options;
    // With automatic numbers off, the rows take their numbers from 905$b, one row per number, and
    // the counter must not move.
    options.autoNumber = false;
    const qint64 counter = Numbering(db()).shape(NumberKind::Book).counter;
    // One title of the class is on the shelves already.
    db().execute(S("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类]) values (?,?,?)"),
                 {S("A1"), S("旧书"), S("TP3")});
    const auto outcome = import(
        {book("甲书", "TP3", {"B001", "B002", "B003"}), book("甲书", "TP3", {"B004"})}, options);
    // Four rows are written, three copies for the first record and one for the second.
    EXPECT_EQ(outcome.rowsWritten, 4);
    // Created from the last number to the first.
    EXPECT_EQ(column(S("书籍资料"), S("书籍编号")),
              (QStringList{S("A1"), S("B003"), S("B002"), S("B001"), S("B004")}));
    // The second record of the same title and class is counted from the rows stored before.
    EXPECT_EQ(column(S("书籍资料"), S("索书号")),
              (QStringList{QString(), S("TP3/2"), S("TP3/2"), S("TP3/2"), S("TP3/3")}));
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Book).counter, counter);
}

// A title already stored with an empty kind column is the same title as an imported record
// that lacks that subfield: it counts once, so the import's first 种次号 is only the second;
// each further record takes the next, as numbers are taken.
TEST_P(MarcImportTest, TitlesMatchStoredRowsIncludingMissingValues) {
    db().execute(
        S("insert into [书籍资料] ([书籍编号],[书籍名称],[作者信息],[出版社名],[中图分类]) "
          "values (?,?,?,?,?)"),
        {S("A1"), S("乙书"), S("某某著"), S("某出版社"), S("K2")});
    auto record = [] {
        MarcWriter w;
        w.dataField(S("200"), S("1 "), {{u'a', S("乙书")}, {u'f', S("某某著")}})
            .dataField(S("210"), S("  "), {{u'c', S("某出版社")}})
            .dataField(S("690"), S("  "), {{u'a', S("K2")}});
        return w.toIso2709(); // no 010: no ISBN
    };
    import({record(), record(), book("丙书", "K2")}, {});
    // The stored 乙书 counts as the class's one title, so the first import record gets K2/2, its
    // repeat K2/3 and 丙书 K2/4. A1's own 索书号 stays empty.
    EXPECT_EQ(column(S("书籍资料"), S("索书号")),
              (QStringList{QString(), S("K2/2"), S("K2/3"), S("K2/4")}));
}

// Without the automatic 种次号 the call number is the class and the record's own 种次号,
// even when the record has none.
TEST_P(MarcImportTest, CallNumberFromTheMappedValuesWhenNotComputed) {
    MarcImportOptions options;
    // With the automatic 种次号 off, 905$e is the 种次号. An empty one gives the call number "TP3/" and
    // a null 种次号 column.
    options.autoCallNumber = false;
    auto record = [](const char* title, const char* sequence) {
        MarcWriter w;
        w.dataField(S("200"), S("1 "), {{u'a', S(title)}})
            .dataField(S("690"), S("  "), {{u'a', S("TP3")}});
        if (*sequence)
            w.dataField(S("905"), S("  "), {{u'e', S(sequence)}});
        return w.toIso2709();
    };
    import({record("甲", "7"), record("乙", "")}, options);
    EXPECT_EQ(column(S("书籍资料"), S("索书号")), (QStringList{S("TP3/7"), S("TP3/")}));
    EXPECT_EQ(column(S("书籍资料"), S("种次号")), (QStringList{S("7"), QString()}));
}

TEST_P(MarcImportTest, ARecordThatCannotBeStoredIsSkippedAndReported) {
    // Adds a mapping from 215$a into the 借出次数 column. The pages "3" and "5" can be stored there,
    // but "xx页" makes record 1 fail, with a reason that names the column.
    db().execute(
        S("insert into [marc] ([序号],[marc字段],[标识],[列宽],[图书字段],[导入数据库字段]) "
          "values (99,'215','a',60,'借出','借出次数')"));
    const qint64 counter = Numbering(db()).shape(NumberKind::Book).counter;
    const auto outcome = import(
        {book("一", "A1", {}, "3"), book("二", "A1", {}, "xx页"), book("三", "A1", {}, "5")}, {});
    EXPECT_EQ(outcome.recordsImported, 2);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].record, 1);
    EXPECT_TRUE(outcome.failures[0].reason.contains(S("借出次数")));
    // The message gives both counts, here two records imported and one failed.
    EXPECT_EQ(outcome.message, S("导入数据完成：成功导入2条记录，1条记录导入失败！"));
    EXPECT_EQ(column(S("书籍资料"), S("书籍名称")), (QStringList{S("一"), S("三")}));
    EXPECT_EQ(column(S("书籍资料"), S("借出次数")), (QStringList{S("3"), S("5")}));
    // Every record used up a number.
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Book).counter, counter + 3);
}

TEST_P(MarcImportTest, AFailingStatementTakesBackTheWholeRecordOnly) {
    // A unique number index makes the database itself refuse a repeated number.
    db().execute(S("create unique index [t_unique_number] on [书籍资料] ([书籍编号])"));
    MarcImportOptions options;
    options.autoNumber = false;
    // 二 repeats 一's B1. Its rows are written from the last number to the first, so B9 goes in,
    // then B1 is refused and B9 is rolled back with it. 一 leaves B2 before B1.
    const auto outcome = import(
        {book("一", "A1", {"B1", "B2"}), book("二", "A1", {"B1", "B9"}), book("三", "A1", {"B5"})},
        options);
    EXPECT_EQ(outcome.recordsImported, 2);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].record, 1);
    EXPECT_EQ(outcome.failures[0].number, S("B1"));
    // B9 was written before B1 failed and went back with it.
    EXPECT_EQ(column(S("书籍资料"), S("书籍编号")), (QStringList{S("B2"), S("B1"), S("B5")}));
}

// Records are written in batches of several hundred: numbers, 种次号 and the counter come
// out as if written one by one, across batch ends and when a batch is refused and written
// again record by record.
TEST_P(MarcImportTest, BatchesGiveTheNumbersOfOneByOne) {
    const qint64 counter = Numbering(db()).shape(NumberKind::Book).counter;
    QList<QByteArray> records;
    // 1203 records span several batches. Titles repeat every 700 records, and classes alternate,
    // TP2 for even and TP1 for odd positions.
    for (int i = 0; i < 1203; ++i)
        records << book(QStringLiteral("书%1").arg(i % 700).toUtf8().constData(),
                        i % 2 ? "TP1" : "TP2");
    const auto outcome = import(records, {});
    EXPECT_EQ(outcome.recordsImported, 1203);
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Book).counter, counter + 1203);
    QStringList numbers = column(S("书籍资料"), S("书籍编号"));
    EXPECT_EQ(numbers.size(), 1203);
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 1203);
    // Each record takes its class's next 种次号, from the first new one on.
    QHash<int, int> taken;
    QStringList expected;
    for (int i = 0; i < 1203; ++i)
        expected << QString::number(++taken[i % 2]);
    EXPECT_EQ(column(S("书籍资料"), S("种次号")), expected);

    // A refused row in a batch: the batch is written again record by record.
    db().execute(S("delete from [书籍资料]"));
    db().execute(S("create unique index [t_unique_number] on [书籍资料] ([书籍编号])"));
    MarcImportOptions options;
    options.autoNumber = false;
    // 乙 repeats 甲's number C1 and is refused by the unique index, which puts its batch back to
    // record-by-record writing. The other three are stored.
    const auto again = import({book("甲", "K1", {"C1"}), book("乙", "K1", {"C1"}),
                               book("丙", "K1", {"C3"}), book("甲", "K1", {"C4"})},
                              options);
    EXPECT_EQ(again.recordsImported, 3);
    ASSERT_EQ(again.failures.size(), 1);
    EXPECT_EQ(again.failures[0].record, 1);
    // 乙 was not stored: its 种次号 is used up with it, as its number would be.
    EXPECT_EQ(column(S("书籍资料"), S("索书号")), (QStringList{S("K1/1"), S("K1/3"), S("K1/4")}));
}

TEST_P(MarcImportTest, RefusalsBeforeAnythingIsWritten) {
    const auto load = loadMarcMappings(db(), MarcImportTarget::Books);
    // An empty preview is refused before anything is written.
    auto empty = importMarcPreview(db(), {}, {}, load.mappings, {});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, S("请先预览Marc数据！"));

    // Without a mapping into 书籍编号 and with automatic numbering off, the import is refused with a
    // message asking for automatic numbering. The same holds for 期刊编号 in marcqk. Neither table
    // gains a row.
    db().execute(S("delete from [marc] where [导入数据库字段]='书籍编号'"));
    MarcImportOptions options;
    options.autoNumber = false;
    const auto noNumber = import({book("一", "A1", {"B1"})}, options);
    EXPECT_FALSE(noNumber.ok);
    EXPECT_EQ(noNumber.message, S("系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"));
    options.target = MarcImportTarget::Periodicals;
    db().execute(S("delete from [marcqk] where [导入数据库字段]='期刊编号'"));
    EXPECT_EQ(import({book("一", "A1", {"B1"})}, options).message,
              S("系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"));
    EXPECT_EQ(db().scalar(S("select count(*) from [书籍资料]")).toInt(), 0);
    EXPECT_EQ(db().scalar(S("select count(*) from [期刊资料]")).toInt(), 0);
}

TEST_P(MarcImportTest, MappingsNamingMissingColumnsAreRefusedWhenLoaded) {
    // 导入标识 is cleared first. The new mapping, with 序号 0, names a column the table lacks. The load
    // reports that column, yet still returns the mapping and places it first.
    db().execute(S("update [marc] set [导入标识]=NULL"));
    db().execute(
        S("insert into [marc] ([序号],[marc字段],[标识],[列宽],[图书字段],[导入数据库字段]) "
          "values (0,'200','b',60,'资料','资料类型')"));
    const auto load = loadMarcMappings(db(), MarcImportTarget::Books);
    EXPECT_TRUE(load.error.contains(S("资料类型"))) << load.error.toStdString();
    EXPECT_EQ(load.mappings.first().column, S("资料类型"));
    // Positions are written back in 序号 order.
    EXPECT_EQ(db().scalar(S("select [导入标识] from [marc] where [序号]=0")).toInt(), 0);
    EXPECT_EQ(db().scalar(S("select [导入标识] from [marc] where [序号]=1")).toInt(), 1);
}

TEST_P(MarcImportTest, PreCatalogueGetsNoNumberNoStockValuesAndNoCallNumber) {
    MarcImportOptions options;
    // The pre-catalogue target writes to 书籍预编. It must leave number, entry date, call number and
    // every stock column null, keep the class and price, and touch neither 书籍资料 nor the book
    // counter.
    options.target = MarcImportTarget::PreCatalogue;
    const qint64 counter = Numbering(db()).shape(NumberKind::Book).counter;
    const auto outcome = import(sampleFile("cnmarc-books.iso"), options);
    EXPECT_EQ(outcome.rowsWritten, 3);
    const auto row = db().row(S("select * from [书籍预编] where [书籍名称]=?"), {S("算法导论")});
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->value(S("书籍编号")).isNull());
    EXPECT_TRUE(row->value(S("入库时间")).isNull());
    EXPECT_TRUE(row->value(S("索书号")).isNull());
    for (const QString& shelf : {S("在馆状态"), S("藏书总量"), S("馆内剩余"), S("借出次数")})
        EXPECT_TRUE(row->value(shelf).isNull()) << shelf.toStdString();
    EXPECT_EQ(row->value(S("中图分类")).toString(), S("TP301.6"));
    EXPECT_DOUBLE_EQ(row->value(S("书籍价格")).toDouble(), 139.0);
    EXPECT_EQ(db().scalar(S("select count(*) from [书籍资料]")).toInt(), 0);
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Book).counter, counter);
}

TEST_P(MarcImportTest, Periodicals) {
    const qint64 counter = Numbering(db()).shape(NumberKind::Periodical).counter;
    MarcImportOptions options;
    options.target = MarcImportTarget::Periodicals;
    // With price import off, 期刊价格 is stored as 0. The periodical counter must still advance by 2
    // for this sample.
    options.importPrice = false;
    const auto outcome = import(sampleFile("cnmarc-periodicals.iso"), options);
    EXPECT_EQ(outcome.message, S("导入数据成功！"));
    const auto row = db().row(S("select * from [期刊资料] where [标准ISSN]=?"), {S("1000-0135")});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(S("期刊名称")).toString(), S("图书情报工作"));
    EXPECT_EQ(row->value(S("期刊刊次")).toString(), S("2024年第5期"));
    EXPECT_EQ(row->value(S("期刊刊期")).toString(), S("半月刊"));
    EXPECT_EQ(row->value(S("主编信息")).toString(), S("图书情报工作杂志社编"));
    EXPECT_EQ(row->value(S("馆藏总量")).toInt(), 1);
    EXPECT_EQ(row->value(S("馆内剩余")).toInt(), 1);
    EXPECT_DOUBLE_EQ(row->value(S("期刊价格")).toDouble(), 0); // price import switched off
    EXPECT_FALSE(row->value(S("期刊编号")).toString().isEmpty());
    EXPECT_EQ(Numbering(db()).shape(NumberKind::Periodical).counter, counter + 2);
}

// Registers MarcImportTest's parameterised tests through CANGSHU_ENGINES, including the one
// defined after this line.
CANGSHU_ENGINES(MarcImportTest);

// The catalogue's index, counters and ranking queue follow the imported rows however the import
// writes them, and keep following the rows written after it; a cancelled import leaves them as
// they were.
TEST_P(MarcImportTest, DerivedTablesFollowTheImportAndTheRowsAfterIt) {
    const ItemKind& books = ItemKind::books();
    // found counts the search keys catalogueSearchKeys gives for a term, rows reads the
    // catalogue's row total, and classRows checks the per-class totals against a live group-by
    // count and returns TP1's count.
    const auto found = [&](const char* term) {
        const SqlWithParams keys = catalogueSearchKeys(db(), books, S(term));
        return db().scalar(S("select count(*) from (%1) [k]").arg(keys.sql), keys.params).toInt();
    };
    const auto rows = [&] { return catalogueTotals(db(), books).value().rows; };
    // The counters per class number hold the rows each class number has.
    const auto classRows = [&] {
        QMap<QString, qint64> kept, counted;
        const QList<ClassNumberTotals> numbers = classTotals(db(), books).value();
        for (const ClassNumberTotals& c : numbers)
            if (c.totals.rows != 0)
                kept[c.classNumber.toString()] = c.totals.rows;
        for (const QSqlRecord& r :
             db().rows(S("select [中图分类], count(*) from [书籍资料] group by [中图分类]")))
            counted[r.value(0).toString()] = r.value(1).toLongLong();
        EXPECT_EQ(kept, counted);
        return kept.value(S("TP1"));
    };
    // Inserts a row in its own committed transaction, outside any import, with the title as both
    // number and name and no class.
    const auto addByHand = [&](const char* title) {
        Transaction tx(db());
        db().execute(S("insert into [书籍资料] ([书籍编号],[书籍名称],[藏书总量],[馆内剩余],"
                       "[在馆状态],[书籍价格]) values (?,?,1,1,'在馆',0)"),
                     {S(title), S(title)});
        tx.commit();
    };
    // An import into a table smaller than itself builds the table's indexes afresh after the
    // rows: the same ones, whether it ends or is cancelled.
    const auto indexes = [&] {
        // Each index is its name joined to its definition, from pg_indexes or sqlite_master,
        // sorted so that the two lists compare regardless of order.
        QStringList out;
        const QString sql =
            db().isPostgres()
                ? S("select indexname || indexdef from pg_indexes where tablename = ?")
                : S("select name || sql from sqlite_master where type = 'index' and tbl_name = ?");
        for (const QSqlRecord& r : db().rows(sql, {books.itemTable}))
            out << r.value(0).toString();
        out.sort();
        return out;
    };
    const QStringList indexesBefore = indexes();
    ASSERT_GE(indexesBefore.size(), 9);
    addByHand("旧书甲");

    // Cancelled at the second record: nothing of it stays, and what is written later is still
    // followed.
    struct CancelAtSecond : SilentProgress {
        int value = 0;
        void setValue(int v) override { value = v; }
        bool isCancelled() const override { return value >= 2; }
    } cancelled;
    const MarcMappingLoad load = loadMarcMappings(db(), MarcImportTarget::Books);
    const MarcRecordFile file(
        {book("琉璃瓦", "TP1"), book("琉璃灯", "TP1"), book("琉璃盏", "TP2")});
    EXPECT_FALSE(importMarcPreview(db(), file, previewMarcRecords(file, load.mappings),
                                   load.mappings, {}, &cancelled)
                     .ok);
    EXPECT_EQ(indexes(), indexesBefore);
    EXPECT_EQ(found("琉璃"), 0);
    addByHand("旧书乙");
    EXPECT_EQ(found("旧书"), 2);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(classRows(), 0);

    const MarcImportOutcome outcome = import(
        {book("琉璃瓦", "TP1"), book("琉璃灯", "TP1", {"B1", "B2"}), book("琉璃盏", "TP2")}, {});
    // The counts expect one row per record here: 2 rows added by hand plus 3 imported gives 5, and
    // TP1 holds 琉璃瓦 and 琉璃灯.
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(found("琉璃"), 3);
    EXPECT_EQ(found("琉璃灯"), 1);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(classRows(), 2);
    EXPECT_EQ(indexes(), indexesBefore);
    // The text index the import left is the one made afresh from the rows.
    const auto textIndex = [&] {
        // Dumps every row of the search table, with rowid on SQLite, plus the _词对 table on
        // PostgreSQL. The dump is sorted, so it can be compared with the result of
        // rebuildDerivedTables.
        QStringList out;
        QStringList tables{books.searchTable};
        if (db().isPostgres())
            tables << books.searchTable + S("_词对");
        for (const QString& table : tables)
            for (const QSqlRecord& r : db().rows(
                     S("select %1 * from [%2]").arg(db().isPostgres() ? "" : "rowid,", table))) {
                QStringList values;
                for (int i = 0; i < r.count(); ++i)
                    values << r.value(i).toString();
                out << table + u':' + values.join(u'|');
            }
        out.sort();
        return out;
    };
    const QStringList indexed = textIndex();
    EXPECT_FALSE(indexed.isEmpty());
    rebuildDerivedTables(db());
    EXPECT_EQ(textIndex(), indexed);
    addByHand("旧书丙");
    EXPECT_EQ(found("旧书"), 3);
    EXPECT_EQ(rows(), 6);
    // Called only for the check inside it, that the class totals still match the rows after one
    // more hand-added row.
    classRows();
    // The ranking lines' counts agree with the tables once the queue is folded.
    EXPECT_TRUE(foldRankingChanges(db()));
}
