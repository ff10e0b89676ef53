// cangshu-admin given files made to exhaust its memory or crash it, run as `ulimit -v 2000000`
// would run it: each ends with exit status 2 and the reason, writes nothing, and never crashes.
#include "ListTables.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <sys/resource.h>

using namespace cangshu;

namespace {

// The result of one command run: its exit code, its merged stdout and stderr, and whether it
// crashed instead of exiting.
struct AdminRun {
    int status = -1;
    QString out;
    bool crashed = false;
};

// The command under a 2 GB limit of address space.
AdminRun admin(const QString& home, const QStringList& args) {
    QProcess p;
    // The modifier runs in the child before the command starts, so only the command is limited.
    // 2000000 × 1024 = 2,048,000,000 bytes, the kibibyte count that ulimit -v takes.
    p.setChildProcessModifier([] {
        const rlim_t bytes = rlim_t(2000000) * 1024;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    });
    // Merged channels let the refusal messages written to stderr be found in `out`.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CANGSHU_ADMIN), QStringList{QStringLiteral("--home"), home} + args);
    // A run gets up to 300000 ms, five minutes.
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAll()), p.exitStatus() == QProcess::CrashExit};
}

// An inline-string cell needs no shared-strings part, so a test can write any cell reference,
// however far, straight into the sheet XML.
QByteArray cell(const QByteArray& ref, const QByteArray& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray row(int n, const QByteArray& cells) {
    return "<row r=\"" + QByteArray::number(n) + "\">" + cells + "</row>";
}

class BadFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home = new QString(test::temporaryFolder() + QStringLiteral("/home"));
        // One demo home serves every test of the suite; each test compares row counts before and
        // after, not absolute numbers.
        const AdminRun init = admin(*s_home, {QStringLiteral("init"), QStringLiteral("--demo")});
        ASSERT_EQ(init.status, 0) << init.out.toStdString();
    }
    static void TearDownTestSuite() { delete s_home; }

    static QString home() { return *s_home; }
    static QString file(const QString& name) { return test::temporaryFolder() + u'/' + name; }

    // The rows of a table of the library, read straight from its file.
    static int rows(const QString& table) {
        // -1 means the library could not be opened or queried, which never equals a real count.
        int count = -1;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bad-files"));
            db.setDatabaseName(home() + QStringLiteral("/excel/excel.cab"));
            if (db.open()) {
                QSqlQuery q(QStringLiteral("select count(*) from [%1]").arg(table), db);
                if (q.next())
                    count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bad-files"));
        return count;
    }
    static int books() { return rows(QStringLiteral("书籍资料")); }

    // A refusal must hold on all three counts: no crash, exit status 2, and the expected reason in
    // the output.
    static void expectRefused(const AdminRun& run, const QString& message) {
        EXPECT_FALSE(run.crashed) << run.out.toStdString();
        EXPECT_EQ(run.status, 2) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(message)) << run.out.toStdString();
    }

    static inline QString* s_home = nullptr;
};

