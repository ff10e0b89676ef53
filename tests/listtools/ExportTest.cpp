/*
 * Tests the exporters. exportRows writes any RowSource as text, RTF, HTML or xlsx, and exportQuery
 * does the same for a table name or a single select. Files are read back with small parsers for
 * RTF and HTML and with readXlsx, so each format must give the same table, header row included.
 * Other tests check that a failed write or a row error leaves no file and no stray .part file,
 * that pipes and folders are refused before writing, and that a symbolic link has its target
 * replaced while it stays a link.
 */
#include "listtools/Export.h"
#include "ListTables.h"
#include "listtools/Spreadsheet.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <sys/stat.h>

using namespace cangshu;

namespace {

// A fixed list: two columns, two rows, with the values that trip writers up.
class FixedRows : public RowSource {
public:
    // m_at starts at -1, so the first next() moves to row 0 and returns false after the last row.
    // value() uses QList::value, so a column past the row's end gives an invalid QVariant.
    FixedRows(QStringList titles, QList<QVariantList> rows) : m_titles(titles), m_rows(rows) {}
    QStringList titles() const override { return m_titles; }
    bool next() override { return ++m_at < m_rows.size(); }
    QVariant value(int column) const override { return m_rows.at(m_at).value(column); }

private:
    QStringList m_titles;
    QList<QVariantList> m_rows;
    int m_at = -1;
};

// A file that cannot be opened reads as empty, so the comparisons fail instead of aborting.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table of an RTF file: the text of each \cell of each \row.
QList<QStringList> rtfTable(const QByteArray& rtf) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inCell = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf.at(i + 1) : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                cell += QLatin1Char(n);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            while (k < rtf.size() && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k)))))
                ++k;
            const QByteArray number = rtf.mid(j, k - j);
            if (k < rtf.size() && rtf.at(k) == ' ')
                ++k;
            if (word == "u") {
                cell += QChar(ushort(number.toInt()));
                if (k < rtf.size() && rtf.at(k) == '?')
                    ++k;
            } else if (word == "intbl") {
                inCell = true;
                cell.clear();
            } else if (word == "cell") {
                row << cell;
                inCell = false;
            } else if (word == "row") {
                rows << row;
                row.clear();
            } else if (word == "line") {
                cell += u'\n';
            }
            // The loop's own increment then lands on the first character after the control word.
            i = k - 1;
        } else if (c == '{' || c == '}' || c == '\n' || c == '\r') {
            continue;
        } else if (inCell) {
            cell += QLatin1Char(c);
        }
    }
    return rows;
}

// Reads the HTML as XML, so the exporter's output must be well formed. Each tr opens a row, and
// the text of each td or th is added to the latest row.
QList<QStringList> htmlTable(const QByteArray& html) {
    QList<QStringList> rows;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("tr"))
            rows << QStringList();
        else if (xml.isStartElement() &&
                 (xml.name() == QLatin1String("td") || xml.name() == QLatin1String("th")))
            rows.last() << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

const QStringList kTitles{QStringLiteral("书名"), QStringLiteral("价格")};
// The first title holds characters special to HTML and RTF (&, <, >, braces, backslash). The
// second row holds quotes and a null double, which must come out as an empty cell.
const QList<QVariantList> kRows{
    {QStringLiteral("A&B <C> {x} \\y"), 12.5},
    {QStringLiteral("藏书'\"阁"), QVariant(QMetaType::fromType<double>())}};
const QList<QStringList> kExpected{{QStringLiteral("书名"), QStringLiteral("价格")},
                                   {QStringLiteral("A&B <C> {x} \\y"), QStringLiteral("12.5")},
                                   {QStringLiteral("藏书'\"阁"), QString()}};

} // namespace

// Lines are tab separated and joined by CRLF, with no line end after the last. The null price
// leaves the last line ending in a tab.
TEST(Export, TextIsTabSeparatedCrLfWithoutFinalLineEnd) {
    const QString file = test::temporaryFolder() + QStringLiteral("/grid.txt");
    FixedRows rows(kTitles, kRows);
    ASSERT_TRUE(exportRows(ExportFormat::Text, file, rows).ok);
    EXPECT_EQ(readAll(file),
              QStringLiteral("书名\t价格\r\nA&B <C> {x} \\y\t12.5\r\n藏书'\"阁\t").toUtf8());
}

TEST(Export, RtfHtmlAndXlsxReadBackAsTheSameTable) {
    // Each format writes to its own extension in the shared folder, and two data rows are counted,
    // without the header.
    for (const ExportFormat format : {ExportFormat::Rtf, ExportFormat::Html, ExportFormat::Xlsx}) {
        const QString file =
            test::temporaryFolder() + QStringLiteral("/grid") + exportFormatInfo(format).extension;
        FixedRows rows(kTitles, kRows);
        const ExportOutcome out = exportRows(format, file, rows);
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_EQ(out.rows, 2);
        QList<QStringList> table;
        if (format == ExportFormat::Rtf) {
            const QByteArray rtf = readAll(file);
            EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
            table = rtfTable(rtf);
        } else if (format == ExportFormat::Html) {
            table = htmlTable(readAll(file));
        } else {
            Sheet sheet;
            QString error;
            ASSERT_TRUE(readXlsx(file, &sheet, &error)) << error.toStdString();
            // A row ends at its last value; the table is as wide as the widest row.
            EXPECT_EQ(sheet.columnCount, 2);
            for (QStringList& row : sheet.rows)
                row.resize(sheet.columnCount);
            table = sheet.rows;
        }
        EXPECT_EQ(table, kExpected) << exportFormatInfo(format).extension.toStdString();
    }
}

