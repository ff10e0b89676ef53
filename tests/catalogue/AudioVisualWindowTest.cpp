/*
 * Drives the audio-visual catalogue window and its record editor against each database engine that
 * CANGSHU_ENGINES instantiates. The tests cover listing by class branch and quick search, the
 * advanced query, query mode, the editor's copy-and-continue flow, a refused save, the class and
 * publisher pickers, pictures, deletion and label printing. Each test works in its own Home folder
 * and seeds rows through addItem or plain SQL. Modal dialogs are answered by queuing answers on a
 * ModalAnswers object before the call that opens them, then checking its texts and its unexpected
 * count.
 */
#include "CatalogueFixture.h"
#include "ModalAnswers.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/CatalogueWindow.h"
#include "catalogue/ui/ClassTreeWidget.h"
#include "catalogue/ui/ClassTreeWindow.h"
#include "catalogue/ui/PublisherWindow.h"
#include "core/Home.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/FieldConditionWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

class AudioVisualWindowTest : public CatalogueTest {
protected:
    // The running counter gives every test its own folder (av-1, av-2, and so on), so files one
    // test writes, such as the class tree file or pictures, never show up in another.
    void SetUp() override {
        CatalogueTest::SetUp();
        m_home = Home(temporaryFolder() + u"/av-%1"_s.arg(++s_homes));
        QDir().mkpath(m_home.root());
    }
    // Inserts one row with total and remaining counts of 1 and no loans. The class number defaults
    // to empty and the status to 在馆. The ID column's value is returned so tests can address the
    // row later.
    qint64 addItem(const QString& number, const QString& title, const QString& classNumber = {},
                   const QString& status = u"在馆"_s) {
        return db().insert(u"insert into [音像制品] ([编号],[名称],[分类号],[在馆状态],[总数量],"
                           u"[剩余数量],[借出次数]) values (?,?,?,?,1,1,0)"_s,
                           {number, title, classNumber, status}, u"ID"_s);
    }
    // Reads the 编号 field of every row the grid model holds, in model order, so comparisons check
    // order as well as membership.
    static QStringList listed(const CatalogueWindow& w) {
        QStringList numbers;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            numbers << w.grid()->model()->fieldValue(r, u"编号"_s).toString();
        return numbers;
    }
    // Qt's setText does not emit textEdited, so it is emitted by hand to run the editor's handlers
    // for typed input. The ASSERT only returns from this helper, not from the calling test.
    static void setText(RecordEditor& e, const QString& column, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(e.field(column));
        ASSERT_NE(edit, nullptr) << column.toStdString();
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // Gives an empty string when the column has no QLineEdit, so a missing field compares as empty
    // instead of dereferencing null.
    static QString text(RecordEditor& e, const QString& column) {
        auto* edit = qobject_cast<QLineEdit*>(e.field(column));
        return edit ? edit->text() : QString();
    }
    // The editor open on a new item, as "添加资料" opens it.
    struct AddingEditor {
        // The session is declared before the editor, so it is built first and the editor receives
        // a live reference. beginInsert puts the session into insert state before the editor is
        // shown.
        AddingEditor(Database& db, const Home& home)
            : session(db, ItemKind::audioVisual(), ItemKind::audioVisual().recordRules, true, {}),
              editor(db, home, session, ItemKind::audioVisual().editor, {}) {
            session.beginInsert();
            editor.setWindowTitle(u"添加"_s);
            editor.show();
        }
        RecordEditSession session;
        RecordEditor editor;
    };
    Home m_home;
    // Shared by every test in the process and never reset, which keeps folder names unique across
    // the whole run.
    static inline int s_homes = 0;
};
CANGSHU_ENGINES(AudioVisualWindowTest);

TEST_P(AudioVisualWindowTest, ListsByClassBranchAndQuickSearchInBothModes) {
    // J11 is not added as a class, but its number begins with J1. M1 belongs to no listed class.
    addClass(0, u"J"_s, u"影视"_s, u"音像制品类型"_s);
    addClass(1, u"J1"_s, u"电影"_s, u"音像制品类型"_s);
    addItem(u"V2"_s, u"城南旧事"_s, u"J1"_s);
    addItem(u"V1"_s, u"城市之光"_s, u"J11"_s, u"借出"_s);
    addItem(u"V3"_s, u"乡村音乐"_s, u"M1"_s);

    CatalogueWindow w(db(), m_home, ItemKind::audioVisual());
    w.setMode(ListMode::Management);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"音像制品管理"_s);
    // V1 comes first although V2 was inserted first.
    EXPECT_EQ(listed(w), (QStringList{u"V1"_s, u"V2"_s, u"V3"_s}));
    EXPECT_TRUE(QFile::exists(m_home.path(u"excel/treeyx.txt"_s)));

