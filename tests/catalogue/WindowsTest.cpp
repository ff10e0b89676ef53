/*
 * Drives the cataloguing windows and editors with key events, button clicks and queued answers to
 * the dialogs they open, then checks both what the widgets show and what reached the tables. The
 * fixture gives each test its own Home folder. Its helpers send events to whichever widget has
 * focus at that moment, so each expectation rests on where the previous key left the focus.
 * ModalAnswers answers the message boxes and dialogs opened inside its scope and records their
 * texts. InstalledOpener stands in for the shell's window opener and records or serves the windows
 * a window asks for.
 */
#include "CatalogueFixture.h"
#include "InstalledOpener.h"
#include "ModalAnswers.h"
#include "catalogue/BookEditSession.h"
#include "catalogue/PeriodicalEditSession.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/BookWindow.h"
#include "catalogue/ui/ClassTreeWidget.h"
#include "catalogue/ui/ClassTreeWindow.h"
#include "catalogue/ui/ItemDetailPanel.h"
#include "catalogue/ui/PeriodicalEditor.h"
#include "catalogue/ui/PeriodicalWindow.h"
#include "catalogue/ui/PublisherWindow.h"
#include "catalogue/ui/RecordEditor.h"
#include "core/DemoLibrary.h"
#include "core/Home.h"
#include "core/Numbering.h"
#include "listtools/Marking.h"
#include "lookup/RemoteCatalogue.h"
#include "queries/ui/HistoryWindow.h"
#include "queries/ui/QueryWindows.h"
#include "widgets/CameraRequest.h"
#include "widgets/ConditionBuilder.h"
#include "widgets/DataGrid.h"
#include "widgets/PickList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace cangshu::test {
namespace {

class WindowsTest : public CatalogueTest {
protected:
    // The static counter gives each test a different folder (win-1, win-2, …) in the same
    // temporary folder, so files written by one test never show up in another.
    void SetUp() override {
        CatalogueTest::SetUp();
        m_home = Home(temporaryFolder() + QStringLiteral("/win-%1").arg(++s_homes));
        QDir().mkpath(m_home.root());
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Typed as key events carrying text, as an input method delivers Chinese.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focused(), &press);
        }
    }
    // Press and release are each sent to the focus as it is at that moment. When the press moves
    // the focus, the release goes to the new widget, as it would from a real keyboard.
    static void key(int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(focused(), &release);
    }
    static void enter() { key(Qt::Key_Return); }
    // Finds the save button by its object name. It expects exactly one message, and the Ok queued
    // here closes it.
    static void save(BookEditor& editor) {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        editor.findChild<QPushButton*>(QStringLiteral("保存信息(&S)"))->click();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("保存成功！")});
    }
    static QString name(QWidget* w) { return w ? w->objectName() : QStringLiteral("<none>"); }
    // Reads the number counter row. Tests compare it before and after to show that adding a book
    // advances it by one and that changing a book leaves it alone.
    qint64 counter() {
        return db().scalar(QStringLiteral("select [编号值] from [系统信息]")).toLongLong();
    }
    Home m_home;
    static inline int s_homes = 0;
};

