// The periodical window, editor and contents windows on a real database of each engine.
#include "CatalogueFixture.h"
#include "ModalAnswers.h"
#include "catalogue/ui/ArticleEditor.h"
#include "catalogue/ui/ClassTreeWidget.h"
#include "catalogue/ui/PeriodicalContentsWindow.h"
#include "catalogue/ui/PeriodicalWindow.h"
#include "lookup/RemoteCatalogue.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidgetItem>

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

class PeriodicalWindowsTest : public CatalogueTest {
protected:
    // Each test gets a home folder numbered by the static s_homes counter, so it does not reuse
    // one made earlier in the same run.
    void SetUp() override {
        CatalogueTest::SetUp();
        m_home = Home(temporaryFolder() + u"/qk-win-%1"_s.arg(++s_homes));
        QDir().mkpath(m_home.root());
    }
    // Inserts one issue with one copy on the shelf, priced 5 and with 选中 false. The class number
    // lets issues be placed in the class tree.
    qint64 addPeriodical(const QString& number, const QString& title, const QString& issue,
                         const QString& classNumber = {}) {
        return db().insert(u"insert into [期刊资料] ([期刊编号],[期刊名称],[期刊刊次],[中图分类],"
                           "[在馆状态],[馆藏总量],[馆内剩余],[期刊价格],[选中]) "
                           "values (?,?,?,?,'在馆',1,1,'5',FALSE)"_s,
                           {number, title, issue, classNumber}, u"ID"_s);
    }
    // QLineEdit::setText does not emit textEdited, which fires only for user typing, so it is
    // emitted by hand to reach what listens for edits. A plain-text box is only filled.
    static void setText(QWidget* w, const QString& text) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(text);
            emit e->textEdited(text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(text);
        }
    }
    // The static cast requires the field to be a QLineEdit.
    static QString textOf(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }
    Home m_home;
    static inline int s_homes = 0;
};
CANGSHU_ENGINES(PeriodicalWindowsTest);

// Page size 20 over 41 issues: three pages stepped through both ways; a class lists its
// sub-classes too; the exact title search finds its issues.
TEST_P(PeriodicalWindowsTest, TheWindowPagesCountsAndSearches) {
    // Issues 0 to 2 are in R1, 3 and 4 in R11, and the rest in I2. The first five are titled 大众医学
    // and the other 36 读者, numbered QK000 to QK040.
    addClass(0, u"R1"_s, u"医学"_s);
    for (int i = 0; i < 41; ++i)
        addPeriodical(u"QK%1"_s.arg(i, 3, 10, QChar(u'0')), i < 5 ? u"大众医学"_s : u"读者"_s,
                      u"2024-%1"_s.arg(i), i < 3 ? u"R1"_s : (i < 5 ? u"R11"_s : u"I2"_s));
    // At 20 rows a page, 41 issues fill pages of 20, 20 and 1, hence 1/3 and then 3/3 with one
    // row.
    db().execute(u"update [参数设置] set [分页记录]=20"_s);
    PeriodicalWindow window(db(), m_home);
    window.setSettings({true, true, {}, u"admin"_s});
    window.show();
    EXPECT_EQ(window.pageLabel()->text(), u"1/3"_s);
    EXPECT_EQ(window.counterText(u"总行数："_s), u"41"_s);
    EXPECT_EQ(window.counterText(u"剩余数量："_s), u"41"_s);
    // Each issue is priced 5 and has one copy, so the total is 41 × 5 = 205.00.
    EXPECT_EQ(window.counterText(u"期刊总价"_s), u"￥ 205.00"_s);
    window.nextPage();
    window.nextPage();
    EXPECT_EQ(window.pageLabel()->text(), u"3/3"_s);
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    window.previousPage();
    window.previousPage();
    EXPECT_EQ(window.pageLabel()->text(), u"1/3"_s);

    // The top item covers every issue, and its children are labelled code*name.
    QTreeWidgetItem* all = window.classTree()->topLevelItem(0);
    ASSERT_EQ(all->text(0), u"全部期刊"_s);
    QTreeWidgetItem* medicine = nullptr;
    for (int i = 0; i < all->childCount(); ++i)
        if (all->child(i)->text(0) == u"R1*医学"_s)
            medicine = all->child(i);
    ASSERT_NE(medicine, nullptr);
    // Clicking R1 lists R1 and its sub-class R11: five issues on one page, so 下一页 is disabled.
    window.classClicked(medicine);
    EXPECT_EQ(window.counterText(u"总行数："_s), u"5"_s) << "R1 and R11";
    EXPECT_FALSE(window.button(u"下一页"_s)->isEnabled());

    // Field 2 with fuzzy off is the exact title search, so 读者 finds its 36 issues and none of
    // 大众医学.
    window.searchBar()->chooseField(2);
    window.searchBar()->fuzzyBox()->setChecked(false);
    window.searchBar()->textBox()->setText(u"读者"_s);
    window.search();
    EXPECT_EQ(window.counterText(u"总行数："_s), u"36"_s);
}