    // A class lists itself and its sub-classes.
    QTreeWidgetItem* j1 = w.classTree()->topLevelItem(0)->child(0);
    ASSERT_EQ(j1->text(0), u"J1*电影"_s);
    // J1 lists V2 (class J1) and V1 (class J11), while V3 in M1 is left out.
    ASSERT_TRUE(w.classClicked(j1));
    EXPECT_EQ(listed(w), (QStringList{u"V1"_s, u"V2"_s}));

    // Number exactly (an empty number lists nothing), title by any part.
    QLineEdit* number = w.searchBox(u"number"_s);
    QLineEdit* title = w.searchBox(u"title"_s);
    ASSERT_TRUE(number && title);
    // The number box is searched for exact matches, so an empty number lists no row at all.
    number->clear();
    ASSERT_TRUE(w.searchField(0));
    EXPECT_TRUE(listed(w).isEmpty());
    // 城 is part of both 城南旧事 and 城市之光, but not of 乡村音乐.
    title->setText(u"城"_s);
    ASSERT_TRUE(w.searchField(1));
    EXPECT_EQ(listed(w), (QStringList{u"V1"_s, u"V2"_s}));

    // "高级查询" by fields: the items with no copy left.
    ModalAnswers query;
    // Runs when the query dialog opens: it builds the single term "剩余数量 = 0" on the number line
    // and confirms it.
    query.then([](QWidget* dialog) {
        auto* find = qobject_cast<FieldConditionWindow*>(dialog);
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(find->windowTitle(), u"音像制品、电子出版物、物品查询"_s);
        const FieldConditionWindow::Line& numbers = find->line(ColumnKind::Number);
        numbers.column->setCurrentText(u"剩余数量"_s);
        numbers.value->setText(u"0"_s);
        ASSERT_TRUE(find->addTerm(ColumnKind::Number));
        find->confirm();
    });
    // Made before the query runs, so V1 is the only item with no copy left.
    db().execute(u"update [音像制品] set [剩余数量]=0 where [编号]='V1'"_s);
    w.advancedQuery();
    EXPECT_EQ(listed(w), QStringList{u"V1"_s});
    EXPECT_EQ(query.unexpected, 0);

    // Query mode: the editing commands are hidden and a double-click opens nothing.
    for (const QString& c : w.editingCommands())
        EXPECT_TRUE(w.button(c)->isVisible()) << c.toStdString();
    w.setMode(ListMode::Query);
    for (const QString& c : w.editingCommands())
        EXPECT_FALSE(w.button(c)->isVisible()) << c.toStdString();
    // No answer is queued, so any dialog the double-click opened would raise the unexpected count.
    // qWait lets queued events run first.
    ModalAnswers none;
    w.grid()->view()->setCurrentIndex(w.grid()->model()->index(0, 3));
    emit w.grid()->view()->doubleClicked(w.grid()->view()->currentIndex());
    QTest::qWait(50);
    EXPECT_EQ(none.unexpected, 0);

    // "隐藏类型树" and back.
    QPushButton* treeButton = w.button(u"隐藏类型树"_s);
    // Toggling hides the tree and swaps the button's label; a second toggle restores both.
    w.toggleClassTree();
    EXPECT_FALSE(w.classTree()->isVisible());
    EXPECT_EQ(treeButton->text(), u"显示类型树"_s);
    w.toggleClassTree();
    EXPECT_TRUE(w.classTree()->isVisible());
    EXPECT_EQ(treeButton->text(), u"隐藏类型树"_s);
}

