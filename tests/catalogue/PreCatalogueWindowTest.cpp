#include "catalogue/ui/PreCatalogueWindow.h"
#include "CatalogueFixture.h"
#include "ModalAnswers.h"
#include "catalogue/BookEditSession.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/ClassTreeWidget.h"
#include "catalogue/ui/PeriodicalContentsWindow.h"
#include "core/Home.h"
#include "core/RowWrite.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

class PreCatalogueWindowTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        m_home = Home(temporaryFolder() + u"/precat-%1"_s.arg(++s_homes));
        QDir().mkpath(m_home.root());
    }
    qint64 addDescription(const QString& isbn, const QString& title, const QString& cls = {}) {
        return db().insert(u"insert into [书籍预编] ([标准ISBN],[书籍名称],[中图分类],[选中]) "
                           u"values (?,?,?,?)"_s,
                           {isbn, title, cls.isEmpty() ? QVariant() : cls, false}, u"ID"_s);
    }
    // Types into a cell as the grid's editor would hand it over.
    static bool typeInto(PreCatalogueWindow& w, int row, const QString& field,
                         const QString& text) {
        GridModel* m = w.grid()->model();
        return m->setData(m->index(row, m->columnOfField(field)), text);
    }
    // Typed into the focused widget as key events carrying text, as an input method delivers
    // Chinese; a grid cell without an editor opens one on the first key.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }
    static QString cell(PreCatalogueWindow& w, int row, const QString& field) {
        GridModel* m = w.grid()->model();
        return m->data(m->index(row, m->columnOfField(field))).toString();
    }
    QString stored(const QString& column, qint64 id) {
        return db()
            .scalar(u"select [%1] from [书籍预编] where [ID]=?"_s.arg(column), {id})
            .toString();
    }
    Home m_home;
    static inline int s_homes = 0;
};

// A typed row reaches the table only when stored; a store the database refuses shows its
// message and keeps the row and its values for correction.
TEST_P(PreCatalogueWindowTest, RowsTypedInTheGridAreStoredAndARefusedStoreKeepsTheRow) {
    const qint64 first = addDescription(u"9787111111111"_s, u"边城"_s);
    db().execute(u"create unique index [precat_isbn] on [书籍预编] ([标准ISBN])"_s);
    PreCatalogueWindow w(db(), m_home);
    w.show();
    GridModel* m = w.grid()->model();
    ASSERT_EQ(m->rowCount(), 1);

    // An existing row: the edit waits for the store, which writes only that column.
    ASSERT_TRUE(typeInto(w, 0, u"书籍名称"_s, u"边城（新版）"_s));
    EXPECT_EQ(stored(u"书籍名称"_s, first), u"边城"_s);
    w.button(u"保存资料"_s)->click();
    EXPECT_EQ(stored(u"书籍名称"_s, first), u"边城（新版）"_s);

    // A new row with the ISBN of the first: refused, said, and kept as typed.
    w.button(u"添加预编"_s)->click();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(w.grid()->view()->currentIndex(), m->index(1, m->columnOfField(u"标准ISBN"_s)));
    // The ISBN cell's editor is open; Enter stores the cell and moves on.
    auto* editor = w.grid()->view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(u"9787111111111"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(w, 1, u"标准ISBN"_s), u"9787111111111"_s);
    EXPECT_EQ(w.grid()->view()->currentIndex(), m->index(1, m->columnOfField(u"书籍名称"_s)));
    ASSERT_TRUE(typeInto(w, 1, u"书籍名称"_s, u"呼兰河传"_s));
    ASSERT_TRUE(typeInto(w, 1, u"书籍价格"_s, u"12.30"_s));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        w.changeRecord();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_FALSE(answers.texts.first().isEmpty());
    }
    EXPECT_EQ(count(u"select count(*) from [书籍预编]"_s), 1);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->pendingRow(), 1);
    EXPECT_EQ(cell(w, 1, u"书籍名称"_s), u"呼兰河传"_s);

    // Corrected, it goes in whole, the price as an exact amount.
    ASSERT_TRUE(typeInto(w, 1, u"标准ISBN"_s, u"9787222222222"_s));
    w.changeRecord();
    EXPECT_EQ(m->pendingRow(), -1);
    const auto row =
        db().row(u"select * from [书籍预编] where [标准ISBN]=?"_s, {u"9787222222222"_s});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(u"书籍名称"_s).toString(), u"呼兰河传"_s);
    EXPECT_EQ(Money::fromVariant(row->value(u"书籍价格"_s)).toFixed2(), u"12.30"_s);
    EXPECT_FALSE(row->value(u"选中"_s).toBool());
    // The stored row keeps its key, so a later edit changes it rather than adding another.
    ASSERT_TRUE(typeInto(w, 1, u"作者信息"_s, u"萧红"_s));
    w.changeRecord();
    EXPECT_EQ(count(u"select count(*) from [书籍预编] where [作者信息]=?"_s, {u"萧红"_s}), 1);
    EXPECT_EQ(count(u"select count(*) from [书籍预编]"_s), 2);
}