// Adding in the editor asks whether to go on; a save the database refuses shows its message
// and keeps what was typed.
TEST_P(PeriodicalWindowsTest, TheEditorAsksToGoOnAndKeepsARefusedRecord) {
    addPeriodical(u"QK1"_s, u"读者"_s, u"2024-01"_s);
    // The unique index lets the database refuse the second QK1 typed below.
    db().execute(u"create unique index [qk_number] on [期刊资料] ([期刊编号])"_s);
    PeriodicalEditSession session(db(), true);
    PeriodicalEditor editor(db(), m_home, session, {});
    session.beginInsert();
    editor.setWindowTitle(PeriodicalEditor::addTitle());
    editor.show();
    // On show the editor is expected to focus 期刊编号, the first field to fill.
    EXPECT_EQ(editor.focusWidget(), editor.field(u"期刊编号"_s));
    setText(editor.field(u"期刊编号"_s), u"QK2"_s);
    setText(editor.field(u"期刊名称"_s), u"青年文摘"_s);
    {
        // Enter goes on with the batch.
        ModalAnswers answers;
        // Each ModalAnswers block answers the boxes that save raises inside it and records their
        // texts and titles. Here Enter answers the go-on question.
        answers.enter();
        EXPECT_TRUE(editor.save());
        EXPECT_EQ(answers.texts, QStringList{u"保存成功！是否继续添加？"_s});
    }
    // Going on keeps the editor open and adding, with the fields cleared for the next periodical.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(session.isAdding());
    EXPECT_TRUE(textOf(editor.field(u"期刊名称"_s)).isEmpty());

    setText(editor.field(u"期刊编号"_s), u"QK1"_s);
    setText(editor.field(u"期刊名称"_s), u"读者文摘"_s);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // The duplicate QK1 makes save return false after exactly one box, titled 错误, with a
        // non-empty message.
        EXPECT_FALSE(editor.save());
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_FALSE(answers.texts[0].isEmpty());
        EXPECT_EQ(answers.titles[0], u"错误"_s);
    }
    // The typed values stay, so changing only the number is enough to retry.
    EXPECT_TRUE(session.isAdding());
    EXPECT_EQ(textOf(editor.field(u"期刊名称"_s)), u"读者文摘"_s);
    setText(editor.field(u"期刊编号"_s), u"QK3"_s);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        // Answering No to the go-on question closes the editor with the session marked saved. That
        // leaves three rows: QK1, QK2 and QK3.
        EXPECT_TRUE(editor.save());
    }
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(session.saved());
    EXPECT_EQ(count(u"select count(*) from [期刊资料]"_s), 3);
}

