/*
 * Drives the reader windows through Qt's test tools: the reader editor, the loss window, the type
 * list, the main reader window, the camera window and the card reader opened with the login
 * dialog. Answers are queued on ModalAnswers in the order the message boxes and dialogs are
 * expected, and the tests check the texts it records as well as what was stored. SetUp builds a
 * ReadersUiContext on the fixture database, with a home folder under the temporary folder, a
 * two-year card term and the m_cards devices, which a test fills before opening a window. The last
 * two tests need no database and use plain TEST.
 */
#include "ButtonRow.h"
#include "LibraryFixture.h"
#include "ModalAnswers.h"
#include "core/Config.h"
#include "readers/CardDevices.h"
#include "readers/ui/CameraWindow.h"
#include "readers/ui/CardReaderAtLogin.h"
#include "readers/ui/ReaderEditor.h"
#include "readers/ui/ReaderStatusWindow.h"
#include "readers/ui/ReaderTypesWindow.h"
#include "readers/ui/ReaderWindow.h"
#include "readers/ui/TwoLevelHeader.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ConditionBuilder.h"
#include "widgets/DataGrid.h"

#include <QCameraDevice>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace cangshu;
using namespace cangshu::test;

namespace {
// A single click first makes the cell current, then the double click lands on the same point, the
// centre of the item's rectangle.
void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

class ReaderWindowsTest : public LibraryTest {
protected:
    // cardYears returns 2, so card end dates fall 730 days ahead, as the editor test expects.
    void SetUp() override {
        LibraryTest::SetUp();
        m_home = Home(temporaryFolder());
        m_context.db = &db();
        m_context.home = m_home;
        m_context.cardYears = [] { return 2; };
        m_context.cards = &m_cards;
    }
    // Reads the stored status directly, so the tests do not depend on any window to report it.
    QString statusOf(const QString& number) {
        return value(QStringLiteral("select [读者状态] from [读者资料] where [读者编号]=?"),
                     {number})
            .toString();
    }
    Home m_home;
    CardDevices m_cards;
    ReadersUiContext m_context;
};

TEST_P(ReaderWindowsTest, EditorRegistersAReaderFromTheKeyboard) {
    // A new record starts with the unlimited card, so the end date is disabled until that is
    // turned off.
    ReaderEditor editor(m_context);
    editor.startNew();
    editor.show();
    QLineEdit* number = editor.lineEdit(QStringLiteral("读者编号"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("添加新读者"));
    EXPECT_FALSE(editor.dateEdit(QStringLiteral("截止日期"))->isEnabled());

    // Up and Down walk the form; Up from the deposit goes back to the department.
    QTest::keyClick(number, Qt::Key_Down);
    // Down moves focus to the ID number field, the next field in the form's order.
    EXPECT_EQ(editor.focusWidget(), editor.field(QStringLiteral("身份证号")));
    QTest::keyClick(editor.field(QStringLiteral("押金金额")), Qt::Key_Up);
    QWidget* department = editor.field(QStringLiteral("单位部门"));
    // The department field may be a composite widget, so focus on one of its children also counts.
    EXPECT_TRUE(editor.focusWidget() == department ||
                editor.focusWidget()->parentWidget() == department);
    // On a date edit, Down moves focus instead of stepping the date, which stays at today.
    QTest::keyClick(editor.dateEdit(QStringLiteral("办证日期")), Qt::Key_Down);
    EXPECT_EQ(editor.focusWidget(), editor.field(QStringLiteral("无限制")));
    EXPECT_EQ(editor.dateEdit(QStringLiteral("办证日期"))->date(), today()); // not stepped

    {
        // Saving without a number shows the required-field message and moves focus to the number
        // field.
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        editor.lineEdit(QStringLiteral("读者姓名"))->insert(QStringLiteral("王小红"));
        editor.save(); // no number yet
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请输入读者编号！")});
        EXPECT_EQ(editor.focusWidget(), number);
    }

    number->setFocus();
    QTest::mouseDClick(number, Qt::LeftButton); // a double-click issues the next number
    // The counter is still at 1, so the double click fills in 00000001.
    EXPECT_EQ(number->text(), QStringLiteral("00000001"));
    editor.lineEdit(QStringLiteral("读者类型"))->insert(QStringLiteral("学生"));
    editor.setUnlimitedCard(QStringLiteral("否"));
    EXPECT_TRUE(editor.dateEdit(QStringLiteral("截止日期"))->isEnabled());
    // Turning off the unlimited card enables the end date and fills it two years ahead, 2 × 365 =
    // 730 days from today.
    EXPECT_EQ(editor.dateEdit(QStringLiteral("截止日期"))->date(), today().addDays(730));

    {
        ModalAnswers answers;
        // Answering Yes to the success box clears the form for the next reader and keeps the
        // editor open.
        answers.button(QMessageBox::Yes); // continue with another reader
        EXPECT_TRUE(editor.save());
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("读者保存成功！是否继续添加新读者")});
        EXPECT_TRUE(number->text().isEmpty());
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(
            value(QStringLiteral("select [截止日期] from [读者资料] where [读者编号]='00000001'"))
                .toDate(),
            today().addDays(730));
        EXPECT_EQ(value(QStringLiteral("select [拼音] from [读者资料]")).toString(),
                  QStringLiteral("WXH"));
    }