TEST_F(BadFilesTest, SpreadsheetBombsAreRefused) {
    const int before = books();
    // The demo must have books, or "unchanged" could not tell a refused import from an empty
    // table.
    ASSERT_GT(before, 0);
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        const char* message;
    } cases[] = {
        {"a cell in row 999999999",
         [](const QString& f) {
             // Row 999999999 lies past the 1,048,576 rows an xlsx sheet can have, so it must be
             // rejected as corrupt, not allocated.
             test::writeXlsx(f, row(1, cell("A1", "书籍名称")) +
                                    row(999999999, cell("A999999999", "远")));
         },
         "Excel文件已损坏：第999999999行超出工作表"},
        {"a sheet that claims to be almost 2 GB",
         [](const QString& f) {
             test::writeXlsx(f, row(1, cell("A1", "书籍名称")) + row(2, cell("A2", "近")));
             // 0x7FFFFFF0 is 2,147,483,632 bytes declared in the zip entry, above the child's
             // 2,048,000,000-byte limit, so it must be refused from the declared size.
             test::setZipEntrySize(f, "xl/worksheets/sheet2.xml", 0x7FFFFFF0);
         },
         "Excel文件太大"},
        {"an .xls that declares more rows than the format has",
         [](const QString& f) {
             // BIFF8 .xls sheets hold at most 65536 rows, so 65537 is invalid while 255 columns is
             // in range.
             test::writeXls(f, {{QStringLiteral("书籍名称")}, {QStringLiteral("近")}}, 65537, 255);
         },
         "Excel文件已损坏：工作表声明了65537行255列"},
        {"an .xls whose one long shared text fills a quarter of a million cells",
         [](const QString& f) {
             const QString text(4000, u'长');
             QList<QVariantList> rows{{QStringLiteral("书籍名称"), QStringLiteral("作者信息"),
                                       QStringLiteral("出版社名"), QStringLiteral("备注信息")}};
             // 65000 rows × 4 cells of 4000 characters gives 1,040,000,000 characters,
             // 2,080,000,000 bytes as UTF-16. That is over the address-space limit if every cell
             // expanded the shared text.
             for (int r = 0; r < 65000; ++r)
                 rows << QVariantList{text, text, text, text};
             test::writeXls(f, rows, quint32(rows.size()), 4);
         },
         "Excel文件太大"},
        {"a price that is no amount",
         [](const QString& f) {
             // Row 2's price is valid, yet the expected refusal must leave the book count
             // unchanged, so one bad row stops the whole import.
             test::writeXlsx(f, row(1, cell("A1", "书籍名称") + cell("B1", "书籍价格")) +
                                    row(2, cell("A2", "甲") + cell("B2", "12.5")) +
                                    row(3, cell("A3", "乙") + cell("B3", "abc")));
         },
         "row 3: 书籍价格列的值“abc”不是金额"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is rewritten for each case.
        const QString f = file(QStringLiteral("bomb.xlsx"));
        c.make(f);
        expectRefused(admin(home(), {QStringLiteral("import-excel"), f, QStringLiteral("--table"),
                                     QStringLiteral("书籍资料")}),
                      QString::fromUtf8(c.message));
        EXPECT_EQ(books(), before);
    }
}