// The lookup fills the edited periodical from masterdbqk: an ISSN typed without its hyphen,
// a title by its beginning; without the remote catalogue the title search says so.
TEST_P(PeriodicalWindowsTest, TheLookupFillsThePeriodicalFromTheRemoteCatalogue) {
    // masterdbqk is made on the same database, which then serves as the remote source through
    // settings.lookup.remote.
    createRemoteCatalogue(db());
    db().execute(u"insert into [masterdbqk] ([ISSN],[期刊名称],[主编信息],[期刊价格],[内容附注]) "
                 "values ('1002-8439','读者','胡亚权','8.00','半月刊')"_s);
    PeriodicalEditSession session(db(), true);
    RecordEditorSettings settings;
    settings.lookup.remote = &db();
    PeriodicalEditor editor(db(), m_home, session, settings);
    session.beginInsert();
    editor.show();

    // The two searches are radio options: typing into a box chooses its option, choosing an
    // option selects its box's text.
    QRadioButton* byIssn = editor.searchOption(0);
    QRadioButton* byTitle = editor.searchOption(1);
    ASSERT_TRUE(byIssn && byTitle);
    EXPECT_EQ(byIssn->text(), u"搜ISSN号"_s);
    EXPECT_EQ(byTitle->text(), u"搜期刊名称"_s);
    EXPECT_TRUE(byIssn->isChecked());
    setText(editor.titleBox(), u"读者"_s);
    EXPECT_TRUE(byTitle->isChecked());
    EXPECT_FALSE(byIssn->isChecked());
    // Typing into the ISSN box switches the choice back. Clicking an option focuses its box and
    // selects its text.
    setText(editor.issnBox(), u"10028439"_s);
    EXPECT_TRUE(byIssn->isChecked());
    byTitle->click();
    EXPECT_FALSE(byIssn->isChecked());
    EXPECT_EQ(editor.focusWidget(), editor.titleBox());
    EXPECT_EQ(editor.titleBox()->selectedText(), u"读者"_s);
    byIssn->click();
    // With ISSN chosen, the search uses 10028439, typed without its hyphen, and must still match
    // 1002-8439.
    editor.titleBox()->clear();
    EXPECT_FALSE(editor.searchesByTitle());
    editor.search();
    // A hit fills ISSN, title, price and editor, and copies 内容附注 into 备注信息. The ISSN box is
    // cleared afterwards.
    EXPECT_EQ(session.text(u"标准ISSN"_s), u"1002-8439"_s);
    EXPECT_EQ(session.text(u"期刊名称"_s), u"读者"_s);
    EXPECT_EQ(session.text(u"备注信息"_s), u"半月刊"_s);
    EXPECT_EQ(session.value(u"期刊价格"_s).toString(), u"8.00"_s);
    EXPECT_TRUE(editor.issnBox()->text().isEmpty());

    // Each case types a title and expects one box with the given text, or none when a row is
    // found. One character is too short, 青年 matches nothing, and no remote source gives the
    // timeout message.
    const struct {
        const char16_t* typed;
        bool remote;
        const char16_t* said; // none: found
    } cases[] = {{u"读", true, u"期刊名称太短！"},
                 {u"青年", true, u"未找到匹配记录！"},
                 {u"读者", false, u"搜索超时，请重新搜索！"},
                 {u"读者", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        session.beginInsert();
        // A new editor is built for each case because the remote source comes from the settings
        // passed to the constructor.
        PeriodicalEditor e(db(), m_home, session, [&] {
            RecordEditorSettings s;
            s.lookup.remote = c.remote ? &db() : nullptr;
            return s;
        }());
        e.show();
        setText(e.titleBox(), QString::fromUtf16(c.typed));
        EXPECT_TRUE(e.searchesByTitle());
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        e.search();
        EXPECT_EQ(answers.texts, c.said ? QStringList{QString::fromUtf16(c.said)} : QStringList{});
        // beginInsert clears the 主编信息 filled by the earlier ISSN search, so only the found case
        // sets it again.
        EXPECT_EQ(session.text(u"主编信息"_s), c.said ? QString() : u"胡亚权"_s);
    }
}

// From the periodical window: an issue without articles lists none; articles are added to
// it one after the other, each starting with the issue, then one is changed.
TEST_P(PeriodicalWindowsTest, ContentsAreAddedContinuedAndChangedForTheCurrentIssue) {
    addPeriodical(u"QK1"_s, u"读者"_s, u"2024-01"_s);
    addPeriodical(u"QK2"_s, u"读者"_s, u"2024-02"_s);
    PeriodicalWindow window(db(), m_home);
    window.setSettings({true, true, {}, u"admin"_s});
    window.show();
    // Row 1 is expected to be the 2024-02 issue, which the editor's 期刊刊次 check below relies on.
    window.grid()->view()->setCurrentIndex(window.grid()->model()->index(1, 1));

    int listed = -1;
    // contentsOpened and editorShown receive each window once it opens, so the test drives the
    // window while manageContents or addArticle is still running.
    window.contentsOpened = [&](PeriodicalContentsWindow& contents) {
        EXPECT_EQ(contents.windowTitle(), u"期刊目录管理"_s);
        listed = contents.grid()->model()->rowCount();
        QStringList headings{u"卷首语"_s, u"意林"_s};
        contents.editorShown = [&](ArticleEditor& editor) {
            EXPECT_EQ(editor.windowTitle(), ArticleEditor::addTitle());
            ModalAnswers answers;
            // Answers are queued for both saves: Enter goes on after the first, and No stops after
            // the second.
            answers.enter().button(QMessageBox::No); // Enter goes on with the batch
            for (const QString& heading : headings) {
                // Each new article must start with the current issue, including the one opened
                // after going on.
                EXPECT_EQ(static_cast<QLineEdit*>(editor.field(u"期刊刊次"_s))->text(),
                          u"2024-02"_s);
                setText(editor.field(u"标题"_s), heading);
                EXPECT_TRUE(editor.save());
            }
            EXPECT_EQ(answers.texts, (QStringList{u"期刊目录添加成功！是否继续添加？"_s,
                                                  u"期刊目录添加成功！是否继续添加？"_s}));
        };
        // addArticle returns once the editor closes, and the list then shows both new articles.
        contents.addArticle();
        EXPECT_EQ(contents.grid()->model()->rowCount(), 2);

        // Changing one: "修改期刊目录", its own message, and the list shows the change.
        contents.grid()->view()->setCurrentIndex(contents.grid()->model()->index(0, 0));
        contents.editorShown = [&](ArticleEditor& editor) {
            EXPECT_EQ(editor.windowTitle(), ArticleEditor::changeTitle());
            setText(editor.field(u"作者"_s), u"刘墉"_s);
            ModalAnswers answers;
            answers.button(QMessageBox::Ok);
            EXPECT_TRUE(editor.save());
            EXPECT_EQ(answers.texts, QStringList{u"期刊目录修改成功！"_s});
        };
        // changeArticle opens the same editor on the current row, with its own title and message.
        contents.changeArticle();
    };
    window.manageContents();
    // The issue had no articles when the window opened. The counts then show two stored for 读者
    // 2024-02, one of them changed.
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(count(u"select count(*) from [期刊目录] where [期刊名称]='读者' and "
                    "[期刊刊次]='2024-02'"_s),
              2);
    EXPECT_EQ(count(u"select count(*) from [期刊目录] where [作者]='刘墉'"_s), 1);

    // "添加目录" on the grid's pop-up opens the editor on the current issue.
    window.contentsOpened = [&](PeriodicalContentsWindow& contents) {
        // The pop-up's add opens the editor already filled with the current issue's title.
        contents.editorShown = [&](ArticleEditor& editor) {
            EXPECT_EQ(static_cast<QLineEdit*>(editor.field(u"期刊名称"_s))->text(), u"读者"_s);
            setText(editor.field(u"标题"_s), u"文苑"_s);
            ModalAnswers answers;
            answers.button(QMessageBox::No);
            EXPECT_TRUE(editor.save());
        };
    };
    // A single No answer saves once and closes, giving three articles in all.
    window.addContents();
    EXPECT_EQ(count(u"select count(*) from [期刊目录]"_s), 3);
}

} // namespace
} // namespace cangshu::test