TEST_P(WindowsTest, EditorAddsAndChangesABookFromTheKeyboard) {
    // This publisher's ISBN prefix matches the digits after 978 in the ISBN typed below, so Enter
    // on the ISBN field fills the publisher and its place.
    db().execute(
        QStringLiteral("insert into [出版社] ([ISBN],[出版社名称],[出版地]) values (?,?,?)"),
        {QStringLiteral("7-5327"), QStringLiteral("上海译文出版社"), QStringLiteral("上海")});
    addClass(0, QStringLiteral("I247"), QStringLiteral("新体小说"));
    const qint64 start = counter();
    BookEditSession session(db(), true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditor editor(db(), m_home, session, {});
    session.beginInsert();
    editor.setWindowTitle(BookEditor::addTitle());
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_TRUE(editor.optionsPanel()->isVisible());
    // The add form starts in the search box. Every step below depends on this starting point.
    ASSERT_EQ(focused(), editor.isbnSearchBox());

    enter(); // empty search box: on to the book number
    EXPECT_EQ(name(focused()), QStringLiteral("书籍编号"));
    enter(); // empty number: issued
    const QString issued = session.text(QStringLiteral("书籍编号"));
    EXPECT_FALSE(issued.isEmpty());
    EXPECT_EQ(name(focused()), QStringLiteral("标准ISBN"));
    type(QStringLiteral("9787532712345"));
    enter();
    EXPECT_EQ(name(focused()), QStringLiteral("书籍名称"));
    // Filled from the publisher table by the prefix of the typed ISBN, not by typing.
    EXPECT_EQ(static_cast<QLineEdit*>(editor.field(QStringLiteral("出版社名")))->text(),
              QStringLiteral("上海译文出版社"));
    type(QStringLiteral("围城"));
    enter();
    EXPECT_EQ(name(focused()), QStringLiteral("当前本数"));
    enter();
    EXPECT_EQ(name(focused()), QStringLiteral("出版社名"));
    enter(); // it has text: on to the author
    EXPECT_EQ(name(focused()), QStringLiteral("作者信息"));
    type(QStringLiteral("钱钟书"));
    enter();
    enter(); // 出版地点 kept from the publisher
    EXPECT_EQ(name(focused()), QStringLiteral("书籍价格"));
    type(QStringLiteral("19.50"));
    // Down through the form to the class number.
    for (const char16_t* next :
         {u"书籍页码", u"出版日期", u"书籍开本", u"所属语种", u"配送物品", u"书籍版次", u"印刷版面",
          u"所属丛书", u"藏书总量", u"馆内剩余", u"中图分类"}) {
        key(Qt::Key_Down);
        ASSERT_EQ(name(focused()), QString::fromUtf16(next));
    }
    type(QStringLiteral("I247"));
    enter();
    EXPECT_EQ(name(focused()), QStringLiteral("分类名称"));
    // The sequence is 1 because no book in I247 exists yet, so the call number is the class, a
    // slash and 1.
    EXPECT_EQ(static_cast<QLineEdit*>(editor.field(QStringLiteral("索书号")))->text(),
              QStringLiteral("I247/1"));
    save(editor);
    EXPECT_TRUE(editor.saved());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(counter(), start + 1);

    const auto row = db().row(QStringLiteral("select * from [书籍资料]"));
    ASSERT_TRUE(row);
    const qint64 id = row->value(QStringLiteral("ID")).toLongLong();
    // 拼音 is expected to be the initials of the title's pinyin, and 出版地点 is expected to come from
    // the publisher row rather than from typing.
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("书籍编号"), issued},
        {QStringLiteral("标准ISBN"), QStringLiteral("9787532712345")},
        {QStringLiteral("书籍名称"), QStringLiteral("围城")},
        {QStringLiteral("拼音"), QStringLiteral("WC")},
        {QStringLiteral("出版社名"), QStringLiteral("上海译文出版社")},
        {QStringLiteral("出版地点"), QStringLiteral("上海")},
        {QStringLiteral("作者信息"), QStringLiteral("钱钟书")},
        {QStringLiteral("中图分类"), QStringLiteral("I247")},
        {QStringLiteral("分类名称"), QStringLiteral("新体小说")},
        {QStringLiteral("种次号"), QStringLiteral("1")},
        {QStringLiteral("索书号"), QStringLiteral("I247/1")},
        {QStringLiteral("在馆状态"), QStringLiteral("在馆")}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(row->value(column).toString(), value) << column.toStdString();
    // The price is compared as a number, since the column does not keep the typed text "19.50".
    EXPECT_DOUBLE_EQ(row->value(QStringLiteral("书籍价格")).toDouble(), 19.5);
    EXPECT_EQ(row->value(QStringLiteral("入库时间")).toDate(), today());

    // Change: no options panel, no recall; the title changes and nothing else is added.
    ASSERT_TRUE(session.beginEdit(id));
    editor.setWindowTitle(BookEditor::changeTitle());
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_FALSE(editor.optionsPanel()->isVisible());
    // On the change form, three Down presses from the first field reach the title. The count
    // depends on the form's Down links.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(name(focused()), QStringLiteral("书籍名称"));
    // The existing text is selected so that the typed characters replace it rather than being
    // added to it.
    static_cast<QLineEdit*>(focused())->selectAll();
    type(QStringLiteral("围城（新版）"));
    enter();
    save(editor);
    EXPECT_TRUE(editor.saved());
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select [书籍名称] from [书籍资料]")).toString(),
              QStringLiteral("围城（新版）"));
    // A change stores the row again without issuing a number, so the counter stays where the
    // insert left it.
    EXPECT_EQ(counter(), start + 1);
}

// "视频拍照" asks the shell's camera window for a picture under the book number; the saved
// picture becomes the cover, and the camera closes with the editor. Periodicals keep the file.
TEST_P(WindowsTest, TheCameraTakesTheCoverUnderTheNumberAndClosesWithTheEditor) {
    QList<CameraRequest> requests;
    // Only the camera window may be asked for. Each request is kept so the test can act as the
    // camera: it checks the number sent, answers through saved, and sees the hide request.
    test::InstalledOpener opener([&](const QString& key, const QVariant& argument, QWidget*) {
        ASSERT_EQ(key, kCameraWindow);
        requests << argument.value<CameraRequest>();
    });
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    QDir().mkpath(m_home.coverFolder());

    struct Case {
        bool periodical;
        const char* caption;
        const char* missing;
        const char* numberColumn;
    };
    // Both cases run the same steps. Only the editor class, the session, the button caption, the
    // refusal text and the number column differ.
    for (const Case& c : {Case{false, "视频拍照", "请先输入书籍编号！", "书籍编号"},
                          Case{true, "视频照相", "请先输入期刊编号！", "期刊编号"}}) {
        SCOPED_TRACE(c.caption);
        requests.clear();
        BookEditSession books(db(), true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
        PeriodicalEditSession periodicals(db(), true);
        std::unique_ptr<RecordEditor> editor;
        if (c.periodical)
            editor = std::make_unique<PeriodicalEditor>(db(), m_home, periodicals,
                                                        RecordEditorSettings{});
        else
            editor = std::make_unique<BookEditor>(db(), m_home, books, RecordEditorSettings{});
        // One reference serves both kinds, so the rest of the loop does not branch on the session
        // type.
        RecordEditSession& session =
            c.periodical ? static_cast<RecordEditSession&>(periodicals) : books;
        session.beginInsert();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        auto* camera = editor->findChild<QPushButton*>(QString::fromUtf8(c.caption));
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(camera->isEnabled());

        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // With the number field still empty, the click gives the message and sends no request.
        camera->click(); // no number yet
        EXPECT_EQ(answers.texts, QStringList{QString::fromUtf8(c.missing)});
        EXPECT_TRUE(requests.isEmpty());

        const QString column = QString::fromUtf8(c.numberColumn);
        auto* number = static_cast<QLineEdit*>(editor->field(column));
        QTest::keyClicks(number, QStringLiteral("C1"));
        camera->click();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().save,
                  c.periodical ? CameraRequest::Save::Periodical : CameraRequest::Save::Book);
        EXPECT_EQ(requests.first().number(), QStringLiteral("C1"));

        // The camera window saved "C1.jpg" into the cover folder.
        const QString file = m_home.coverFolder() + QStringLiteral("/C1.jpg");
        // Plays the camera window's part: it writes the JPEG where the camera would, then reports
        // the path and the bytes through the request's saved callback.
        ASSERT_TRUE(frame.save(file, "JPG", 75));
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        requests.first().saved(file, read.readAll());
        EXPECT_FALSE(editor->picture()->pixmap().isNull());
        EXPECT_EQ(session.text(QStringLiteral("图片")), QStringLiteral("C1.jpg"));
        EXPECT_EQ(number->text(), QStringLiteral("C1")); // what was typed stays
        // Only the book session is checked for image bytes. The periodical case is checked only
        // for the file name.
        if (!c.periodical) {
            EXPECT_FALSE(session.value(QStringLiteral("bookimage")).toByteArray().isEmpty());
        }

        // Closing the editor sends a second request with no number, which is the one that hides
        // the camera.
        editor->reject();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_FALSE(requests.last().number); // hides the camera
    }
}