// Typed at the keyboard, Enter writes the cell and moves exactly one column in the list's
// order, whether the cell was typed into or not, so that values typed in turn land in their
// columns; past the last column a new row starts. The grid never hands over an editor twice.
TEST_P(PreCatalogueWindowTest, EnterWritesTheCellAndMovesOneColumnEveryTime) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    PreCatalogueWindow w(db(), m_home);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    GridModel* m = w.grid()->model();
    QTableView* view = w.grid()->view();
    w.button(u"添加预编"_s)->click(); // the ISBN cell's editor is open
    const QStringList typed{u"9787020024759"_s, u"围城"_s, {},        u"钱钟书"_s,
                            u"I247"_s,          {},        u"19.50"_s};
    for (const QString& text : typed) {
        type(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(view->currentIndex(), m->index(0, m->columnOfField(u"出版社名"_s)));
    const QStringList fields{u"标准ISBN"_s, u"书籍名称"_s, u"当前本数"_s, u"作者信息"_s,
                             u"中图分类"_s, u"分类名称"_s, u"书籍价格"_s};
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(m->data(m->index(0, m->columnOfField(fields[i])), Qt::EditRole).toString(),
                  typed[i])
            << fields[i].toStdString();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(u"does not belong"_s).isEmpty())
        << warnings.join(u'\n').toStdString();

    // From the last column Enter stores the row and starts the next one on its ISBN.
    view->setCurrentIndex(m->index(0, m->columnOfField(u"内容简介"_s)));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(view->currentIndex(), m->index(1, m->columnOfField(u"标准ISBN"_s)));
    EXPECT_EQ(count(u"select count(*) from [书籍预编] where [作者信息]=?"_s, {u"钱钟书"_s}), 1);
}

// Esc takes back the open cell; leaving over a typed row asks whether to store it, and stays
// when the operator cancels. Every in-grid editing window leaves the same way.
TEST_P(PreCatalogueWindowTest, LeavingOverATypedRowAsksToStoreOrDiscard) {
    addDescription(u"9787111111111"_s, u"边城"_s);
    PreCatalogueWindow w(db(), m_home);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    GridModel* m = w.grid()->model();
    const auto typeRow = [&](const QString& title) {
        w.button(u"添加预编"_s)->click();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // no ISBN
        type(title);
    };
    typeRow(u"未存的书"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the title cell only
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(cell(w, 1, u"书籍名称"_s).isEmpty());
    // A new row with nothing typed goes without a question.
    {
        ModalAnswers answers;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(answers.texts.isEmpty());
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(count(u"select count(*) from [书籍预编]"_s), 1);

    const struct {
        QMessageBox::StandardButton answer;
        bool open;
        int stored;
    } cases[] = {
        {QMessageBox::Cancel, true, 1}, {QMessageBox::No, false, 1}, {QMessageBox::Yes, false, 2}};
    for (const auto& c : cases) {
        if (!w.isVisible()) {
            w.show();
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            typeRow(u"呼兰河传"_s);
        }
        ModalAnswers answers;
        answers.button(c.answer);
        w.close(); // the close box, with the title cell still open
        EXPECT_EQ(answers.texts, QStringList{u"正在编辑的资料还没有保存，是否保存？"_s});
        EXPECT_EQ(w.isVisible(), c.open);
        EXPECT_EQ(count(u"select count(*) from [书籍预编]"_s), c.stored);
    }
    EXPECT_EQ(count(u"select count(*) from [书籍预编] where [书籍名称]=?"_s, {u"呼兰河传"_s}), 1);
    EXPECT_EQ(m->pendingRow(), -1);

    // With nothing typed, Esc from the list leaves the contents list as it leaves this one.
    PeriodicalContentsWindow contents(db(), m_home);
    contents.showAll();
    contents.show();
    QApplication::setActiveWindow(&contents);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&contents));
    contents.grid()->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(contents.isVisible());
}

