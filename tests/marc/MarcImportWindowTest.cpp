/*
 * Drives the MARC import window end to end, once per database engine the suite is instantiated
 * for. The fixture builds the schema, seeds the defaults and the MARC mapping table, and pins
 * today's date. The `previewed` helper opens a sample file and previews it. Each test then calls
 * `openFile`, `preview` and `importToCatalogue` or `importToPreCatalogue` in that order, and
 * answers every modal box through a `ModalAnswers` object, which also records the texts and titles
 * it was shown. Afterwards the tests check the labels, the preview cells and the stored rows. The
 * long-import test uses a timer to check that the window stays responsive, that the job's rows
 * stay isolated until they are committed, and that cancelling works.
 */
#include "ModalAnswers.h"

#include "core/Schema.h"
#include "core/Seed.h"
#include "marc/MarcMappings.h"
#include "marc/MarcWriter.h"
#include "marc/ui/MarcImportWindow.h"
#include "marc/ui/MarcRecordView.h"
#include "marc/ui/MarcWindows.h"
#include "shell/Commands.h"
#include "support/TestDatabase.h"
#include "widgets/ProgressWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Converts UTF-8 literals so that Chinese expectations compare exactly with the `QString` values
// the window returns.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Resolves a fixture under `data/marc/` of the folder named by `CANGSHU_SOURCE_DIR`, so the tests
// find their samples wherever they are run from.
QString sample(const char* name) {
    return qEnvironmentVariable("CANGSHU_SOURCE_DIR") + S("/data/marc/") + S(name);
}

// Reads the display text of one preview cell; a row or column past the model gives an invalid
// index and so an empty string.
QString cell(const QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

class MarcImportWindowTest : public EngineTest {
protected:
    // Schema first, then the seeds, since the seeds fill its tables; the mapping seed matters
    // because the window takes its preview columns from it, and the fixed date keeps
    // date-dependent results the same on any day.
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
        seedNewDatabase(db());
        seedMarcMappings(db());
        db().clock().setToday(QDate(2024, 3, 15));
    }

    // A shown window with the file opened and previewed; the opening notice answered.
    std::unique_ptr<MarcImportWindow> previewed(MarcImportTarget kind, const char* file) {
        auto w = std::make_unique<MarcImportWindow>(db(), kind);
        w->show();
        // The answerer exists before `openFile`, so the success notice is answered with Ok and its
        // text recorded; it is destroyed on return, so `preview` must show no box.
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        EXPECT_TRUE(w->openFile(sample(file)));
        EXPECT_EQ(answers.texts, QStringList{S("Marc数据打开成功！请点击【预览Marc数据】按钮！")});
        EXPECT_TRUE(w->preview());
        return w;
    }

    // Returns one column in `ID` order, that is, in insertion order; the names are placed into the
    // SQL in brackets and come only from the tests.
    QStringList column(const QString& table, const QString& name) {
        QStringList values;
        for (const auto& r :
             db().rows(QStringLiteral("select [%1] from [%2] order by [ID]").arg(name, table)))
            values << r.value(0).toString();
        return values;
    }
};

} // namespace