// Alt+Down opens a drop-down's list; Enter on the chosen item takes it and moves on.
// "搜索" and Enter take the ISBN to the remote catalogue (a real service database) when the library
// has no such book, and fills the edited book from bookinfo; a short ISBN is refused.
TEST_P(WindowsTest, IsbnSearchFillsTheBookFromTheRemoteCatalogue) {
    QString error;
    // The remote catalogue is a separate SQLite file in the test's home, created with the
    // catalogue's tables and holding one bookinfo row.
    auto remote = Database::openSqlite(m_home.root() + QStringLiteral("/remote.db"), true, &error);
    ASSERT_TRUE(remote) << error.toStdString();
    createRemoteCatalogue(*remote);
    remote->execute(QStringLiteral("insert into [bookinfo] ([IsbnNo],[ISBN],[Title],[Author],"
                                   "[Price],[ClassCode],[Keywords]) values (?,?,?,?,?,?,?)"),
                    {QStringLiteral("9787111123456"), QStringLiteral("978-7-111-12345-6"),
                     QStringLiteral("平凡的世界"), QStringLiteral("路遥"), QStringLiteral("25.00"),
                     QStringLiteral("I247"), QStringLiteral("小说")});
    BookEditSession session(db(), true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditorSettings settings;
    settings.lookup.library = &db();
    settings.lookup.remote = remote.get();
    BookEditor editor(db(), m_home, session, settings);
    session.beginInsert();
    editor.setWindowTitle(BookEditor::addTitle());
    editor.show();
    auto* search = editor.findChild<QPushButton*>(QStringLiteral("搜索"));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isEnabled());
    auto text = [&editor](const char16_t* column) {
        auto* box = qobject_cast<QLineEdit*>(editor.field(QString::fromUtf16(column)));
        return box ? box->text() : QStringLiteral("<none>");
    };

    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // A six-digit ISBN is refused with the message, and nothing is filled in.
        editor.isbnSearchBox()->setText(QStringLiteral("978711"));
        search->click();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请输入13位ISBN号，不需要横线！")});
        EXPECT_EQ(text(u"书籍名称"), QString());
    }
    // Enter in the box runs the same search.
    ModalAnswers none;
    editor.isbnSearchBox()->setText(QStringLiteral("9787111123456"));
    editor.isbnSearchBox()->setFocus();
    QTest::keyClick(editor.isbnSearchBox(), Qt::Key_Return);
    EXPECT_EQ(none.unexpected, 0);
    EXPECT_EQ(text(u"书籍名称"), QStringLiteral("平凡的世界"));
    EXPECT_EQ(text(u"作者信息"), QStringLiteral("路遥"));
    EXPECT_EQ(text(u"标准ISBN"), QStringLiteral("9787111123456"));
    // The class code from bookinfo becomes the call number I247/1, since the library has no book
    // in that class.
    EXPECT_EQ(text(u"索书号"), QStringLiteral("I247/1"));
    // The search box is emptied after a fill, ready for the next ISBN.
    EXPECT_TRUE(editor.isbnSearchBox()->text().isEmpty());
    editor.close();
}