    // The same number again is a duplicate, shown as a warning; nothing is stored.
    ModalAnswers duplicate;
    duplicate.button(QMessageBox::Ok);
    // The same number is typed again with a valid name and type, so only the duplicate check can
    // refuse it.
    number->setText(QStringLiteral("00000001"));
    editor.lineEdit(QStringLiteral("读者姓名"))->setText(QStringLiteral("赵四"));
    editor.lineEdit(QStringLiteral("读者类型"))->setText(QStringLiteral("学生"));
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(duplicate.texts, QStringList{QStringLiteral("读者编号已经存在！请重新输入！")});
    // The duplicate is shown under a warning title, and the row count stays at one.
    EXPECT_EQ(duplicate.titles, QStringList{QStringLiteral("警告")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者资料]")), 1);
}

TEST_P(ReaderWindowsTest, EditorTakesTheIdCardAndWritesTheIcCard) {
    // A bitmap photo and an ID card record made by idCardRecord are written to files for
    // SimulatedIdCard to read, and the IC card writes into a text file.
    const QString photo = QDir(temporaryFolder()).filePath(QStringLiteral("card-photo.bmp"));
    QImage face(40, 50, QImage::Format_RGB32);
    face.fill(Qt::darkGreen);
    face.save(photo, "BMP");
    const QString record = QDir(temporaryFolder()).filePath(QStringLiteral("card.bin"));
    QFile f(record);
    f.open(QIODevice::WriteOnly);
    f.write(idCardRecord({QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("19900215"),
                          QStringLiteral("上海市"), QStringLiteral("310101199002150021"), photo}));
    f.close();
    m_cards.id = std::make_unique<SimulatedIdCard>(1001, false, record);
    const QString icFile = QDir(temporaryFolder()).filePath(QStringLiteral("editor-ic.txt"));
    m_cards.ic = std::make_unique<SimulatedIcCard>(0, icFile);

    ReaderEditor editor(m_context);
    editor.startNew();
    editor.show();
    // readIdCard fills the name, sex, birth date and ID number from the record, and takes in the
    // photo.
    EXPECT_TRUE(editor.readIdCard());
    EXPECT_EQ(editor.lineEdit(QStringLiteral("读者姓名"))->text(), QStringLiteral("李娜"));
    EXPECT_EQ(editor.comboBox(QStringLiteral("读者性别"))->currentText(), QStringLiteral("女"));
    // The birth date string 19900215 becomes year 1990, month 2, day 15.
    EXPECT_EQ(editor.dateEdit(QStringLiteral("出生日期"))->date(), QDate(1990, 2, 15));
    EXPECT_EQ(editor.lineEdit(QStringLiteral("身份证号"))->text(),
              QStringLiteral("310101199002150021"));
    EXPECT_TRUE(editor.photo().startsWith("\xff\xd8")); // the bitmap stored as JPEG

    ModalAnswers answers;
    // Two Ok answers: the first write is refused because the number is empty, and the second
    // succeeds once R77 is typed, after which focus moves to the name.
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok);
    EXPECT_FALSE(editor.writeCard());
    editor.lineEdit(QStringLiteral("读者编号"))->setText(QStringLiteral("R77"));
    EXPECT_TRUE(editor.writeCard());
    EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("请先输入读者编号，在写卡！"),
                                          QStringLiteral("写卡成功！请继续输入其它信息！")}));
    EXPECT_EQ(editor.focusWidget(), editor.lineEdit(QStringLiteral("读者姓名")));
}