// "复制当前信息" keeps the editor open on the next item, taken from the one just stored; a
// plain save asks whether to go on.
TEST_P(AudioVisualWindowTest, EditorPagesCopyCurrentAndTheQuestionToGoOn) {
    // Built by hand rather than through AddingEditor, so the tab pages can be checked before
    // beginInsert.
    RecordEditSession session(db(), ItemKind::audioVisual(), ItemKind::audioVisual().recordRules,
                              true, {});
    RecordEditor editor(db(), m_home, session, ItemKind::audioVisual().editor, {});
    ASSERT_NE(editor.pages(), nullptr);
    EXPECT_EQ(editor.pages()->tabText(0), u"【基础信息】"_s);
    EXPECT_EQ(editor.pages()->tabText(1), u"【图片】"_s);
    session.beginInsert();
    editor.setWindowTitle(u"添加"_s);
    editor.show();
    EXPECT_EQ(editor.picture()->text(), u"此处为图片"_s);
    // One copy per row: the counts are not the operator's.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(editor.field(u"剩余数量"_s))->isReadOnly());

    setText(editor, u"编号"_s, u"V1"_s);
    setText(editor, u"名称"_s, u"城南旧事"_s);
    setText(editor, u"主演"_s, u"沈洁"_s);
    // Only the file name is kept: /media/films/chengnan.mp4 becomes chengnan.mp4.
    editor.setFileName(u"路径"_s, u"/media/films/chengnan.mp4"_s);
    EXPECT_EQ(text(editor, u"路径"_s), u"chengnan.mp4"_s);
    editor.findChild<QCheckBox*>(u"复制当前信息"_s)->setChecked(true);
    {
        ModalAnswers answers;
        // With copying on, the save asks nothing. The editor stays open with the number cleared
        // and the other fields, the path included, kept for the next item.
        ASSERT_TRUE(editor.save());
        EXPECT_EQ(answers.unexpected, 0); // no message on the way
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(text(editor, u"编号"_s), QString());
    EXPECT_EQ(text(editor, u"名称"_s), u"城南旧事"_s);
    EXPECT_EQ(text(editor, u"路径"_s), u"chengnan.mp4"_s);

    setText(editor, u"编号"_s, u"V2"_s);
    editor.findChild<QCheckBox*>(u"复制当前信息"_s)->setChecked(false);
    {
        ModalAnswers answers;
        // A plain save asks whether to go on; Yes clears the form and puts focus back on 编号.
        answers.button(QMessageBox::Yes);
        ASSERT_TRUE(editor.save());
        EXPECT_EQ(answers.texts, QStringList{u"保存成功！是否继续添加？（Y/N）"_s});
    }
    // Yes: a fresh item.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(text(editor, u"名称"_s), QString());
    EXPECT_EQ(editor.focusWidget(), editor.field(u"编号"_s));
    setText(editor, u"编号"_s, u"V3"_s);
    setText(editor, u"名称"_s, u"乡愁"_s);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        // No closes the editor after storing V3.
        ASSERT_TRUE(editor.save());
    }
    EXPECT_FALSE(editor.isVisible());
    // V1 and V2 share title, path and lead actor because V2 was copied from V1. V3 is the third
    // row.
    EXPECT_EQ(count(u"select count(*) from [音像制品] where [名称]='城南旧事' and "
                    u"[路径]='chengnan.mp4' and [主演]='沈洁'"_s),
              2);
    EXPECT_EQ(count(u"select count(*) from [音像制品]"_s), 3);

    // The book editor keeps its single page and its lookups.
    BookEditSession books(db(), true, u"书籍名称"_s);
    BookEditor bookEditor(db(), m_home, books, {});
    EXPECT_EQ(bookEditor.pages(), nullptr);
    EXPECT_NE(bookEditor.findChild<QPushButton*>(u"放大图片"_s), nullptr);
}