TEST_P(WindowsTest, EditorDropDownsOpenWithAltDown) {
    db().execute(QStringLiteral("insert into [书籍开本] ([书籍开本]) values ('16开'), ('32开')"));
    BookEditSession session(db(), true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditor editor(db(), m_home, session, {});
    session.beginInsert();
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto* size = qobject_cast<QComboBox*>(editor.field(QStringLiteral("书籍开本")));
    ASSERT_TRUE(size);
    ASSERT_GE(size->count(), 2);
    size->setFocus();
    // With Alt, Down opens the list. The ASSERT below shows it did not move the focus to the next
    // field as a plain Down would.
    QTest::keyClick(size, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(size->view()->isVisible()); // the list, not the next field
    QTest::keyClick(size->view(), Qt::Key_Down);
    QTest::keyClick(size->view(), Qt::Key_Return);
    EXPECT_FALSE(size->view()->isVisible());
    // Down then Enter in the open list picks an item. The session takes the combo's current text,
    // and focus goes on to the next field.
    EXPECT_EQ(session.text(QStringLiteral("书籍开本")), size->itemText(size->currentIndex()));
    EXPECT_EQ(name(focused()), QStringLiteral("所属语种"));

    // The usual publisher's name is shown whole.
    auto* publisher = qobject_cast<QLineEdit*>(editor.field(QStringLiteral("出版社名")));
    ASSERT_TRUE(publisher);
    // The field must be at least as wide as this name's advance width in its own font.
    EXPECT_GE(publisher->width(),
              publisher->fontMetrics().horizontalAdvance(QStringLiteral("人民文学出版社")));
}

TEST_P(WindowsTest, EditorOptionsExcludeEachOtherAndSetTheSequenceChoice) {
    BookEditSession session(db(), false, {});
    BookEditor editor(db(), m_home, session, {});
    session.beginInsert();
    editor.show();
    QCheckBox* copies = editor.option(QStringLiteral("书籍为复本："));
    QCheckBox* parts = editor.option(QStringLiteral("书籍为上、下册录入"));
    // Checking the two-parts option after the copies option clears the copies option. Two-parts
    // entry then selects the same-sequence choice, and clearing it goes back to the rising
    // sequence.
    copies->setChecked(true);
    parts->setChecked(true);
    EXPECT_FALSE(copies->isChecked());
    EXPECT_TRUE(editor.sequenceSame()->isChecked());
    EXPECT_EQ(editor.saveOptions().kind, SaveOptions::Kind::TwoParts);
    parts->setChecked(false);
    EXPECT_TRUE(editor.sequenceRising()->isChecked());
    // Title-per-row mode: the copy counts can be typed.
    EXPECT_FALSE(static_cast<QLineEdit*>(editor.field(QStringLiteral("藏书总量")))->isReadOnly());
    // Rejecting the editor takes the session back out of insert mode.
    editor.reject();
    EXPECT_EQ(session.state(), BookEditSession::State::Browse);
}

// The editor is not about books: a periodical form of a few fields moves as its table says,
// offers "复制上本信息" instead of the options panel and has no 种次号 choice.
TEST_P(WindowsTest, AnEditorOfAnotherKindFollowsItsFieldTable) {
    using namespace Qt::StringLiterals;
    // The form is built in the test. In each field the last three names are the fields that Enter,
    // Down and Up move to, as the moves checked below bear out.
    RecordForm form;
    form.addTitle = u"添加新期刊资料"_s;
    form.changeTitle = u"修改期刊资料"_s;
    form.fieldsPerRow = 2;
    form.copyNextCaption = u"复制上本信息"_s;
    using F = FormField;
    form.fields = {
        F(u"期刊编号："_s, u"期刊编号"_s, u"标准ISSN"_s, u"标准ISSN"_s)
            .doing(EnterAction::Number)
            .with(FieldAid::IssueNumber),
        F(u"标准ISSN："_s, u"标准ISSN"_s, u"期刊名称"_s, u"期刊名称"_s, u"期刊编号"_s),
        F(u"期刊名称："_s, u"期刊名称"_s, u"期刊刊期"_s, u"期刊刊期"_s, u"标准ISSN"_s),
        F(u"期刊刊期："_s, u"期刊刊期"_s, {}, {}, u"期刊名称"_s)
            .as(FieldControl::FixedList, {u"月刊"_s, u"季刊"_s}),
        F(u"内容附注："_s, u"备注信息"_s).as(FieldControl::Memo),
    };
    RecordRules rules;
    // 期刊名称 is carried into the next record once this one is saved. The check below reads it back
    // while 标准ISSN comes back empty.
    rules.carriedColumns = {u"期刊名称"_s};
    RecordEditSession session(db(), ItemKind::periodicals(), rules, true, {});
    RecordEditor editor(db(), m_home, session, form, {});
    session.beginInsert();
    editor.setWindowTitle(form.addTitle);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_FALSE(editor.optionsPanel()->isVisible());
    EXPECT_FALSE(editor.sequenceRising()->isVisible());
    ASSERT_EQ(name(focused()), u"期刊编号"_s);

    enter(); // empty number: a periodical number is issued
    const QString issued = session.text(u"期刊编号"_s);
    // The number issued on Enter must equal what Numbering reports as the next periodical number.
    EXPECT_EQ(issued, Numbering(db()).nextNumber(NumberKind::Periodical));
    EXPECT_EQ(name(focused()), u"标准ISSN"_s);
    type(u"1002-8439"_s);
    enter();
    EXPECT_EQ(name(focused()), u"期刊名称"_s);
    type(u"读者"_s);
    key(Qt::Key_Down);
    EXPECT_EQ(name(focused()), u"期刊刊期"_s);
    key(Qt::Key_Up);
    EXPECT_EQ(name(focused()), u"期刊名称"_s);

    // With this box ticked, saving keeps the editor open for another periodical instead of closing
    // it.
    editor.findChild<QCheckBox*>(u"复制上本信息"_s)->setChecked(true);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        editor.findChild<QPushButton*>(u"保存信息(&S)"_s)->click();
        EXPECT_EQ(answers.texts, QStringList{u"保存成功！"_s});
    }
    // Still open for the next periodical, which keeps the title and gets a number of its own.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(name(editor.focusWidget()), u"期刊编号"_s);
    EXPECT_EQ(static_cast<QLineEdit*>(editor.field(u"期刊名称"_s))->text(), u"读者"_s);
    EXPECT_TRUE(static_cast<QLineEdit*>(editor.field(u"标准ISSN"_s))->text().isEmpty());
    // The next record gets its own number, not the one just stored.
    EXPECT_NE(session.text(u"期刊编号"_s), issued);
    editor.reject();
    EXPECT_EQ(session.state(), RecordEditSession::State::Browse);
    // Only the first periodical reached the table. The second was abandoned by reject.
    const auto row = db().row(u"select * from [期刊资料]"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(u"期刊编号"_s).toString(), issued);
    EXPECT_EQ(row->value(u"标准ISSN"_s).toString(), u"1002-8439"_s);
    EXPECT_EQ(count(u"select count(*) from [期刊资料]"_s), 1);
}

// A misspelt target in the field table would silently stop the keyboard flow there.
TEST(BookFormTest, EveryMoveNamesAFieldOfTheForm) {
    // Runs over both built-in forms. Columns must be unique, every Enter, Down or Up target must
    // be empty or a column of the same form, and both pick targets must be columns; an empty pick
    // target fails.
    for (const RecordForm& form : {ItemKind::books().editor, ItemKind::periodicals().editor}) {
        SCOPED_TRACE(form.addTitle.toStdString());
        QSet<QString> columns;
        for (const FormField& f : form.fields)
            columns.insert(f.column);
        EXPECT_EQ(columns.size(), form.fields.size());
        for (const FormField& f : form.fields)
            for (const QString& target : {f.next, f.down, f.up})
                EXPECT_TRUE(target.isEmpty() || columns.contains(target))
                    << f.column.toStdString() << " -> " << target.toStdString();
        for (const QString& target : {form.afterClassPick, form.afterPublisherPick})
            EXPECT_TRUE(columns.contains(target)) << target.toStdString();
    }
}

TEST_P(WindowsTest, BookWindowPagesTheDemoLibraryAndFiltersByClass) {
    ASSERT_TRUE(addDemoLibrary(db(), today()));
    // With ten rows to a page, the page count is (total+9)/10; for example, 23 books give 3 pages.
    db().execute(QStringLiteral("update [参数设置] set [分页记录]=10"));
    const qint64 total = count(QStringLiteral("select count(*) from [书籍资料]"));
    BookWindow window(db(), m_home);
    window.setSettings({true, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
    window.show();
    // The list window's marking commands and the window's batch repairs share one menu.
    ASSERT_NE(window.button(QStringLiteral("选中操作")), nullptr);
    // Five actions: the list's marking commands together with this window's batch repairs.
    EXPECT_EQ(window.button(QStringLiteral("选中操作"))->menu()->actions().size(), 5);
    EXPECT_EQ(window.grid()->model()->rowCount(), std::min<qint64>(10, total));
    QCoreApplication::processEvents(); // the footer follows the load
    const int numberColumn = window.grid()->model()->columnOfField(QStringLiteral("书籍编号"));
    EXPECT_EQ(window.grid()->footerText(numberColumn), QStringLiteral("本页合计"));
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("1/%1").arg((total + 9) / 10));
    EXPECT_EQ(window.counterText(QStringLiteral("总行数：")), QString::number(total));
    EXPECT_TRUE(window.counterText(QStringLiteral("图书总价")).startsWith(QStringLiteral("￥ ")));
    // Loading the window writes the class tree cache file into the home.
    EXPECT_TRUE(QFile::exists(m_home.path(QStringLiteral("excel/tree.txt"))));
    window.nextPage();
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("2/%1").arg((total + 9) / 10));

    // A top-level class lists the books of every class below it.
    QTreeWidgetItem* all = window.classTree()->topLevelItem(0);
    ASSERT_EQ(all->text(0), QStringLiteral("全部图书"));
    QTreeWidgetItem* first = all->child(0);
    // The node's number is compared as a prefix of the class code, so the count covers the class
    // and all its sub-classes.
    const QString number = splitNodeText(first->text(0)).number;
    window.classClicked(first);
    EXPECT_EQ(
        window.pager().total(),
        count(QStringLiteral("select count(*) from [书籍资料] where substr([中图分类],1,?)=?"),
              {number.size(), number}));
    window.classClicked(all);
    EXPECT_EQ(window.pager().total(), total);

    // Search for nothing: the grid stays, the message is the system's.
    window.searchBar()->textBox()->setText(QStringLiteral("no such isbn"));
    // A search with no hits still returns true. It leaves a total of 0, and the page label shows
    // 0/0.
    EXPECT_TRUE(window.search());
    EXPECT_EQ(window.pager().total(), 0);
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("0/0"));
}

