// The choosers of found records, and the editor's thread staying free during a search.
#include "LookupTestSupport.h"
#include "catalogue/BookEditSession.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/BookIsbnSearch.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "lookup/CoverPages.h"
#include "lookup/CoverSearch.h"
#include "lookup/RemoteCatalogue.h"
#include "lookup/Z3950Search.h"
#include "lookup/ui/LookupChoosers.h"
#include "lookup/ui/MasterSearchWindow.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalAnswers.h"
#include "widgets/ProgressWindow.h"
#include "widgets/RowChooser.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace cangshu::test {

namespace {

QList<WebBookItem> sampleItems(int n) {
    QList<QByteArray> records;
    for (int i = 0; i < n; ++i)
        records << cnmarcBook(QStringLiteral("数据结构（第%1版）").arg(i + 1),
                              QStringLiteral("978-7-302-0%1").arg(1000 + i),
                              QStringLiteral("CNY%1.50").arg(30 + i));
    return webBookItems(records).items;
}

// The longest pause between two ticks of a short timer that still shows a free event loop.
// The searches below wait a second on the server: a thread held by one would pause at least
// that long. A free loop pauses a few ms when idle, tens of ms on a machine shared by parallel
// builds and a database server, and now and then some 300 ms when the scheduler passes it over:
// the bound lies between, and the figure measured is recorded with the test's result.
constexpr qint64 kFreeLoopMs = 600;
const QString kSlowServer = QStringLiteral("Default?search-delay=1");

// Pictures for docs/: CANGSHU_SCREENSHOT_DIR=docs lookup_window_tests
void screenshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("CANGSHU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir + QStringLiteral("/lookup"));
    w.show();
    QTest::qWait(50);
    w.grab().save(dir + QStringLiteral("/lookup/") + name);
}

} // namespace

TEST(LookupWindowTest, TheResultListShowsTitleAnd22ColumnsWithItsCount) {
    const auto chooser = webBookChooser(sampleItems(3));
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("选择搜索到的信息"));
    QTableWidget* grid = chooser->grid();
    ASSERT_EQ(grid->columnCount(), 23);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
    EXPECT_EQ(grid->horizontalHeaderItem(22)->text(), QStringLiteral("附注"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("31.50"));
    EXPECT_EQ(chooser->countLabel()->text(), QStringLiteral("共搜索到本数：3"));
    screenshot(*chooser, QStringLiteral("web-book-chooser.png"));

    // A double click on a line confirms it.
    chooser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser.get()));
    grid->selectRow(2);
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chooser->chosenRow(), 2);
}

TEST(LookupWindowTest, OneFoundLineIsTakenWithoutAsking) {
    const auto chooser = webBookChooser(sampleItems(1));
    EXPECT_EQ(chooseRow(*chooser), 0);
    EXPECT_FALSE(chooser->isVisible());
}

TEST(LookupWindowTest, TheRemoteCatalogueChooserListsBookinfoColumns) {
    QList<QVariantMap> rows;
    for (int i = 0; i < 4; ++i)
        rows << QVariantMap{{"IsbnNo", QStringLiteral("978711112345%1").arg(i)},
                            {"Title", QStringLiteral("平凡的世界 第%1部").arg(i + 1)},
                            {"Author", QStringLiteral("路遥")},
                            {"Price", QStringLiteral("CNY%1.00").arg(28 + i)},
                            {"BindingMode", QStringLiteral("平装")}};
    const auto chooser = bookInfoChooser(rows);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("选择查询到的书籍"));
    EXPECT_EQ(chooser->grid()->columnCount(), 15);
    EXPECT_EQ(chooser->grid()->item(3, 1)->text(), QStringLiteral("平凡的世界 第4部"));
    EXPECT_EQ(chooser->grid()->item(0, 14)->text(), QStringLiteral("平装"));
    EXPECT_EQ(chooser->countLabel()->text(), QStringLiteral("共找到 4"));
    screenshot(*chooser, QStringLiteral("bookinfo-chooser.png"));
}