TEST_P(MarcImportWindowTest, BooksPreviewShowsTheMappingAndTheCurrentRecord) {
    auto w = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    EXPECT_EQ(w->windowTitle(), S("导入图书marc数据"));
    EXPECT_EQ(w->totalLabel()->text(), S("总记录数：3"));
    EXPECT_EQ(w->previewedLabel()->text(), S("预览记录数：3"));
    EXPECT_EQ(w->stateLabel()->text(), S("状态：打开成功"));

    // Three records in the sample give three preview rows.
    const QTableView* list = w->previewList();
    ASSERT_EQ(list->model()->rowCount(), 3);
    // Columns, captions and widths come from the mapping table in 序号 order.
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), S("正题名"));
    EXPECT_EQ(list->horizontalHeader()->sectionSize(0), 220);
    EXPECT_EQ(cell(list, 0, 0), S("数据库系统概论"));
    EXPECT_EQ(cell(list, 1, 1), S("上册"));
    // Several accession numbers of one record are joined by commas.
    const int numbers = list->model()->columnCount() - 5; // 905b, see the default mapping
    EXPECT_EQ(list->model()->headerData(numbers, Qt::Horizontal).toString(), S("登录号"));
    // The third record lists three accession numbers, so its cell holds all three joined.
    EXPECT_EQ(cell(list, 2, numbers), S("T0000104,T0000105,T0000106"));

    // The record view follows the current row.
    auto recordTitle = [&] { return w->recordView()->record().firstSubfield(S("200"), u'a'); };
    EXPECT_EQ(recordTitle(), S("数据库系统概论"));
    EXPECT_GT(w->recordView()->rowCount(), 10);
    // With focus on the list, the Down key moves the current row from 0 to 1, and the record view
    // should then show the second record.
    w->previewList()->setFocus();
    QTest::keyClick(w->previewList(), Qt::Key_Down);
    EXPECT_EQ(recordTitle(), S("红楼梦"));
}

TEST_P(MarcImportWindowTest, ImportsIntoTheCatalogueWithTheOptionsOfTheWindow) {
    auto w = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    // Numbers from the records' accession lists, no 种次号 of our own, no prices.
    w->numberBox()->setChecked(false);
    w->callNumberBox()->setChecked(false);
    w->priceBox()->setChecked(false);
    {
        ModalAnswers answers; // one answerer at a time
        // Answers are used in order: Yes to the confirmation question, then Ok to the success
        // notice.
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(w->importToCatalogue());
        EXPECT_EQ(answers.texts,
                  (QStringList{S("是否确定导入Marc数据到数据库？"), S("导入数据成功！")}));
        EXPECT_EQ(answers.titles, (QStringList{S("提示"), S("提示")}));
    }
    // Six rows come from three records with two, one and three accession numbers; within each
    // record the numbers are stored from the last listed to the first.
    EXPECT_EQ(column(S("书籍资料"), S("书籍编号")),
              (QStringList{S("T0000102"), S("T0000101"), S("T0000103"), S("T0000106"),
                           S("T0000105"), S("T0000104")}));
    // With the price option off, every row stores 0 as its price.
    EXPECT_EQ(column(S("书籍资料"), S("书籍价格")).count(S("0")), 6);
    // With the call-number option off, every copy's 种次号 stays empty.
    EXPECT_EQ(column(S("书籍资料"), S("种次号")).count(QString()), 6);

    // Again with the window's defaults: one numbered copy per record and its 种次号.
    w->numberBox()->setChecked(true);
    w->callNumberBox()->setChecked(true);
    w->priceBox()->setChecked(true);
    ModalAnswers again;
    again.button(QMessageBox::Yes).button(QMessageBox::Ok);
    EXPECT_TRUE(w->importToCatalogue());
    // With auto numbering on, each record yields exactly one row, so three rows are written.
    EXPECT_EQ(w->lastOutcome().rowsWritten, 3);
    // Ordered by `ID` descending, this picks the copy stored by this second import, not the
    // earlier copies of the same title.
    const auto row = db().row(
        S("select [书籍价格],[索书号] from [书籍资料] where [书籍名称]=? order by [ID] desc"),
        {S("算法导论")});
    ASSERT_TRUE(row);
    // The price option is on again, so the price is taken from the record.
    EXPECT_DOUBLE_EQ(row->value(0).toDouble(), 139.0);
    EXPECT_EQ(row->value(1).toString(), S("TP301.6/2")); // the three copies stored first count
}