// The builder's sort terms order a paged list across its pages, ties broken by the ID, and
// the order holds when the page is listed again.
TEST_P(WindowsTest, APagedWindowKeepsTheBuildersSortTerms) {
    // Prices 5,3,3,4,2,0 for B1..B6. The term price > 0 drops B6. Sorting by price descending
    // gives B1, B4, then B2 and B3, whose tie is broken by ID, then B5. With two rows to a page
    // that makes three pages.
    const char* prices[] = {"5", "3", "3", "4", "2", "0"};
    for (int i = 0; i < 6; ++i)
        addBook({{QStringLiteral("书籍编号"), QStringLiteral("B%1").arg(i + 1)},
                 {QStringLiteral("书籍价格"), QString::fromUtf8(prices[i])}});
    db().execute(QStringLiteral("update [参数设置] set [分页记录]=2"));
    BookWindow window(db(), m_home);
    window.show();
    ModalAnswers answers;
    // The callback drives the condition builder dialog when advancedQuery opens it: one term, one
    // sort, then confirm.
    answers.then([](QWidget* dialog) {
        auto* b = qobject_cast<ConditionBuilder*>(dialog);
        ASSERT_NE(b, nullptr);
        b->chooseColumn(QStringLiteral("书籍价格"));
        b->comparisonBox()->setCurrentText(QStringLiteral(">"));
        b->numberValue()->setText(QStringLiteral("0"));
        ASSERT_TRUE(b->addTerm());
        b->sortColumnBox()->setCurrentText(QStringLiteral("书籍价格"));
        b->sortDirectionBox()->setCurrentIndex(1); // 降序
        ASSERT_TRUE(b->addSort());
        b->confirm();
    });
    window.advancedQuery();
    EXPECT_EQ(answers.unexpected, 0);
    const auto page = [&] {
        QStringList numbers;
        for (int r = 0; r < window.grid()->model()->rowCount(); ++r)
            numbers << window.grid()->model()->fieldValue(r, QStringLiteral("书籍编号")).toString();
        return numbers;
    };
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(page(), (QStringList{"B1", "B4"}));
    window.nextPage();
    EXPECT_EQ(page(), (QStringList{"B2", "B3"}));
    window.lastPage();
    EXPECT_EQ(page(), QStringList{"B5"});
    window.previousPage();
    EXPECT_EQ(page(), (QStringList{"B2", "B3"}));
    window.refreshPage();
    EXPECT_EQ(page(), (QStringList{"B2", "B3"}));
    EXPECT_EQ(window.counterText(QStringLiteral("总行数：")), QStringLiteral("5"));
}