TEST(LookupWindowTest, TheWindowsThreadStaysFreeAndOnlyTheLatestSearchReports) {
    Ztest server;
    CANGSHU_REQUIRE_ZTEST(server);
    const auto library = Database::openMemory();
    Z3950Search search(*library);
    QSignalSpy finished(&search, &Z3950Search::finished);

    // The first search is slow; the second takes its place and alone reports.
    search.start(server.target(kSlowServer), isbnQuery(QStringLiteral("7")), 30, nullptr);
    QElapsedTimer clock;
    qint64 longest = 0;
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(5);
    clock.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    const int second = search.start(server.target(QStringLiteral("Default?fetch-delay=0.02")),
                                    isbnQuery(QStringLiteral("12")), 30, nullptr);
    ASSERT_TRUE(finished.wait(10000));
    QTest::qWait(1300); // the first search's end, which must stay silent
    tick.stop();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), second);
    const auto result = finished[0][1].value<Z3950Lookup>();
    EXPECT_EQ(result.list.items.size(), 12);
    for (const WebBookItem& item : result.list.items)
        EXPECT_EQ(item.search, second);
    ::testing::Test::RecordProperty("longest_gap_ms", int(longest));
    EXPECT_LT(longest, kFreeLoopMs);
}

TEST(LookupWindowTest, TheMasterCatalogueWindowSearchesByTheCheckedCriterionAndFillsTheBook) {
    const auto db = Database::openMemory();
    createSchema(*db);
    createMasterCatalogue(*db);
    for (int i = 0; i < 3; ++i)
        db->execute(
            QStringLiteral("insert into [masterdb] ([BarCode],[Title],[TitleFirst],[Author],"
                           "[ClassCode],[Keywords],[Publisher]) values (?,?,?,?,?,?,?)"),
            {QStringLiteral("978702000220%1").arg(i), QStringLiteral("红楼梦（第%1卷）").arg(i + 1),
             QStringLiteral("HLM"), QStringLiteral("曹雪芹"), QStringLiteral("I242.4"),
             QStringLiteral("古典小说"), QStringLiteral("人民文学出版社")});
    MasterSearchWindow w(*db, *db, MasterKind::Books);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("超强版查询图书数据库"));
    EXPECT_EQ(w.checkedCriterion(), 0);
    // Checking one criterion unchecks the others.
    w.criterionBox(2)->click();
    EXPECT_EQ(w.checkedCriterion(), 2);
    EXPECT_FALSE(w.criterionBox(0)->isChecked());
    w.criterionText(2)->setText(QStringLiteral("红楼"));
    w.fuzzyBox()->setChecked(true);
    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    QTest::keyClick(w.criterionText(2), Qt::Key_Return);
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("共找到 3 条图书！")});
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
    screenshot(w, QStringLiteral("master-books.png"));
    w.grid()->view()->setCurrentIndex(w.grid()->model()->index(1, 0));
    w.choose();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.chosen().value("书籍名称").toString(), QStringLiteral("红楼梦（第2卷）"));
    EXPECT_EQ(w.chosen().value("索书号").toString(), QStringLiteral("I242.4/1"));

    MasterSearchWindow periodicals(*db, *db, MasterKind::Periodicals);
    EXPECT_EQ(periodicals.windowTitle(), QStringLiteral("超强版查询期刊数据库"));
    EXPECT_EQ(periodicals.criterionBox(3)->text(), QStringLiteral("统一刊号："));
    screenshot(periodicals, QStringLiteral("master-periodicals.png"));
}