TEST_P(ReaderWindowsTest, LossReportLooksUpConfirmsAndSaysSo) {
    addReader(QStringLiteral("R1"));
    // The Loss kind sets the title and the status that the action writes.
    ReaderStatusWindow window(db(), StatusWindowKind::Loss);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("读者挂失"));
    window.show();

    {
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // Return in the number field runs the lookup, and an unknown number only shows a message.
        QTest::keyClicks(window.numberField(), QStringLiteral("R9"));
        QTest::keyClick(window.numberField(), Qt::Key_Return);
        EXPECT_EQ(answers.texts,
                  QStringList{QStringLiteral("没有找到该读者，请重新输入读者编号！")});
    }

    window.numberField()->clear();
    QTest::keyClicks(window.numberField(), QStringLiteral("R1"));
    QTest::keyClick(window.numberField(), Qt::Key_Return);
    // The lookup fills the name and type fields from the record; the fixture names each reader
    // after its number.
    EXPECT_EQ(window.nameField()->text(), QStringLiteral("读者R1"));
    EXPECT_EQ(window.typeField()->text(), QStringLiteral("学生"));

    {
        // Editing the number after the lookup asks for a new lookup first.
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // Removing a character after the lookup voids it, so the action asks for a number and the
        // status stays normal.
        QTest::keyClick(window.numberField(), Qt::Key_Backspace);
        QTest::keyClick(window.actionButton(), Qt::Key_Space);
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("请先输入读者编号！")});
        EXPECT_EQ(statusOf(QStringLiteral("R1")), QStringLiteral("正常"));
    }

    // Typing the character back and pressing Return looks R1 up again.
    QTest::keyClicks(window.numberField(), QStringLiteral("1"));
    QTest::keyClick(window.numberField(), Qt::Key_Return);
    ModalAnswers answers;
    // act first asks Yes or No, naming the card number and the reader's name, then reports success
    // and closes the window.
    answers.button(QMessageBox::Yes).button(QMessageBox::Ok);
    EXPECT_TRUE(window.act());
    EXPECT_EQ(answers.texts,
              (QStringList{QStringLiteral("您选择的操作为：[挂失],当前读者：卡号为R1,姓名为读者R1,"
                                          "是否确定操作？[Y/N]"),
                           QStringLiteral("挂失操作成功！")}));
    EXPECT_EQ(statusOf(QStringLiteral("R1")), QStringLiteral("挂失"));
    EXPECT_FALSE(window.isVisible());
}

TEST_P(ReaderWindowsTest, TypeListShowsGroupedTitlesAndChooses) {
    ReaderTypesWindow window(db());
    // In chooser mode the header groups columns in two levels: column 1 is the book count, column
    // 7 falls under periodicals and column 0 has no group. A double click on a row marks the type
    // as chosen.
    window.setChooser(true);
    window.show();
    auto* header = qobject_cast<TwoLevelHeader*>(window.grid()->view()->horizontalHeader());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->groupOf(1), QStringLiteral("书籍"));
    EXPECT_EQ(header->titleOf(1), QStringLiteral("借出册数"));
    EXPECT_EQ(header->groupOf(7), QStringLiteral("期刊"));
    EXPECT_EQ(header->groupOf(0), QString());
    EXPECT_EQ(window.currentName(), QStringLiteral("学生"));
    doubleClick(window.grid()->view(), window.grid()->model()->index(0, 0));
    EXPECT_TRUE(window.chosen());

    // Showing the window again outside chooser mode resets chosen, and a double click then neither
    // chooses nor closes it.
    window.setChooser(false);
    window.show();
    EXPECT_FALSE(window.chosen());
    doubleClick(window.grid()->view(), window.grid()->model()->index(0, 0));
    EXPECT_FALSE(window.chosen());
    EXPECT_TRUE(window.isVisible());
}