TEST_P(MarcImportWindowTest, RefusalsAndQuestionsAnsweredNo) {
    MarcImportWindow w(db(), MarcImportTarget::Books);
    w.show();
    {
        ModalAnswers answers;
        // Two Oks: `preview` refuses before any file is open, and `importToCatalogue` refuses
        // before any preview.
        answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
        EXPECT_FALSE(w.preview());
        EXPECT_FALSE(w.importToCatalogue());
        EXPECT_EQ(answers.texts, (QStringList{S("请先打开Marc数据！"), S("请先预览Marc数据！")}));
    }

    // A cancelled file dialog.
    EXPECT_FALSE(w.openFile(QString()));
    EXPECT_EQ(w.stateLabel()->text(), S("状态：打开失败！"));
    EXPECT_EQ(w.totalLabel()->text(), S("总记录数：0"));

    // A file without records, and one whose only record cannot be read: the message says why.
    const QString empty = temporaryFolder() + S("/empty.iso");
    const QString junk = temporaryFolder() + S("/junk.iso");
    // The junk file has no valid leader but ends with the record terminator 0x1D, so the file
    // splits into one unreadable record.
    for (const auto& [path, bytes] :
         {std::pair{empty, QByteArray()}, std::pair{junk, QByteArray("not a record\x1d")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // A file with no records fails at open, and the message names the path.
        EXPECT_FALSE(w.openFile(empty));
        EXPECT_EQ(answers.texts,
                  QStringList{S("请先打开Marc数据！\n") + empty + S("：文件中没有Marc记录")});
        EXPECT_EQ(w.stateLabel()->text(), S("状态：打开失败！"));
    }
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
        // The unreadable record still opens and previews; only the import refuses, naming record 1
        // and, per the size check, a reason after the prefix.
        EXPECT_TRUE(w.openFile(junk));
        EXPECT_TRUE(w.preview());
        EXPECT_FALSE(w.importToCatalogue());
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_TRUE(answers.texts[1].startsWith(S("请先预览Marc数据！\n第1条记录：")))
            << answers.texts[1].toStdString();
        EXPECT_GT(answers.texts[1].size(), S("请先预览Marc数据！\n第1条记录：").size());
    }

    auto p = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    {
        ModalAnswers no;
        // Both confirmation questions are declined, so neither import writes anything, as the
        // count below confirms.
        no.button(QMessageBox::No).button(QMessageBox::No);
        EXPECT_FALSE(p->importToCatalogue());
        EXPECT_FALSE(p->importToPreCatalogue());
        EXPECT_EQ(no.texts, (QStringList{S("是否确定导入Marc数据到数据库？"),
                                         S("是否确定导入Marc数据到预编库？")}));
    }
    EXPECT_EQ(db().scalar(S("select count(*) from [书籍资料]")).toInt(), 0);

    // No number mapping while numbering is off.
    db().execute(S("delete from [marc] where [导入数据库字段]=?"), {S("书籍编号")});
    auto unnumbered = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    unnumbered->numberBox()->setChecked(false);
    ModalAnswers missing;
    missing.button(QMessageBox::Yes).button(QMessageBox::Ok);
    EXPECT_FALSE(unnumbered->importToCatalogue());
    EXPECT_EQ(missing.texts.value(1), S("系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"));
}

TEST_P(MarcImportWindowTest, FailedRecordsAreNamedInTheClosingMessage) {
    auto w = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    w->numberBox()->setChecked(false);
    // The first record's numbers are taken already.
    db().execute(S("insert into [书籍资料] ([书籍编号]) values (?)"), {S("T0000101")});
    db().execute(S("create unique index [marc_test_number] on [书籍资料] ([书籍编号])"));
    ModalAnswers answers;
    answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
    EXPECT_TRUE(w->importToCatalogue());
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts[1].startsWith(S("导入数据完成：成功导入2条记录，1条记录导入失败！")))
        << answers.texts[1].toStdString();
    EXPECT_TRUE(answers.texts[1].contains(S("第1条记录（T0000101）")))
        << answers.texts[1].toStdString();
    // The failed record left nothing behind, not even its other copy.
    EXPECT_EQ(db().scalar(S("select count(*) from [书籍资料]")).toInt(), 1 + 4);
}