// A save the database refuses shows the database's message and keeps what was typed.
TEST_P(AudioVisualWindowTest, AFailedSaveShowsTheReasonAndKeepsTheInput) {
    // Both branches refuse every insert with the same message: SQLite through a trigger's
    // raise(abort), the plpgsql branch through a trigger function.
    if (GetParam() == Engine::SQLite) {
        db().execute(u"create trigger [拒收] before insert on [音像制品] "
                     u"begin select raise(abort, 'disk quota reached'); end"_s);
    } else {
        db().execute(u"create function refuse_av() returns trigger language plpgsql as "
                     u"$$ begin raise exception 'disk quota reached'; end $$"_s);
        db().execute(u"create trigger refuse_av before insert on \"音像制品\" "
                     u"for each row execute function refuse_av()"_s);
    }
    AddingEditor adding(db(), m_home);
    RecordEditSession& session = adding.session;
    RecordEditor& editor = adding.editor;
    setText(editor, u"编号"_s, u"V1"_s);
    setText(editor, u"名称"_s, u"城南旧事"_s);
    ModalAnswers answers;
    answers.button(QMessageBox::Ok);
    // The refused save returns false and shows one message carrying the database's text. The
    // session stays in Insert, the typed values remain, and the table stays empty.
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(u"disk quota reached"_s))
        << answers.texts[0].toStdString();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(session.state(), RecordEditSession::State::Insert);
    EXPECT_EQ(text(editor, u"编号"_s), u"V1"_s);
    EXPECT_EQ(text(editor, u"名称"_s), u"城南旧事"_s);
    EXPECT_EQ(count(u"select count(*) from [音像制品]"_s), 0);
}

// The class window serves as the editor's class picker; the publisher brings its ISBN prefix.
TEST_P(AudioVisualWindowTest, ClassWindowPicksAndThePublisherFillsTheIsbn) {
    addClass(0, u"J"_s, u"影视"_s, u"音像制品类型"_s);
    db().execute(u"insert into [出版社] ([ISBN],[出版社名称],[出版地]) values (?,?,?)"_s,
                 {u"7-7799"_s, u"中国唱片总公司"_s, u"北京"_s});
    AddingEditor adding(db(), m_home);
    RecordEditor& editor = adding.editor;
    // Typed before the pick so the test can show that the publisher's ISBN prefix replaces it.
    setText(editor, u"ISBN"_s, u"9787799000000"_s);

    ModalAnswers answers;
    // Answers the class window by selecting the top-level class J and pressing its select button.
    answers.then([](QWidget* w) {
        auto* window = qobject_cast<ClassTreeWindow*>(w);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), u"音像制品、电子出版物分类"_s);
        window->tree()->setCurrentItem(window->tree()->topLevelItem(0));
        window->findChild<QPushButton*>(u"选中当前类型(&S)"_s)->click();
    });
    // Enter in the empty class number opens the class window, as in the periodical editor.
    editor.field(u"分类号"_s)->setFocus();
    // Enter in the empty class number opens the picker. Afterwards the number and name are filled
    // and focus moves on to 密级.
    QTest::keyClick(editor.field(u"分类号"_s), Qt::Key_Return);
    EXPECT_EQ(text(editor, u"分类号"_s), u"J"_s);
    EXPECT_EQ(text(editor, u"分类名称"_s), u"影视"_s);
    EXPECT_EQ(editor.focusWidget(), editor.field(u"密级"_s));

    // Queues the answer for the next dialog, the publisher window: pick its first row.
    answers.then([](QWidget* w) {
        auto* window = qobject_cast<PublisherWindow*>(w);
        ASSERT_NE(window, nullptr);
        window->grid()->setCurrentCell(0, 0);
        window->findChild<QPushButton*>(u"选中出版社(&S)"_s)->click();
    });
    editor.pickPublisher();
    EXPECT_EQ(text(editor, u"出版社名"_s), u"中国唱片总公司"_s);
    EXPECT_EQ(text(editor, u"出版地点"_s), u"北京"_s);
    EXPECT_EQ(text(editor, u"ISBN"_s), u"7-7799"_s);
    EXPECT_EQ(answers.unexpected, 0);
}