TEST_P(ReaderWindowsTest, ReaderWindowListsByTypeFollowsLoansAndRefusesDeletes) {
    // Two types with one reader each, plus a loan for R1 so that deleting R1 must be refused.
    addType({QStringLiteral("教师")});
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("T1"), QStringLiteral("教师"));
    const qint64 book = addBook(QStringLiteral("B1"));
    addLoan(QStringLiteral("R1"), book, today(), today().addDays(30));

    ReaderWindow window(m_context);
    window.show();
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);
    // The fixture starts with one type, so with the added type the root has two children.
    QTreeWidgetItem* root = window.typeTree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // listType narrows the grid to one type, and showAll brings both rows back.
    EXPECT_TRUE(window.listType(QStringLiteral("教师")));
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    window.showAll();

    ASSERT_TRUE(window.selectNumber(QStringLiteral("R1")));
    // Selecting R1 loads its one loan into the first loan grid.
    EXPECT_EQ(window.loanGrid(0)->model()->rowCount(), 1);
    EXPECT_EQ(window.loanGrid(0)->model()->fieldValue(0, QStringLiteral("书籍编号")).toString(),
              QStringLiteral("B1"));

    // The first Ok answers the refusal of the single delete, which comes without a question. The
    // rest confirm the marked delete and acknowledge its report, whose text ends with the same
    // refusal.
    ModalAnswers answers;
    answers.button(QMessageBox::Ok)
        .button(QMessageBox::Yes)
        .button(QMessageBox::Yes)
        .button(QMessageBox::Ok);
    EXPECT_FALSE(window.deleteCurrent());
    // Every reader is marked, including R1 with its loan, and the whole marked delete is refused,
    // so T1 stays as well.
    db().execute(QStringLiteral("update [读者资料] set [选中]=TRUE"));
    EXPECT_FALSE(window.deleteMarkedReaders());
    EXPECT_EQ(answers.texts.first(), QStringLiteral("此读者有书籍未归还，不能删除！"));
    EXPECT_TRUE(answers.texts.last().endsWith(QStringLiteral("此读者有书籍未归还，不能删除！")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者资料]")), 2);

    // Reduced display: no panel and no loan lists while moving through the readers.
    m_context.viewMode = QStringLiteral("0");
    ReaderWindow reduced(m_context);
    reduced.show();
    EXPECT_FALSE(reduced.detailPanel()->isVisible());
    ASSERT_TRUE(reduced.selectNumber(QStringLiteral("R1")));
    // In the reduced display the loan grid stays empty, even though R1 has a loan.
    EXPECT_EQ(reduced.loanGrid(0)->model()->rowCount(), 0);
}

TEST_P(ReaderWindowsTest, ReaderWindowStartsAfreshOnEveryOpeningWithItsBarOnTop) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    ReaderWindow window(m_context);
    window.show();
    window.searchBar()->textBox()->setText(QStringLiteral("R1"));
    ASSERT_TRUE(window.search());
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    // Closing and showing again must clear the search text, reload every row and put focus back in
    // the search box.
    window.close();

    window.show();
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);
    EXPECT_TRUE(window.searchBar()->textBox()->text().isEmpty());
    EXPECT_EQ(window.focusWidget(), window.searchBar()->textBox());

    // Left to right along the top of the window.
    QStringList captions;
    // Each button must sit above the grid's top edge in window coordinates, and buttonRow gives
    // them left to right, matching the expected captions.
    for (QPushButton* b : buttonRow(&window)) {
        captions << b->text();
        EXPECT_LT(b->y(), window.grid()->mapTo(&window, QPoint(0, 0)).y())
            << b->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"设置列选", "添加读者", "修改资料", "删除读者", "删除选中",
                                     "选中操作", "高级查询", "到期查询", "显示全部", "打印条码",
                                     "条码设计", "报表打印", "导出数据", "退出操作"}));
}