// "搜封面" takes the ISBN of the box to the configured site, and the cover stored from there
// goes into the edited book as JPEG.
TEST(LookupWindowTest, TheCoverButtonPutsTheFoundCoverIntoTheEditedBook) {
    HttpResponder web;
    web.serve(QStringLiteral("/isbn/9787111123456/"),
              {200, "text/html",
               "<html><body><h1>book</h1>\n<div id=\"info\">x</div>\n<div id=\"mainpic\" "
               "class=\"\">\n<a class=\"nbg\" href=\"/view/lpic/s1.jpg\" title=\"t\"><img "
               "src=\"/s.jpg\"></a></div>\n</body></html>",
               0});
    web.serve(QStringLiteral("/view/lpic/s1.jpg"), {200, "image/png", pictureBytes("PNG", 40), 0});
    web.serve(QStringLiteral("/view/mpic/s1.jpg"), {200, "image/png", pictureBytes("PNG", 20), 0});
    const Home home(temporaryFolder() + QStringLiteral("/editor-cover"));
    QDir().mkpath(home.root());
    {
        QSettings ini(home.iniFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("cover/site"), web.base());
        ini.setValue(QStringLiteral("cover/timeout"), 3);
    }
    const auto db = Database::openMemory();
    createSchema(*db);
    BookEditSession session(*db, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditorSettings settings;
    settings.titleSearch = true;
    BookEditor editor(*db, home, session, settings);
    session.beginInsert();
    editor.setWindowTitle(BookEditor::addTitle());
    editor.show();
    auto* cover = editor.findChild<QPushButton*>(QStringLiteral("搜封面"));
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isVisible() && cover->isEnabled());
    EXPECT_FALSE(session.hasCover());

    QSignalSpy done(editor.coverSearch(), &CoverSearch::finished);
    editor.isbnSearchBox()->setText(QStringLiteral("9787111123456"));
    cover->click();
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(session.hasCover());
    EXPECT_TRUE(session.coverBytes().startsWith("\xFF\xD8"));
    editor.close();
}

// Without a cover site the status line says so in Chinese, after the small waiting window,
// and then waits for the next search again.
TEST(LookupWindowTest, ACoverSearchWithoutASiteSaysSoAndWaitsAgain) {
    const Home home(temporaryFolder() + QStringLiteral("/editor-no-cover"));
    QDir().mkpath(home.root());
    const auto db = Database::openMemory();
    createSchema(*db);
    BookEditSession session(*db, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditor editor(*db, home, session, {});
    session.beginInsert();
    editor.setWindowTitle(BookEditor::addTitle());
    editor.show();
    QLabel* status = nullptr;
    for (QLabel* label : editor.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("等待搜索......"))
            status = label;
    ASSERT_NE(status, nullptr);

    editor.isbnSearchBox()->setText(QStringLiteral("9787111123456"));
    editor.findChild<QPushButton*>(QStringLiteral("搜封面"))->click();
    ASSERT_NE(editor.coverWaiting(), nullptr);
    EXPECT_EQ(editor.coverWaiting()->label(), QStringLiteral("系统正在搜索封面图片,请稍后......"));
    EXPECT_FALSE(editor.coverWaiting()->isVisible()); // the search has ended
    EXPECT_EQ(status->text(), kNoCoverService);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("等待搜索......"); },
                                BookEditor::kStatusShownMs + 2000));
}