// The grid pop-up opens the loan or return query on the current book, searched by its
// number; a book on the shelf has no borrower to show.
TEST_P(WindowsTest, BookPopUpOpensTheLoanAndReturnQueriesOnTheCurrentBook) {
    db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型]) "
                                "values ('R001','张三','学生')"));
    // addBook returns the new row's ID, which lend uses as the book reference in the loan list.
    const auto book = [&](const char* number, const char* status, int total, int shelf) {
        return addBook({{QStringLiteral("书籍编号"), QString::fromUtf8(number)},
                        {QStringLiteral("书籍名称"), QStringLiteral("书")},
                        {QStringLiteral("在馆状态"), QString::fromUtf8(status)},
                        {QStringLiteral("藏书总量"), total},
                        {QStringLiteral("馆内剩余"), shelf}});
    };
    const auto lend = [&](qint64 id) {
        db().execute(QStringLiteral("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],"
                                    "[应还日期]) values ('R001',?,?,?)"),
                     {id, today(), today().addDays(30)});
    };
    book("B1", "在馆", 1, 1);
    lend(book("B2", "借出", 1, 1));
    // Several copies to a row: the status stays "在馆" while one of them is out.
    lend(book("B3", "在馆", 2, 1));
    // Every book gets one past loan in the return list, so each history query finds exactly one
    // row.
    db().execute(QStringLiteral("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],"
                                "[归还日期]) select 'R001',[ID],?,? from [书籍资料]"),
                 {today().addDays(-40), today().addDays(-10)});

    // The shell opens the loan and return queries the book window asks for.
    QVariantMap summary; // the book statistics' argument
    // The statistics request is only captured. Loan and return query requests are served by
    // opening the real history window, with BookReturnFind getting the returns list.
    test::InstalledOpener opener([&](const QString& key, const QVariant& argument, QWidget* owner) {
        if (key == QStringLiteral("BookSummary")) {
            summary = argument.toMap();
            return;
        }
        showHistoryFor(db(), m_home,
                       key == QStringLiteral("BookReturnFind")
                           ? HistoryList::returnsOf(ItemKind::books())
                           : HistoryList::loansOf(ItemKind::books()),
                       argument, owner);
    });
    BookWindow window(db(), m_home);
    const auto action = [&](const char* caption) -> QAction* {
        for (QAction* a : window.gridPopup()->actions())
            if (a->text() == QString::fromUtf8(caption))
                return a;
        return nullptr;
    };
    ASSERT_TRUE(action("查看图片") && action("查询借阅者") && action("查询历史借阅记录"));
    // "统计汇总" hands the statistics the list's condition as it stands.
    ASSERT_TRUE(action("统计汇总"));
    // The list's predicate and its two parameters are what the statistics receive. list({})
    // afterwards lists all books again.
    ASSERT_TRUE(window.list({QStringLiteral("[书籍编号]=? or [书籍编号]=?"),
                             {QStringLiteral("1"), QStringLiteral("2")}}));
    action("统计汇总")->trigger();
    EXPECT_EQ(summary.value(QStringLiteral("predicate")).toString(),
              QStringLiteral("[书籍编号]=? or [书籍编号]=?"));
    EXPECT_EQ(summary.value(QStringLiteral("params")).toList().size(), 2);
    ASSERT_TRUE(window.list({}));

    struct Case {
        bool oneToOne;
        const char* number;
        const char* command;
        const char* opens; // the query window's title; null: the shelf message
    };
    // With one copy to a row, only the lent status counts, so B3 shows the shelf message despite
    // its loan. With several copies to a row, B3 is found because one of its two copies is out.
    const Case cases[] = {
        {true, "B1", "查询借阅者", nullptr},  {true, "B2", "查询借阅者", "书籍借阅查询"},
        {true, "B3", "查询借阅者", nullptr},  {false, "B3", "查询借阅者", "书籍借阅查询"},
        {false, "B1", "查询借阅者", nullptr}, {true, "B1", "查询历史借阅记录", "书籍归还查询"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.command);
        window.setSettings(
            {true, c.oneToOne, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
        window.show();
        GridModel* m = window.grid()->model();
        int row = 0;
        // The book is found by its number, since the grid's row order is not assumed.
        while (row < m->rowCount() &&
               m->fieldValue(row, QStringLiteral("书籍编号")).toString() != c.number)
            ++row;
        ASSERT_LT(row, m->rowCount());
        window.grid()->view()->setCurrentIndex(m->index(row, 0));

        test::ModalAnswers answers;
        QString title, searched;
        int rows = -1;
        if (c.opens) {
            answers.then([&](QWidget* w) {
                auto* query = qobject_cast<HistoryWindow*>(w);
                ASSERT_NE(query, nullptr);
                title = query->windowTitle();
                searched = query->itemNumberBox()->text();
                rows = query->grid()->model()->rowCount();
                // The window is kept for the next time: it wants answering again then.
                query->setProperty("answered", false);
                query->reject();
            });
        } else {
            answers.button(QMessageBox::Ok);
        }
        action(c.command)->trigger();
        // done reports that every queued answer was used, so the expected dialog really opened.
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected, 0);
        if (c.opens) {
            EXPECT_EQ(title, QString::fromUtf8(c.opens));
            EXPECT_EQ(searched, QString::fromUtf8(c.number));
            EXPECT_EQ(rows, 1);
        } else {
            EXPECT_EQ(answers.texts, QStringList{QStringLiteral("此书正在馆内！")});
            EXPECT_EQ(answers.titles, QStringList{QStringLiteral("提示")});
        }
    }
}