// A far cell is read sparse: the sheet from A1 to XFD60000 imports its one data row.
TEST_F(BadFilesTest, AFarCellIsReadSparse) {
    const int before = books();
    const QString f = file(QStringLiteral("far.xlsx"));
    // XFD is column 16384, so a dense grid to row 60000 would be 983,040,000 cells; the import
    // must store only the cells present.
    test::writeXlsx(f, row(1, cell("A1", "书籍名称")) +
                           row(60000, cell("A60000", "远方") + cell("XFD60000", "x")));
    const AdminRun run = admin(home(), {QStringLiteral("import-excel"), f,
                                        QStringLiteral("--table"), QStringLiteral("书籍资料")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_EQ(books(), before + 1);
}

// A collector's file with a line of a megabyte, of more lines than a handheld holds, or of
// absurd size: refused whole, the bad line named, nothing loaded.
TEST_F(BadFilesTest, CollectorFilesOfAbsurdSizeAreRefusedWhole) {
    const AdminRun opened = admin(home(), {QStringLiteral("stocktake"), QStringLiteral("open"),
                                           QStringLiteral("--name"), QStringLiteral("清点")});
    ASSERT_EQ(opened.status, 0) << opened.out.toStdString();
    // The stocktake id is the command's whole output, trimmed of its line break.
    const QString id = opened.out.trimmed();
    const struct {
        const char* what;
        std::function<void(QFile&)> make;
        const char* message;
    } cases[] = {
        {"a line of a megabyte",
         [](QFile& f) { f.write("B1\r\nB2\r\n" + QByteArray(1024 * 1024, 'A') + "\r\nB3\r\n"); },
         "第3行：超过50个字符"},
        {"a line of 100 MB", [](QFile& f) { f.resize(qint64(100) * 1024 * 1024); },
         "采集器文件太大"},
        {"a million and more lines",
         [](QFile& f) {
             const QByteArray line("0000001\n");
             // 1,100,000 lines of 8 bytes is only 8.8 MB, so the line count, not the size, must
             // refuse it.
             f.write(line.repeated(1'100'000));
         },
         "采集器文件超过1000000行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("collector.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        c.make(f);
        f.close();
        expectRefused(
            admin(home(), {QStringLiteral("stocktake"), QStringLiteral("load"), id, path}),
            QString::fromUtf8(c.message));
        // A refused file must leave no stocktake records at all, not a partial load.
        EXPECT_EQ(rows(QStringLiteral("清点记录")), 0);
    }
}

TEST_F(BadFilesTest, TemplatesOfAbsurdSizeAreRefusedWhenLoaded) {
    QFile shipped(QStringLiteral(CANGSHU_SOURCE) + QStringLiteral("/report/bookCode.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QJsonObject base = QJsonDocument::fromJson(shipped.readAll()).object();
    const struct {
        const char* what;
        int columns, rows;
        double labelWidth;
        double fontSize;
        bool shrink;
        const char* message;
    } cases[] = {
        {"65536 × 65536 labels of 1e-6 mm", 65536, 65536, 1e-6, 10, false, "标签不能小于"},
        {"50000 × 50000 labels", 50000, 50000, 1e-6, 10, false, "标签不能小于"},
        {"a label of 1e-6 mm", 4, 10, 1e-6, 10, false, "标签不能小于"},
        {"a font of 1e17 points", 4, 10, 48, 1e17, false, "字号不能大于"},
        {"a text shrunk to fit from 1000 points", 4, 10, 48, 1000, true,
         "自动缩小时的字号不能大于"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the shipped template and changes only the fields under test.
        QJsonObject tpl = base;
        QJsonObject labels = tpl.value("labels").toObject();
        labels["columns"] = c.columns;
        labels["rows"] = c.rows;
        labels["width"] = c.labelWidth;
        // For the tiny label the height is shrunk too and the gaps are zeroed, so only the
        // label-size check can stop it. 65536 × 65536 is 4,294,967,296 labels, which must be
        // refused before any is laid out.
        if (c.labelWidth < 1) {
            labels["height"] = c.labelWidth;
            labels["hgap"] = 0;
            labels["vgap"] = 0;
        }
        tpl["labels"] = labels;
        QJsonArray items = tpl.value("items").toArray();
        QJsonObject first = items.at(0).toObject();
        QJsonObject font = first.value("font").toObject();
        font["size"] = c.fontSize;
        first["font"] = font;
        if (c.shrink)
            first["shrink"] = true;
        items[0] = first;
        tpl["items"] = items;
        tpl["name"] = QStringLiteral("bomb");
        // The template is saved into the home's report folder under the name the print command is
        // given.
        QFile out(home() + QStringLiteral("/report/bomb.json"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(tpl).toJson());
        out.close();
        const QString pdf = file(QStringLiteral("bomb.pdf"));
        expectRefused(admin(home(), {QStringLiteral("print"), QStringLiteral("--template"),
                                     QStringLiteral("bomb"), QStringLiteral("--table"),
                                     QStringLiteral("书籍资料"), QStringLiteral("--pdf"), pdf}),
                      QString::fromUtf8(c.message));
        // A refused print must not leave even a partial PDF.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A MARC file is read a record at a time: one "record" of gigabytes (a file of one hole, with
// neither terminator nor line break) is cut and refused, and a file of more records than a
// workstation can hold the places of is refused before its preview.
TEST_F(BadFilesTest, MarcFilesOfAbsurdSizeAreRefused) {
    const int before = books();
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        const char* message;
    } cases[] = {
        {"2.1 GB without a record terminator or a line break",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // resize gives a 2.1 GB file of zero bytes, over the child's 2,048,000,000-byte
             // limit, so it can only be handled a record at a time. The expected message is the
             // demand to preview first, not a size message.
             ASSERT_TRUE(file.resize(qint64(2100) * 1000 * 1000));
         },
         "请先预览Marc数据！"},
        {"five million and one records of one byte",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 5,000,001 records of "x\n" is only about 10 MB, so the record count, not the size,
             // must refuse it.
             file.write(QByteArray("x\n").repeated(5'000'001));
         },
         "Marc文件太大：超过5000000条记录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString f = file(QStringLiteral("bomb.iso"));
        c.make(f);
        expectRefused(admin(home(), {QStringLiteral("import-marc"), f, QStringLiteral("--into"),
                                     QStringLiteral("book")}),
                      QString::fromUtf8(c.message));
        EXPECT_EQ(books(), before);
        // The file is removed after each case so the 2.1 GB file does not linger in the temporary
        // folder.
        QFile::remove(f);
    }
}

} // namespace