// The current item's picture, the placeholder when its file is gone, none without a name; the
// deletion names the title.
TEST_P(AudioVisualWindowTest, PictureOfTheCurrentItemAndDeletion) {
    QDir(m_home.root()).mkpath(u"bookpic"_s);
    QImage placeholder(20, 20, QImage::Format_RGB32);
    placeholder.fill(Qt::gray);
    ASSERT_TRUE(placeholder.save(m_home.path(u"bookpic/no.jpg"_s)));
    const qint64 first = addItem(u"V1"_s, u"城南旧事"_s);
    addItem(u"V2"_s, u"黄土地"_s);
    // The first item names a picture file that does not exist; the second names none.
    db().execute(u"update [音像制品] set [图片]='gone.jpg' where [ID]=?"_s, {first});

    CatalogueWindow w(db(), m_home, ItemKind::audioVisual());
    w.show();
    // Before the operator picks a row the first one is current.
    EXPECT_EQ(w.currentId(), first);
    // The missing file falls back to bookpic/no.jpg, so a pixmap still shows. Moving to the second
    // row, which has no picture name, hides the picture.
    EXPECT_TRUE(w.picture()->isVisible());
    EXPECT_FALSE(w.picture()->pixmap().isNull());
    w.grid()->view()->setCurrentIndex(w.grid()->model()->index(1, 3));
    EXPECT_FALSE(w.picture()->isVisible());

    ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    // Row 1 is current, so the confirmation names 黄土地 and only V1 remains listed.
    ASSERT_TRUE(w.deleteCurrent());
    EXPECT_EQ(answers.texts, QStringList{u"是否确定删除：《黄土地》？"_s});
    EXPECT_EQ(listed(w), QStringList{u"V1"_s});
}

// The labels print the items listed: a condition the guarded path refuses is never run again
// for them, neither its second statement nor a union over the operators' passwords.
TEST_P(AudioVisualWindowTest, ARefusedConditionNeitherRunsNorPrintsLabels) {
    addItem(u"V1"_s, u"城南旧事"_s);
    addItem(u"V2"_s, u"黄土地"_s);
    // Writes the shipped yxCode template into the report folder so printLabels finds it.
    QDir().mkpath(m_home.reportFolder());
    QFile labels(m_home.reportFolder() + u"/yxCode.json"_s);
    ASSERT_TRUE(labels.open(QIODevice::WriteOnly));
    labels.write(report::shippedTemplate(u"yxCode"_s));
    labels.close();
    // The admin's stored hash is read so the test can show it never reaches the printed rows.
    const QString hash =
        db().scalar(u"select [密码] from [管理员] where [用户名]='admin'"_s).toString();
    ASSERT_FALSE(hash.isEmpty());

    CatalogueWindow w(db(), m_home, ItemKind::audioVisual());
    w.show();
    ASSERT_EQ(listed(w), (QStringList{u"V1"_s, u"V2"_s}));
    // One [密码] per column of 音像制品, so the union in the second condition has as many columns as the
    // listing.
    const QStringList hashes(db().columns(u"音像制品"_s).size(), u"[密码]"_s);
    for (const QString& typed :
         {u"1=1); update [音像制品] set [名称]='x'; select * from [音像制品] where (1=1"_s,
          u"1=0) union select %1 from [管理员] where (1=1"_s.arg(hashes.join(u','))}) {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // Each condition closes the wrapping parenthesis early: the first to chain an update, the
        // second to union in the operators' passwords. Each is refused with exactly one message.
        EXPECT_FALSE(w.listWhere(typed));
        EXPECT_EQ(answers.texts.size(), 1) << typed.toStdString();
    }
    EXPECT_EQ(listed(w), (QStringList{u"V1"_s, u"V2"_s}));

    QList<QVariantMap> printed;
    ModalAnswers answers;
    // Captures the rows the preview renders, then closes every dialog so printLabels returns.
    answers.then([&](QWidget* dialog) {
        if (auto* preview = qobject_cast<report::ReportPreviewWindow*>(dialog))
            printed = preview->previewWidget()->renderer()->data().rows;
        dialog->close();
    });
    w.printLabels(u"yxCode"_s);
    // Two rows are printed, one for each listed item. None holds the hash, and no title became
    // 'x', so the chained update never ran.
    ASSERT_EQ(printed.size(), 2);
    for (const QVariantMap& row : printed)
        for (const QVariant& v : row)
            EXPECT_NE(v.toString(), hash);
    EXPECT_EQ(count(u"select count(*) from [音像制品] where [名称]='x'"_s), 0);
}

} // namespace
} // namespace cangshu::test