// The catalogue window is the kind's: declared over the periodicals with their own counters,
// a cover kept as a file, and deletions that copy nothing, it lists, counts and deletes
// 期刊资料 without touching the books.
TEST_P(WindowsTest, ACatalogueWindowDeclaredForPeriodicalsWorksOnTheirTables) {
    // Each periodical has one copy, on the shelf. The cover, when given, is a file name under
    // bookpic.
    const auto periodical = [&](const QString& number, const QString& status, const char* price,
                                const QString& picture = {}) {
        return db().insert(
            QStringLiteral("insert into [期刊资料] ([期刊编号],[期刊名称],[在馆状态],"
                           "[馆藏总量],[馆内剩余],[期刊价格],[图片],[选中]) "
                           "values (?,?,?,1,1,?,?,FALSE)"),
            {number, QStringLiteral("刊") + number, status, QString::fromUtf8(price), picture},
            QStringLiteral("ID"));
    };
    QDir().mkpath(m_home.path(QStringLiteral("bookpic")));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(m_home.path(QStringLiteral("bookpic/q1.png"))));
    const qint64 first =
        periodical(QStringLiteral("Q1"), QStringLiteral("借出"), "12.5", QStringLiteral("q1.png"));
    periodical(QStringLiteral("Q2"), QStringLiteral("在馆"), "7.5");
    periodical(QStringLiteral("Q3"), QStringLiteral("在馆"), "10");
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
             {QStringLiteral("书籍名称"), QStringLiteral("书")}});
    // Two rows to a page with three periodicals gives two pages.
    db().execute(QStringLiteral("update [参数设置] set [分页记录]=2"));

    PeriodicalWindow window(db(), m_home);
    window.setSettings({true, true, QStringLiteral("期刊名称"), QStringLiteral("admin")});
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("期刊资料管理"));
    EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("1/2"));
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);
    EXPECT_EQ(window.counterText(QStringLiteral("总行数：")), QStringLiteral("3"));
    EXPECT_EQ(window.counterText(QStringLiteral("借出数量：")), QStringLiteral("1"));
    // 12.5 + 7.5 + 10 = 30, shown with two decimals.
    EXPECT_EQ(window.counterText(QStringLiteral("期刊总价")), QStringLiteral("￥ 30.00"));
    // The book kind's counter does not exist on this window.
    EXPECT_EQ(window.counterLabel(QStringLiteral("书籍种类:")), nullptr);
    ASSERT_NE(window.button(QStringLiteral("期刊目录")), nullptr);
    ASSERT_NE(window.detailPanel(), nullptr);
    EXPECT_FALSE(window.detailPanel()->coverOf(first).isNull()) << "the cover is a file";

    // Deleting one a reader holds is refused at once, naming the reader, before any question.
    window.grid()->view()->setCurrentIndex(window.grid()->model()->index(0, 1));
    ASSERT_EQ(window.currentId(), first);
    db().execute(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名]) values (?,?)"),
                 {QStringLiteral("R1"), QStringLiteral("张三")});
    db().execute(QStringLiteral("insert into [期刊借阅清单] ([读者索引],[期刊索引]) values (?,?)"),
                 {QStringLiteral("R1"), first});
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // The loan row makes the deletion fail with the reader's number and name, before any
        // confirmation question.
        EXPECT_FALSE(window.deleteCurrent());
        EXPECT_EQ(answers.texts,
                  QStringList{QStringLiteral("此期刊已经被R1号读者（张三）借出，请先归还！")});
    }
    db().execute(QStringLiteral("delete from [期刊借阅清单]"));

    // Marked out without a loan behind it: asked twice, and nothing is copied to the
    // withdrawals.
    {
        ModalAnswers answers;
        // Two Yes answers: the first carries on past the lent status, and the second confirms the
        // deletion by title.
        answers.button(QMessageBox::Yes).button(QMessageBox::Yes);
        EXPECT_TRUE(window.deleteCurrent());
        EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("此期刊已经被借出！是否继续删除？"),
                                              QStringLiteral("是否确定删除期刊：《刊Q1》？")}));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊资料]")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊注销]")), 0);

    // The batch deletion asks its two plain questions and leaves the books alone.
    db().execute(QStringLiteral("update [期刊资料] set [选中]=TRUE where [期刊编号]='Q2'"));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes).button(QMessageBox::Yes);
        // Only Q2 is marked, so one periodical is left and the book row is untouched.
        EXPECT_TRUE(window.deleteMarked());
        EXPECT_EQ(answers.texts, (QStringList{marking::kConfirmFirst, marking::kConfirmSecond}));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊资料]")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 1);
    EXPECT_EQ(window.counterText(QStringLiteral("总行数：")), QStringLiteral("1"));
}