// A condition the guarded path refuses never becomes the list, so printing the listed readers
// neither runs it (on PostgreSQL a second statement would have renamed every reader) nor
// prints what it reads (on SQLite a union would have put the operators' password hashes on
// the cards): the cards carry the readers listed before it.
TEST_P(ReaderWindowsTest, ARefusedConditionNeitherRunsNorPrints) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    // The shipped reader card template is written into the report folder where printCards looks
    // for it. The admin hash is read so the test can check that it never appears on a card.
    QDir().mkpath(m_home.reportFolder());
    QFile card(m_home.reportFolder() + QStringLiteral("/reader.json"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write(report::shippedTemplate(QStringLiteral("reader")));
    card.close();
    const QString hash =
        value(QStringLiteral("select [密码] from [管理员] where [用户名]='admin'")).toString();
    ASSERT_FALSE(hash.isEmpty());

    ReaderWindow window(m_context);
    window.show();
    ASSERT_EQ(window.grid()->model()->rowCount(), 2);
    // One [密码] per column of the reader table, so the second condition's union has as many columns
    // as the reader table.
    const QStringList hashes(db().columns(QStringLiteral("读者资料")).size(),
                             QStringLiteral("[密码]"));
    // Each condition closes the builder's bracket: the first adds statements after it, the second
    // adds a union.
    const QStringList refused{
        QStringLiteral("1=1); update [读者资料] set [读者姓名]='x'; select * from [读者资料] "
                       "where (1=1"),
        QStringLiteral("1=0) union select %1 from [管理员] where (1=1").arg(hashes.join(u','))};
    // For each condition the builder dialog gets the text and is confirmed. Exactly one message
    // box follows, and no dialog is left unanswered.
    for (const QString& typed : refused) {
        ModalAnswers answers;
        answers
            .then([&](QWidget* dialog) {
                auto* builder = qobject_cast<ConditionBuilder*>(dialog);
                ASSERT_NE(builder, nullptr);
                builder->conditionText()->setPlainText(typed);
                builder->confirm();
            })
            .button(QMessageBox::Ok); // why the database refused it
        window.advancedQuery();
        EXPECT_EQ(answers.texts.size(), 1) << typed.toStdString();
        EXPECT_EQ(answers.unexpected, 0);
    }
    // The list still shows the two readers from before.
    EXPECT_EQ(window.grid()->model()->rowCount(), 2);

    QList<QVariantMap> printed;
    ModalAnswers answers;
    // Takes the rows the preview would render, then closes the preview, so the test goes on
    // without printing.
    answers.then([&](QWidget* dialog) {
        if (auto* preview = qobject_cast<report::ReportPreviewWindow*>(dialog))
            printed = preview->previewWidget()->renderer()->data().rows;
        dialog->close();
    });
    window.printCards(QStringLiteral("reader"));
    // Both cards belong to R1 and R2, no value equals the admin hash, and no reader was renamed to
    // x.
    ASSERT_EQ(printed.size(), 2);
    for (const QVariantMap& row : printed) {
        EXPECT_TRUE(row.value(QStringLiteral("读者编号")).toString().startsWith(u'R'));
        for (const QVariant& v : row)
            EXPECT_NE(v.toString(), hash);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者资料] where [读者姓名]='x'")), 0);
}

CANGSHU_ENGINES(ReaderWindowsTest);

// The test is skipped where a camera exists, since it follows the path taken without one.
TEST(CameraWindow, WithoutACameraNothingIsSaved) {
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this workstation has a camera";
    const QString folder = QDir(temporaryFolder()).filePath(QStringLiteral("camera-home"));
    CameraWindow camera{Home(folder)};
    int saved = 0;
    QString number;
    // The number is read through a lambda at each save, so assigning number later takes effect
    // without setting the caller again.
    camera.setCaller(
        {CameraUse::Reader, [&] { return number; }, {}, [&](const SavedFrame&) { ++saved; }});
    // Only the save button for the caller's use is visible.
    EXPECT_TRUE(camera.saveButton(CameraUse::Reader)->isVisibleTo(&camera));
    EXPECT_FALSE(camera.saveButton(CameraUse::Book)->isVisibleTo(&camera));
    camera.show();

    ModalAnswers answers;
    // Three Ok answers: no number, no camera for starting video, then a save with a number but no
    // video running.
    answers.button(QMessageBox::Ok).button(QMessageBox::Ok).button(QMessageBox::Ok);
    camera.save(); // no number
    EXPECT_FALSE(camera.startVideo());
    number = QStringLiteral("R1");
    camera.save();
    EXPECT_EQ(answers.texts, (QStringList{QStringLiteral("请先输入读者编号！"),
                                          QStringLiteral("没有找到摄像头，不能启动视频！"),
                                          QStringLiteral("视频没有启动，请先启动视频！")}));
    // A frame nobody asked for is not stored either.
    QImage frame(8, 8, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // storeFrame with no save pending neither calls back nor writes the cover file.
    camera.storeFrame(frame);
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(QFile::exists(Home(folder).coverFolder() + QStringLiteral("/R1.jpg")));
}

TEST(CardReaderAtLogin, OpensOnEachShowingWhenAskedAndReportsAFailure) {
    // Settings are saved to the ini file under set_ini before each showing, and the login dialog
    // reads them when it appears.
    const QString folder = temporaryFolder();
    const Home home(folder);
    QDir().mkpath(home.path(QStringLiteral("set_ini")));
    // The device is made for port 3, so opening it on port 3 succeeds and on port 2 fails.
    SimulatedIcCard device(3, {});
    QDialog login;
    openCardReaderWithLogin(&login, home, &device);
    struct Case {
        bool openAtLogin;
        int port;
        QStringList calls;
        QStringList messages;
    };
    // Calls build up across cases, so the third case lists the earlier open(3) before open(2).
    const QList<Case> cases{
        {false, 3, {}, {}},
        {true, 3, {QStringLiteral("open(3)")}, {}},
        {true,
         2,
         {QStringLiteral("open(3)"), QStringLiteral("open(2)")},
         {QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！")}},
    };
    for (const Case& c : cases) {
        Config config = Config::defaults();
        config.openCardAtLogin = c.openAtLogin;
        config.comPort = c.port;
        ASSERT_TRUE(config.save(home.iniFile()));
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        login.show();
        // The wait lets the showing handler run before the dialog is hidden.
        QTest::qWait(100);
        login.hide();
        EXPECT_EQ(device.calls(), c.calls) << c.port;
        EXPECT_EQ(answers.texts, c.messages) << c.port;
    }
}