namespace {

// A book editor in add mode on a new library, with the given lookup sources.
struct EditorOnNewLibrary {
    explicit EditorOnNewLibrary(const QString& folder, BookEditorSettings settings = {})
        : home(temporaryFolder() + u'/' + folder), db(Database::openMemory()),
          session(*db, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN")) {
        QDir().mkpath(home.root());
        createSchema(*db);
        settings.lookup.library = db.get();
        editor = std::make_unique<BookEditor>(*db, home, session, settings);
        session.beginInsert();
        editor->setWindowTitle(BookEditor::addTitle());
        editor->show();
        // Every record the searches hand over is counted on its way into the editor.
        auto fill = editor->isbnSearch()->fill;
        editor->isbnSearch()->fill = [this, fill](const QVariantMap& c, LookupSource source) {
            ++fills;
            fill(c, source);
        };
    }
    QString text(const QString& column) const {
        auto* box = qobject_cast<QLineEdit*>(editor->field(column));
        return box ? box->text() : QStringLiteral("<none>");
    }
    Home home;
    std::unique_ptr<Database> db;
    BookEditSession session;
    std::unique_ptr<BookEditor> editor;
    int fills = 0;
};

// The longest pause between the ticks of a 10 ms timer while it runs.
struct TickGaps {
    TickGaps() {
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            longest = qMax(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        tick.start();
    }
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

} // namespace

// The editor's own Z39.50 search runs off its thread: its event loop keeps ticking while the
// server takes a second, the record then fills the book, and "取消" on the progress
// window stops a second search so that nothing of it ever shows.
TEST(LookupWindowTest, TheEditorsZ3950SearchKeepsItsEventLoopFreeAndCancelStopsIt) {
    Ztest server;
    CANGSHU_REQUIRE_ZTEST(server);
    BookEditorSettings settings;
    settings.lookup.z3950 = server.target(kSlowServer);
    EditorOnNewLibrary e(QStringLiteral("editor-z3950"), settings);
    QSignalSpy finished(e.editor->isbnSearch()->z3950(), &Z3950Search::finished);
    ModalAnswers none;

    TickGaps gaps;
    e.editor->isbnSearchBox()->setText(QStringLiteral("1-000000000"));
    e.editor->searchIsbn();
    ASSERT_NE(e.editor->isbnSearch()->progress(), nullptr);
    EXPECT_TRUE(e.editor->isbnSearch()->isSearching());
    ASSERT_TRUE(finished.wait(10000));
    gaps.tick.stop();
    ::testing::Test::RecordProperty("longest_gap_ms", int(gaps.longest));
    EXPECT_LT(gaps.longest, kFreeLoopMs);
    EXPECT_EQ(e.fills, 1);
    EXPECT_EQ(e.editor->isbnSearch()->progress(), nullptr);

    // Two records would ask for a choice; cancelled, nothing asks and nothing is filled.
    e.editor->isbnSearchBox()->setText(QStringLiteral("2-000000000"));
    e.editor->searchIsbn();
    ProgressWindow* progress = e.editor->isbnSearch()->progress();
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->cancelButton(), nullptr);
    EXPECT_EQ(progress->cancelButton()->text(), QStringLiteral("取消"));
    progress->cancelButton()->click();
    EXPECT_FALSE(e.editor->isbnSearch()->isSearching());
    QStringList statusTexts;
    for (const QLabel* label : e.editor->findChildren<QLabel*>())
        statusTexts << label->text();
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("等待搜索......")));
    QTest::qWait(1700);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(e.fills, 1);
    EXPECT_EQ(none.unexpected, 0);
    e.editor->close();
}

// A server that cannot be reached is named, never taken for "no record found", and its ISBN
// is not reported as missing; meanwhile the progress window keeps the text of the search step
// and the status line follows the retrieval.
TEST(LookupWindowTest, AnUnreachableServerIsNamedAndNotTakenForNoRecord) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    Z3950Target nowhere;
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = closed.serverPort();
    nowhere.database = QStringLiteral("Default");
    nowhere.timeoutSeconds = 3;
    closed.close();
    auto remote = Database::openMemory();
    createRemoteCatalogue(*remote);
    BookEditorSettings settings;
    settings.lookup.remote = remote.get();
    settings.lookup.z3950 = nowhere;
    EditorOnNewLibrary e(QStringLiteral("editor-unreachable"), settings);
    QSignalSpy finished(e.editor->isbnSearch()->z3950(), &Z3950Search::finished);
    ModalAnswers answers;
    answers.button(QMessageBox::Ok);

    e.editor->isbnSearchBox()->setText(QStringLiteral("9787111123456"));
    e.editor->searchIsbn();
    ProgressWindow* progress = e.editor->isbnSearch()->progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->label(), QStringLiteral("系统正在连接到服务器2搜索，请稍后......"));
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("无法连接Z39.50服务器：")))
        << answers.texts[0].toStdString();
    EXPECT_EQ(e.fills, 0);
    EXPECT_EQ(remote->scalar(QStringLiteral("select count(*) from [NotFind]")).toInt(), 0);
    QStringList statusTexts;
    for (const QLabel* label : e.editor->findChildren<QLabel*>())
        statusTexts << label->text();
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("等待搜索......")));
    e.editor->close();
}