TEST(Export, FailedWriteLeavesNoFileAndKeepsTheOldOne) {
    // The folder does not exist, so the write fails with a message and creates nothing.
    const QString missing = test::temporaryFolder() + QStringLiteral("/no/such/folder/a.txt");
    FixedRows rows(kTitles, kRows);
    const ExportOutcome out = exportRows(ExportFormat::Text, missing, rows);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.message.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    // Replacing an existing file swaps it whole.
    const QString file = test::temporaryFolder() + QStringLiteral("/replace.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    FixedRows again(kTitles, kRows);
    ASSERT_TRUE(exportRows(ExportFormat::Text, file, again).ok);
    EXPECT_TRUE(readAll(file).startsWith("书名"));
    // Hidden files are listed too, so a leftover .part file from the replacement would be found.
    EXPECT_TRUE(QDir(test::temporaryFolder())
                    .entryList({QStringLiteral("*.part")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
}

TEST(Export, ARowThatCannotBeReadFailsTheExportAndLeavesNoFile) {
    auto db = Database::openMemory();
    db->execute(QStringLiteral("create table [t] ([x] integer primary key)"));
    db->execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n "
                               "where i<20) insert into [t] select i from n"));
    // abs() of the smallest integer overflows: SQLite stops at the last row (x = 1) with
    // an error, after nineteen good rows.
    const QString sql =
        QStringLiteral("select [x], abs([x] - 9223372036854775807 - 2) from [t] order by [x] desc");
    const QString folder = test::temporaryFolder();
    // Every format meets the error on the twentieth row. The message carries SQLite's overflow
    // text, and no output file is left.
    for (const ExportFormatInfo& f : exportFormats()) {
        const QString file = folder + QStringLiteral("/out") + f.extension;
        const ExportOutcome out = exportQuery(*db, sql, f.format, file);
        EXPECT_FALSE(out.ok) << f.extension.toStdString();
        EXPECT_TRUE(out.message.contains(QStringLiteral("overflow"))) << out.message.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The whole folder is empty afterwards: no partial files from any format.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Hidden | QDir::Files).isEmpty());
}

TEST(Export, OnlyARegularFileOrANewNameIsWritten) {
    const QString folder = test::temporaryFolder();
    // A pipe (as a device would) and a folder are refused before anything is written.
    const QString pipe = folder + QStringLiteral("/pipe");
    // A FIFO stands in for a device; mode 0600 gives read and write to the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& target : {pipe, folder}) {
        FixedRows rows(kTitles, kRows);
        const ExportOutcome out = exportRows(ExportFormat::Text, target, rows);
        EXPECT_FALSE(out.ok) << target.toStdString();
        EXPECT_TRUE(out.message.contains(QStringLiteral("不是普通文件")));
    }
    // The pipe and the folder are left as they were, and the folder holds nothing but the pipe.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("pipe")});

    // A link to a file: the file is replaced, the link stays a link.
    const QString real = folder + QStringLiteral("/real.txt");
    const QString link = folder + QStringLiteral("/link.txt");
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // Writing through the link replaces the content of real.txt, and link.txt is still a symbolic
    // link.
    ASSERT_TRUE(QFile::link(real, link));
    FixedRows rows(kTitles, kRows);
    ASSERT_TRUE(exportRows(ExportFormat::Text, link, rows).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(readAll(real).startsWith("书名"));
}

class ExportQueryTest : public test::EngineTest {};

TEST_P(ExportQueryTest, TableOrOneSelectIsWritten) {
    test::createListTables(db());
    test::addReader(db(), QStringLiteral("R001"), QStringLiteral("张三"), 100);
    test::addReader(db(), QStringLiteral("R002"), QStringLiteral("李四"), 50.25);
    const QString file = test::temporaryFolder() + QStringLiteral("/readers.xlsx");
    // Numbers come back as the text of their value: 100 and 50.25.
    ExportOutcome out = exportQuery(
        db(), QStringLiteral("select [读者编号],[押金金额] from [读者资料] order by [读者编号]"),
        ExportFormat::Xlsx, file);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    Sheet sheet;
    QString error;
    ASSERT_TRUE(readXlsx(file, &sheet, &error));
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows.at(1), (QStringList{QStringLiteral("R001"), QStringLiteral("100")}));
    EXPECT_EQ(sheet.rows.at(2), (QStringList{QStringLiteral("R002"), QStringLiteral("50.25")}));

    const QString txt = test::temporaryFolder() + QStringLiteral("/readers.txt");
    // A bare table name exports the whole table; its two readers are counted.
    out = exportQuery(db(), QStringLiteral("读者资料"), ExportFormat::Text, txt);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.rows, 2);

    // Anything but one SELECT is refused and writes nothing.
    EXPECT_THROW(exportQuery(db(), QStringLiteral("select 1; delete from [读者资料]"),
                             ExportFormat::Text,
                             test::temporaryFolder() + QStringLiteral("/x.txt")),
                 DatabaseError);
    EXPECT_FALSE(exportQuery(db(), QStringLiteral("没有的表"), ExportFormat::Text, txt).ok);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from [读者资料]")).toInt(), 2);
}

CANGSHU_ENGINES(ExportQueryTest);