TEST_P(WindowsTest, ClassTreeWindowStoresBeforeShowingAndRenewsTheCache) {
    ClassTreeWindow window(db(), m_home);
    window.show();
    // The node is stored before it is shown, so it already has a non-zero ID.
    QTreeWidgetItem* top = window.addBeside(QStringLiteral("A"), QStringLiteral("马列"));
    ASSERT_TRUE(top);
    EXPECT_NE(ClassTreeWidget::idOf(top), 0);
    window.tree()->setCurrentItem(top);
    QTreeWidgetItem* child = window.addBelow(QStringLiteral("A1"), QStringLiteral("马克思*恩格斯"));
    ASSERT_TRUE(child);
    EXPECT_EQ(ClassTreeStore(db(), ClassScheme::books()).parentOf(ClassTreeWidget::idOf(child)),
              ClassTreeWidget::idOf(top));
    // A blank class number is refused, and nothing is added.
    EXPECT_EQ(window.addBelow(QStringLiteral(" "), QStringLiteral("x")), nullptr);
    // Accepting the window writes the tree cache, which holds one top node with its child.
    window.accept();
    QList<ClassNode> cached;
    ASSERT_TRUE(readTreeCache(m_home.path(QStringLiteral("excel/tree.txt")), &cached));
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].children[0].name, QStringLiteral("马克思*恩格斯"));
}

// "复制已有书籍" opens the searchable pick list, which the keyboard drives as every chooser:
// Enter in the filter searches, Down goes into the list, Enter chooses. The publisher and the
// class pickers answer the same keys.
TEST_P(WindowsTest, CopyingABookAndThePickersGoByKeyboard) {
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
             {QStringLiteral("书籍名称"), QStringLiteral("围城")}});
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B2")},
             {QStringLiteral("书籍名称"), QStringLiteral("边城")},
             {QStringLiteral("作者信息"), QStringLiteral("沈从文")}});
    BookEditSession session(db(), true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    BookEditor editor(db(), m_home, session, {});
    session.beginInsert();
    editor.setWindowTitle(BookEditor::addTitle());
    editor.show();
    {
        ModalAnswers answers;
        // Searching the filter for 边 leaves one row. Down moves focus into the grid on that row,
        // and Enter chooses it.
        answers.then([](QWidget* w) {
            auto* list = qobject_cast<PickList*>(w);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("选择书籍"));
            list->fieldBox()->setCurrentText(QStringLiteral("书籍名称"));
            list->textBox()->setText(QStringLiteral("边"));
            QTest::keyClick(list->textBox(), Qt::Key_Return);
            EXPECT_EQ(list->grid()->model()->rowCount(), 1);
            QTest::keyClick(list->textBox(), Qt::Key_Down);
            EXPECT_EQ(list->focusWidget(), list->grid()->view());
            EXPECT_EQ(list->grid()->view()->currentIndex().row(), 0);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        editor.findChild<QPushButton*>(QStringLiteral("复制已有书籍"))->click();
        EXPECT_EQ(answers.unexpected, 0);
    }
    EXPECT_EQ(session.text(QStringLiteral("书籍名称")), QStringLiteral("边城"));
    EXPECT_EQ(session.text(QStringLiteral("作者信息")), QStringLiteral("沈从文"));
    // The book number is not copied, so the copy gets a number of its own.
    EXPECT_TRUE(session.text(QStringLiteral("书籍编号")).isEmpty());

    db().execute(
        QStringLiteral("insert into [出版社] ([ISBN],[出版社名称],[出版地]) values (?,?,?)"),
        {QStringLiteral("7-5327"), QStringLiteral("上海译文出版社"), QStringLiteral("上海")});
    PublisherWindow publishers(db());
    publishers.setPickerMode(true);
    publishers.show();
    // Sent as text events without key codes, the way an input method delivers the characters.
    for (const QChar c : QStringLiteral("译文")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(publishers.nameFilter(), &press);
    }
    // Down leaves the filter for the grid, and Enter there accepts the dialog with the row shown.
    QTest::keyClick(publishers.nameFilter(), Qt::Key_Down);
    EXPECT_EQ(publishers.focusWidget(), publishers.grid());
    QTest::keyClick(publishers.grid(), Qt::Key_Return);
    EXPECT_EQ(publishers.result(), QDialog::Accepted);
    ASSERT_TRUE(publishers.chosen());
    EXPECT_EQ(publishers.chosen()->name, QStringLiteral("上海译文出版社"));

    addClass(0, QStringLiteral("I"), QStringLiteral("文学"));
    ClassPicker classes(db(), m_home);
    classes.show();
    // Enter on the selected top node chooses its class number.
    classes.tree()->setCurrentItem(classes.tree()->topLevelItem(0));
    QTest::keyClick(classes.tree(), Qt::Key_Return);
    ASSERT_TRUE(classes.chosen());
    EXPECT_EQ(classes.chosen()->number, QStringLiteral("I"));
}

CANGSHU_ENGINES(WindowsTest);

} // namespace
} // namespace cangshu::test