// The class tree lists a class with its sub-classes; the delete asks first.
TEST_P(PreCatalogueWindowTest, ClassesListTheirSubClassesAndDeletionAsks) {
    addClass(0, u"I2"_s, u"中国文学"_s);
    addDescription(u"1"_s, u"边城"_s, u"I247"_s);
    addDescription(u"2"_s, u"诗经"_s, u"I22"_s);
    addDescription(u"3"_s, u"算法"_s, u"TP3"_s);
    PreCatalogueWindow w(db(), m_home);
    w.show();
    QTreeWidgetItem* all = w.classTree()->topLevelItem(0);
    ASSERT_EQ(all->text(0), u"全部图书"_s);
    ASSERT_GE(all->childCount(), 1);
    w.classClicked(all->child(0));
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    w.classClicked(all);
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);

    w.grid()->view()->setCurrentIndex(w.grid()->model()->index(2, 1));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        w.deleteCurrent();
        EXPECT_EQ(answers.texts, QStringList{u"是否确定删除？"_s});
    }
    EXPECT_EQ(count(u"select count(*) from [书籍预编]"_s), 3);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        w.deleteCurrent();
    }
    EXPECT_EQ(count(u"select count(*) from [书籍预编] where [书籍名称]=?"_s, {u"算法"_s}), 0);
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
}

// The repair rewrites hyphenated ISBNs of the pre-catalogue alone, and the list shows them.
TEST_P(PreCatalogueWindowTest, BatchIsbnRepairRewritesHyphenatedIsbnsOfThisTableOnly) {
    const qint64 ten = addDescription(u"7-111-12345-6"_s, u"十位"_s);
    const qint64 plain = addDescription(u"7111123456"_s, u"无横线"_s);
    const qint64 empty = addDescription({}, u"无ISBN"_s);
    addBook({{u"书籍编号"_s, u"B1"_s}, {u"标准ISBN"_s, u"7-111-12345-6"_s}});
    PreCatalogueWindow w(db(), m_home);
    w.show();
    QMenu* marking = w.button(u"选中操作"_s)->menu();
    QStringList entries;
    for (QAction* a : marking->actions())
        entries << a->text();
    EXPECT_EQ(entries,
              (QStringList{u"【只显示选中记录】"_s, u"【选中全部记录】"_s,
                           u"【把选中记录变为不选中】"_s, u"【批量修改ISBN为标准13位】"_s}));
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        ASSERT_TRUE(w.repairIsbns());
        EXPECT_EQ(answers.texts, QStringList{u"是否确定执行【批量修改ISBN为13位】？"_s});
    }
    EXPECT_EQ(stored(u"标准ISBN"_s, ten), u"9787111123453"_s);
    EXPECT_EQ(stored(u"标准ISBN"_s, plain), u"7111123456"_s);
    EXPECT_EQ(stored(u"标准ISBN"_s, empty), QString());
    EXPECT_EQ(db().scalar(u"select [标准ISBN] from [书籍资料]"_s).toString(), u"7-111-12345-6"_s);
    QStringList shown;
    for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
        shown << cell(w, r, u"标准ISBN"_s);
    EXPECT_TRUE(shown.contains(u"9787111123453"_s));
}