TEST_P(MarcImportWindowTest, PreCatalogueAndPeriodicals) {
    auto books = previewed(MarcImportTarget::Books, "cnmarc-books.iso");
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
        EXPECT_TRUE(books->importToPreCatalogue());
    }
    EXPECT_EQ(column(S("书籍预编"), S("书籍名称")),
              (QStringList{S("数据库系统概论"), S("红楼梦"), S("算法导论")}));
    // Pre-catalogue rows get no numbers: three empty strings.
    EXPECT_EQ(column(S("书籍预编"), S("书籍编号")), (QStringList{{}, {}, {}}));

    // The periodicals window has no pre-catalogue button and no call-number box (both null), and
    // it has its own captions and first column.
    auto w = previewed(MarcImportTarget::Periodicals, "cnmarc-periodicals.iso");
    EXPECT_EQ(w->windowTitle(), S("导入期刊Marc数据"));
    EXPECT_EQ(w->preCatalogueButton(), nullptr);
    EXPECT_EQ(w->callNumberBox(), nullptr);
    EXPECT_EQ(w->priceBox()->text(), S("导入期刊价格"));
    EXPECT_EQ(w->numberBox()->text(), S("期刊自动编号"));
    EXPECT_EQ(w->previewList()->model()->headerData(0, Qt::Horizontal).toString(), S("刊名"));
    ModalAnswers periodicals;
    periodicals.button(QMessageBox::Yes).button(QMessageBox::Ok);
    EXPECT_TRUE(w->importToCatalogue());
    EXPECT_EQ(periodicals.texts.value(1), S("导入数据成功！"));
    EXPECT_EQ(column(S("期刊资料"), S("期刊名称")),
              (QStringList{S("计算机学报"), S("图书情报工作")}));
    // Each periodical record gives one stored row with a holding count of 1.
    EXPECT_EQ(column(S("期刊资料"), S("馆藏总量")), (QStringList{S("1"), S("1")}));
}

