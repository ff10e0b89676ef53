// Not a test: every window of the main window's menus, drawn on the demo library as the
// operator sees it on a 1024×768 screen, for the manual's pages (help/img links to them):
//   xvfb-run -s "-screen 0 1024x768x24" build/tests/app/manual_screenshots docs/manual
#include "CommandWindows.h"
#include "core/ShippedData.h"
#include "shell/Manual.h"
#include "shell/ui/ManualWindow.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

// A file name for a window key: ASCII, "Today:今日入库书籍" by its place in the menu.
QString fileName(const Command& c, int todayIndex) {
    if (c.windowKey.startsWith(QStringLiteral("Today:")))
        return QStringLiteral("today-%1").arg(todayIndex);
    return c.windowKey;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    applyApplicationLook();
    const QString out = test::screenshotFolder(argc, argv);

    QTemporaryDir homeDir;
    StartupState startup;
    startup.home = Home(homeDir.path());
    // The home as set-up lays it out: the shipped label templates in report/.
    QDir(homeDir.path()).mkpath(QStringLiteral("report"));
    const QDir templates(shippedDataDir() + QStringLiteral("/report"));
    for (const QString& f : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(f), startup.home.path(QStringLiteral("report/") + f));
    // A message a window shows on its way up is answered, and said here.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            qWarning("message: %s", qPrintable(box->text()));
            box->reject();
        }
    });
    answer.start(100);
    startup.library = test::openDemoLibrary(QDate(2024, 5, 10));
    // The demo library has books and readers; a few periodicals and audio-visual items too.
    Database& db = *startup.library;
    const QDate entered(2024, 5, 10);
    const QList<QStringList> periodicals{
        {u"Q0001"_s, u"读者"_s, u"1000-1166"_s, u"G2"_s, u"信息与知识传播"_s, u"借出"_s, u"0"_s},
        {u"Q0002"_s, u"读者"_s, u"1000-1166"_s, u"G2"_s, u"信息与知识传播"_s, u"在馆"_s, u"1"_s},
        {u"Q0003"_s, u"青年文摘"_s, u"1003-0603"_s, u"G2"_s, u"信息与知识传播"_s, u"在馆"_s,
         u"1"_s},
        {u"Q0004"_s, u"人民文学"_s, u"0258-8331"_s, u"I2"_s, u"中国文学"_s, u"在馆"_s, u"1"_s},
        {u"Q0005"_s, u"收获"_s, u"0583-0362"_s, u"I2"_s, u"中国文学"_s, u"在馆"_s, u"1"_s},
        {u"Q0006"_s, u"数学通报"_s, u"0583-1458"_s, u"O1"_s, u"数学"_s, u"在馆"_s, u"1"_s}};
    for (const QStringList& p : periodicals)
        db.execute(
            u"insert into [期刊资料] ([期刊编号],[期刊名称],[标准ISSN],[中图分类],[分类名称],"
            "[在馆状态],[馆藏总量],[馆内剩余],[期刊价格],[期刊刊次],[入库时间],[选中]) "
            "values (?,?,?,?,?,?,1,?,'8.00','2024-05',?,FALSE)"_s,
            {p[0], p[1], p[2], p[3], p[4], p[5], p[6].toInt(), entered});
    const QList<QStringList> media{{u"V0001"_s, u"城南旧事"_s, u"电影"_s, u"借出"_s, u"0"_s},
                                   {u"V0002"_s, u"黄土地"_s, u"电影"_s, u"在馆"_s, u"1"_s},
                                   {u"V0003"_s, u"英语听力"_s, u"光盘"_s, u"在馆"_s, u"1"_s}};
    for (const QStringList& m : media)
        db.execute(u"insert into [音像制品] ([编号],[名称],[商品类型],[在馆状态],[总数量],"
                   "[剩余数量],[价格],[入库时间],[借出次数],[选中]) "
                   "values (?,?,?,?,1,?,'25.00',?,0,FALSE)"_s,
                   {m[0], m[1], m[2], m[3], m[4].toInt(), entered});

    int today = 0;
    test::forEachCommandWindow(startup, [&](const Command& c, QWidget& w) {
        if (c.windowKey.startsWith(QStringLiteral("Today:")))
            ++today;
        if (!c.windowTitle.isEmpty())
            w.setWindowTitle(c.windowTitle); // as the main window opens it
        w.move(0, 0);
        w.show(); // the screen's rule makes it fit
        // A statistics window is shown with its figures.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("开始统计") && b->isVisible())
                b->click();
        QTest::qWait(150);
        const QString path = QDir(out).filePath(fileName(c, today) + QStringLiteral(".png"));
        if (!w.grab().save(path))
            qWarning("cannot write %s", qPrintable(path));
        w.close();
    });

    // The manual itself, on its desk page.
    ManualWindow manual(manualIndexFile(startup.home));
    manual.browser()->setSource(QUrl(QStringLiteral("desk.html")));
    manual.move(0, 0);
    manual.show();
    QTest::qWait(150);
    manual.grab().save(QDir(out).filePath(QStringLiteral("manual-window.png")));
    return 0;
}