// The book editor takes a pre-catalogued description over when "预编书库" is ticked.
TEST_P(PreCatalogueWindowTest, TheBookEditorRecallsAPreCataloguedDescription) {
    addClass(0, u"I247"_s, u"新体小说"_s);
    db().execute(u"insert into [书籍预编] ([标准ISBN],[书籍名称],[作者信息],[中图分类],"
                 u"[分类名称],[书籍价格]) values (?,?,?,?,?,?)"_s,
                 {u"9787111111111"_s, u"边城"_s, u"沈从文"_s, u"I247"_s, u"新体小说"_s,
                  Money::parseAmount(u"18.50"_s)->toVariant()});
    BookEditSession session(db(), true, u"书籍名称,出版社名,作者信息,标准ISBN"_s);
    BookEditorSettings settings;
    settings.lookup.library = &db();
    BookEditor editor(db(), m_home, session, settings);
    session.beginInsert();
    editor.show();
    QCheckBox* precat = nullptr;
    for (QCheckBox* box : editor.findChildren<QCheckBox*>())
        if (box->text() == u"预编书库"_s)
            precat = box;
    ASSERT_NE(precat, nullptr);
    ASSERT_TRUE(precat->isEnabled());
    const auto text = [&editor](const QString& column) {
        auto* box = qobject_cast<QLineEdit*>(editor.field(column));
        return box ? box->text() : u"<none>"_s;
    };
    // Unticked, the search goes past it (and finds nothing elsewhere).
    precat->setChecked(false);
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        editor.isbnSearchBox()->setText(u"9787111111111"_s);
        editor.searchIsbn();
        EXPECT_EQ(text(u"书籍名称"_s), QString());
    }
    precat->setChecked(true);
    ModalAnswers none;
    editor.isbnSearchBox()->setText(u"9787111111111"_s);
    editor.searchIsbn();
    EXPECT_EQ(none.unexpected, 0);
    EXPECT_EQ(text(u"书籍名称"_s), u"边城"_s);
    EXPECT_EQ(text(u"作者信息"_s), u"沈从文"_s);
    EXPECT_EQ(text(u"标准ISBN"_s), u"9787111111111"_s);
    EXPECT_EQ(text(u"索书号"_s), u"I247/1"_s);
    EXPECT_TRUE(editor.isbnSearchBox()->text().isEmpty());
    editor.close();
}

CANGSHU_ENGINES(PreCatalogueWindowTest);

// Two workstations edit one description: the later store finds the cell changed and says so,
// and the row keeps what was typed.
class PreCatalogueRaceTest : public TwoWorkstationsTest {};

TEST_P(PreCatalogueRaceTest, AStoreOverAnotherWorkstationsChangeIsRefused) {
    const qint64 id =
        db().insert(u"insert into [书籍预编] ([标准ISBN],[书籍名称],[选中]) values (?,?,?)"_s,
                    {u"9787111111111"_s, u"边城"_s, false}, u"ID"_s);
    Home home(temporaryFolder() + u"/precat-race"_s);
    QDir().mkpath(home.root());
    PreCatalogueWindow w(db(), home);
    w.show();
    GridModel* m = w.grid()->model();
    ASSERT_TRUE(m->setData(m->index(0, m->columnOfField(u"书籍名称"_s)), u"边城（甲）"_s));
    other()->execute(u"update [书籍预编] set [书籍名称]=? where [ID]=?"_s, {u"边城（乙）"_s, id});
    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        w.changeRecord();
        EXPECT_EQ(answers.texts, QStringList{kChangedMeanwhile});
    }
    EXPECT_EQ(db().scalar(u"select [书籍名称] from [书籍预编] where [ID]=?"_s, {id}).toString(),
              u"边城（乙）"_s);
    EXPECT_EQ(m->pendingRow(), 0);
}

CANGSHU_ENGINES(PreCatalogueRaceTest);

} // namespace
} // namespace cangshu::test