TEST_P(MarcImportWindowTest, ALongImportKeepsTheWindowAnsweringAndCancelStoresNothing) {
    // 100,000 records of our own writer: the import runs on a job while the test pumps events.
    constexpr int Records = 100000;
    const QString path = temporaryFolder() + S("/many.iso");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One record per loop; prices cycle through 10 to 99 (`i % 90 + 10`) and classes through
        // seven values (`i % 7`).
        for (int i = 0; i < Records; ++i) {
            MarcWriter record;
            record.dataField(S("010"), S("  "), {{u'd', S("CNY%1.00").arg(i % 90 + 10)}});
            record.dataField(S("200"), S("1 "), {{u'a', S("书名%1").arg(i)}});
            record.dataField(S("690"), S("  "), {{u'a', S("TP31%1").arg(i % 7)}});
            file.write(record.toIso2709());
        }
    }
    // On SQLite a file in WAL mode, as a workstation has it: the window's connection reads
    // while the job's connection writes.
    std::unique_ptr<Database> file;
    if (GetParam() == Engine::SQLite) {
        QString error;
        file = Database::openSqlite(temporaryFolder() + S("/excel.cab"), true, &error);
        ASSERT_TRUE(file) << error.toStdString();
        createSchema(*file);
        seedNewDatabase(*file);
        seedMarcMappings(*file);
    }
    // Every later check goes through `library`, the window's own connection, whether that is the
    // file database or the fixture's.
    Database& library = file ? *file : db();
    MarcImportWindow w(library, MarcImportTarget::Books);
    w.show();
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        ASSERT_TRUE(w.openFile(path));
    }
    ASSERT_TRUE(w.preview());
    // Every one of the 100,000 records must be previewed before the import starts.
    ASSERT_EQ(w.previewList()->model()->rowCount(), Records);

    // While the import runs: timer events arrive, the preview list takes key presses, the
    // window's own connection sees none of the job's uncommitted rows, and once the progress
    // window shows a few hundred records its "取消" is clicked.
    int ticks = 0;
    int rowsMoved = 0;
    int rowsSeen = 0;
    bool clicked = false;
    // A 2 ms timer; the lambda does nothing outside the import, so only events that arrive during
    // the job are counted.
    QTimer pump;
    pump.setInterval(2);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (!w.isImporting())
            return;
        ++ticks;
        const int before = w.previewList()->currentIndex().row();
        QTest::keyClick(w.previewList(), Qt::Key_Down);
        // Counts only the ticks where the Down key really advanced the current row.
        rowsMoved += w.previewList()->currentIndex().row() > before;
        auto* progress = w.findChild<ProgressWindow*>();
        // Sums the counts seen by the window's connection; uncommitted rows from the job must add
        // nothing.
        rowsSeen += library.scalar(S("select count(*) from [书籍资料]")).toInt();
        // Cancel is clicked once, after the bar reaches 300 and at least five ticks, so the `ticks
        // >= 5` check below can hold.
        if (!clicked && progress && progress->bar()->value() >= 300 && ticks >= 5) {
            clicked = true;
            progress->cancelButton()->click();
        }
    });
    pump.start();
    ModalAnswers answers;
    answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
    // The call returns only when the job ends, and the timer fires while it runs, which shows the
    // window keeps processing events; a cancelled import returns false.
    EXPECT_FALSE(w.importToCatalogue());
    pump.stop();
    EXPECT_EQ(answers.texts,
              (QStringList{S("是否确定导入Marc数据到数据库？"), kMarcImportCancelledMessage}));
    EXPECT_TRUE(clicked);
    EXPECT_GE(ticks, 5);
    EXPECT_GE(rowsMoved, 5);
    EXPECT_EQ(rowsSeen, 0);
    EXPECT_EQ(w.lastOutcome().reason, Reason::Cancelled);
    EXPECT_FALSE(w.isImporting());
    // Nothing of it stayed (the numbers issued for it are used up, as for a failed record).
    EXPECT_EQ(library.scalar(S("select count(*) from [书籍资料]")).toInt(), 0);
}

// Instantiates the parameterised suite for each engine.
CANGSHU_ENGINES(MarcImportWindowTest);

// Both MARC menu command ids must exist, and each command's `windowKey` must have a factory
// registered by `addMarcWindows`.
TEST(MarcWindows, TheMainWindowsCommandsOpenTheImportWindows) {
    WindowFactories factories;
    addMarcWindows(factories);
    for (const char* id : {"导入Marc_图书数据", "导入Marc_期刊数据"}) {
        const Command* command = CommandTable::instance().find(S(id));
        ASSERT_NE(command, nullptr) << id;
        EXPECT_NE(factories.find(command->windowKey), nullptr) << id;
    }
}

// A picture of the window for docs/: CANGSHU_SCREENSHOT_DIR=docs marc_window_tests
// --gtest_filter=Screenshots.*
TEST(Screenshots, MarcImport) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    // Skipped unless a target folder is given; `mkpath` creates it if it is missing.
    if (dir.isEmpty())
        GTEST_SKIP() << "CANGSHU_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    // A plain test with no fixture, so it builds and seeds its own in-memory database.
    auto db = Database::openMemory();
    createSchema(*db);
    seedNewDatabase(*db);
    seedMarcMappings(*db);
    MarcImportWindow w(*db, MarcImportTarget::Books);
    // A normal window state and a fixed size give the image fixed dimensions; the short wait lets
    // layout and painting finish before `grab`.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        ASSERT_TRUE(w.openFile(sample("cnmarc-books.iso")));
    }
    ASSERT_TRUE(w.preview());
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(dir + S("/marc-import.png")));
}