// A second search replaces the first: a title found in the remote catalogue is filled, and
// the Z39.50 search it cancelled never overwrites it.
TEST(LookupWindowTest, ASecondSearchCancelsTheRunningOne) {
    Ztest server;
    CANGSHU_REQUIRE_ZTEST(server);
    auto remote = Database::openMemory();
    createRemoteCatalogue(*remote);
    remote->execute(
        QStringLiteral("insert into [bookinfo] ([IsbnNo],[Title],[Author]) "
                       "values (?,?,?)"),
        {QStringLiteral("9787020024759"), QStringLiteral("边城集"), QStringLiteral("沈从文")});
    BookEditorSettings settings;
    settings.titleSearch = true;
    settings.lookup.remote = remote.get();
    settings.lookup.z3950 = server.target(QStringLiteral("Default?search-delay=0.5"));
    EditorOnNewLibrary e(QStringLiteral("editor-second"), settings);
    QSignalSpy finished(e.editor->isbnSearch()->z3950(), &Z3950Search::finished);
    ModalAnswers none;

    e.editor->isbnSearchBox()->setText(QStringLiteral("1-000000000"));
    e.editor->searchIsbn();
    ASSERT_TRUE(e.editor->isbnSearch()->isSearching());
    e.editor->titleSearchBox()->setText(QStringLiteral("边城"));
    e.editor->searchTitle();
    EXPECT_EQ(e.text(QStringLiteral("书籍名称")), QStringLiteral("边城集"));
    QTest::qWait(1200);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(e.text(QStringLiteral("书籍名称")), QStringLiteral("边城集"));
    EXPECT_EQ(none.unexpected, 0);
    e.editor->close();
}

// "点击搜书名" and Enter in the title box: the typed text is checked, rows beginning with it
// are offered in "选择查询到的书籍", and the chosen one fills the book.
TEST(LookupWindowTest, TheTitleSearchChoosesAmongRemoteRowsAndFillsTheBook) {
    auto remote = Database::openMemory();
    createRemoteCatalogue(*remote);
    for (const auto& [isbn, title] :
         {std::pair{"9787530212004", "平凡的世界"}, std::pair{"9787530212011", "平凡的人生"},
          std::pair{"9787020024759", "边城"}})
        remote->execute(QStringLiteral("insert into [bookinfo] ([IsbnNo],[Title]) values (?,?)"),
                        {QString::fromLatin1(isbn), QString::fromUtf8(title)});
    BookEditorSettings settings;
    settings.titleSearch = true;
    settings.lookup.remote = remote.get();
    EditorOnNewLibrary e(QStringLiteral("editor-title"), settings);
    auto* button = e.editor->findChild<QPushButton*>(QStringLiteral("点击搜书名"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QLineEdit* box = e.editor->titleSearchBox();

    for (const auto& [typed, message] :
         {std::pair{"", "请输入书名！"}, std::pair{"边", "书名太短！"},
          std::pair{"无此书名", "未找到匹配记录！"}}) {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        box->setText(QString::fromUtf8(typed));
        button->click();
        EXPECT_EQ(answers.texts, QStringList{QString::fromUtf8(message)});
    }
    EXPECT_EQ(e.text(QStringLiteral("书籍名称")), QString());

    {
        QString title;
        ModalAnswers answers;
        answers.then([&title](QWidget* w) {
            auto* chooser = qobject_cast<RowChooser*>(w);
            ASSERT_NE(chooser, nullptr);
            title = chooser->windowTitle();
            chooser->grid()->selectRow(1);
            chooser->choose();
        });
        box->setText(QStringLiteral("平凡"));
        button->click();
        EXPECT_EQ(title, QStringLiteral("选择查询到的书籍"));
    }
    EXPECT_EQ(e.text(QStringLiteral("书籍名称")), QStringLiteral("平凡的人生"));
    EXPECT_EQ(e.text(QStringLiteral("标准ISBN")), QStringLiteral("9787530212011"));
    EXPECT_TRUE(box->text().isEmpty());

    // Enter in the box: one row is taken without asking.
    ModalAnswers none;
    box->setText(QStringLiteral("边城"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(none.unexpected, 0);
    EXPECT_EQ(e.text(QStringLiteral("书籍名称")), QStringLiteral("边城"));
    e.editor->close();
}

} // namespace cangshu::test
