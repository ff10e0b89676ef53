// Draws the cataloguing windows on the demo library into PNG files, offscreen or, as the
// operator sees them on a 1024x768 screen, under a real X server:
//   catalogue_screenshots OUTDIR
//   xvfb-run -s "-screen 0 1024x768x24" catalogue_screenshots OUTDIR
#include "support/Screenshots.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/BookWindow.h"
#include "catalogue/ui/ClassTreeWindow.h"
#include "catalogue/ui/DistributionDialog.h"
#include "catalogue/ui/DistributionListWindow.h"
#include "catalogue/ui/PeriodicalContentsWindow.h"
#include "catalogue/ui/PeriodicalWindow.h"
#include "catalogue/ui/PreCatalogueWindow.h"
#include "catalogue/ui/PublisherWindow.h"
#include "catalogue/ui/WithdrawalDialog.h"
#include "catalogue/ui/WithdrawalListWindow.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace cangshu;

// Builds the cataloguing windows one after another on a fresh demo library and saves each as a
// picture. Each section first inserts or changes the rows its window shows, so the order of the
// sections matters: the withdrawal and distribution windows only have content because the steps
// just before them withdraw and hand out books.
int main(int argc, char** argv) {
    // The platform plugin is read when QApplication is constructed, so the offscreen choice must
    // be made before that line; under xvfb-run DISPLAY is set and the real X server draws the
    // windows.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook();
    const QString out = test::screenshotFolder(argc, argv);

    // The temporary folder is removed when main returns. Covers, cache files and exports written
    // by the windows go there rather than into a real home folder.
    QTemporaryDir homeDir;
    const Home home(homeDir.path());
    // A fixed day keeps the demo rows and every dated column inserted below the same from run to
    // run, so the pictures do not change with the clock.
    const QDate today(2024, 5, 10);
    auto db = test::openDemoLibrary(today);

    BookWindow books(*db, home);
    books.setSettings({true, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
    books.resize(1366, 740);
    test::saveScreenshot(&books, out, QStringLiteral("book-window"));

    // The editor is shown as it looks while adding a book. When the library has a book, its record
    // is copied in and issueNumber is called, so the form shows filled fields. With no book the
    // form stays empty.
    BookEditSession session(*db, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    session.beginInsert();
    const auto first = db->row(QStringLiteral("select * from [书籍资料] order by [ID]"));
    if (first) {
        session.copyFrom(recordMap(*first));
        session.issueNumber();
    }
    BookEditor editor(*db, home, session, {});
    editor.setWindowTitle(BookEditor::addTitle());
    test::saveScreenshot(&editor, out, QStringLiteral("book-editor"));

    // Periodicals: a year of two titles and the articles of one issue.
    const QStringList titles{QStringLiteral("读者"), QStringLiteral("大众医学")};
    // Inserts twelve months times two titles, 24 rows in all. The number is QK plus month*10+t
    // padded to six digits; for example, month 3 and t 1 give 31, which becomes "QK000031". The
    // month-3 rows have 0 on the shelf and the lent status, so the window shows some lent items.
    for (int month = 1; month <= 12; ++month)
        for (int t = 0; t < titles.size(); ++t)
            db->execute(
                QStringLiteral("insert into [期刊资料] ([期刊编号],[期刊名称],[拼音],[标准ISSN],"
                               "[主编信息],[期刊价格],[中图分类],[分类名称],[期刊刊次],"
                               "[期刊刊期],[馆藏总量],[馆内剩余],[在馆状态],[入库时间],[选中]) "
                               "values (?,?,?,?,?,?,?,?,?,'月刊',1,?,?,?,FALSE)"),
                {QStringLiteral("QK%1").arg(month * 10 + t, 6, 10, QChar(u'0')), titles[t],
                 t == 0 ? QStringLiteral("DZ") : QStringLiteral("DZYX"),
                 t == 0 ? QStringLiteral("1000-0763") : QStringLiteral("1000-8470"),
                 t == 0 ? QStringLiteral("刘永平") : QStringLiteral("张蔚"), QStringLiteral("8.00"),
                 t == 0 ? QStringLiteral("I2") : QStringLiteral("R1"),
                 t == 0 ? QStringLiteral("中国文学") : QStringLiteral("预防医学"),
                 QStringLiteral("2024-%1").arg(month, 2, 10, QChar(u'0')), month == 3 ? 0 : 1,
                 month == 3 ? QStringLiteral("借出") : QStringLiteral("在馆"), today});
    // These article rows all belong to the first month's issue of the first title, so the contents
    // window lists one issue's articles.
    const QStringList headings{QStringLiteral("卷首语：慢下来"), QStringLiteral("一封家书"),
                               QStringLiteral("城市的另一面"), QStringLiteral("读书的三种境界")};
    for (const QString& heading : headings)
        db->execute(QStringLiteral("insert into [期刊目录] ([期刊名称],[期刊刊次],[标题],[关键词],"
                                   "[作者]) values ('读者','2024-01',?,'散文','佚名')"),
                    {heading});
    PeriodicalWindow periodicals(*db, home);
    periodicals.setSettings({true, true, {}, QStringLiteral("admin")});
    periodicals.resize(1366, 740);
    test::saveScreenshot(&periodicals, out, QStringLiteral("periodical-window"));
    // Follows the same steps as the book editor above: insert, copy the first periodical when
    // there is one, then issue a number.
    PeriodicalEditSession periodicalSession(*db, true);
    periodicalSession.beginInsert();
    if (const auto issue = db->row(QStringLiteral("select * from [期刊资料] order by [ID]"))) {
        periodicalSession.copyFrom(recordMap(*issue));
        periodicalSession.issueNumber();
    }
    PeriodicalEditor periodicalEditor(*db, home, periodicalSession, {});
    periodicalEditor.setWindowTitle(PeriodicalEditor::addTitle());
    test::saveScreenshot(&periodicalEditor, out, QStringLiteral("periodical-editor"));
    PeriodicalContentsWindow articles(*db, home);
    articles.showAll();
    // Sorted by the issue: its title keeps room for the sort mark.
    articles.grid()->view()->sortByColumn(1, Qt::AscendingOrder);
    test::saveScreenshot(&articles, out, QStringLiteral("periodical-contents"));

    ClassTreeWindow classes(*db, home);
    test::saveScreenshot(&classes, out, QStringLiteral("class-tree"));
    PublisherWindow publishers(*db);
    test::saveScreenshot(&publishers, out, QStringLiteral("publishers"));

    // Withdrawal and distribution: a few withdrawn books and hand-outs first.
    QList<qint64> ids;
    // Withdraws up to three shelved books, taken in ID order. With fewer shelved books, fewer are
    // withdrawn, and the withdrawal list shows only those.
    for (const QSqlRecord& r : db->rows(QStringLiteral(
             "select [ID] from [书籍资料] where [在馆状态]='在馆' order by [ID] limit 3")))
        ids << r.value(0).toLongLong();
    withdrawItems(*db, ItemKind::books(), ids,
                  {today, QStringLiteral("破损"), QStringLiteral("水渍"), QStringLiteral("admin")});
    // Hands out one copy of the highest-ID book that still has copies on the shelf, so the
    // distribution list has a row to show.
    DistributionDesk desk(*db, QStringLiteral("admin"));
    const auto spare = db->row(QStringLiteral(
        "select [书籍编号] from [书籍资料] where [馆内剩余]>0 order by [ID] desc limit 1"));
    if (spare) {
        desk.addBook(QStringLiteral("1"), spare->value(0).toString());
        desk.commit({{}, QStringLiteral("新生代表"), QStringLiteral("学生")});
    }

    WithdrawalDialog withdraw(*db, ItemKind::books());
    withdraw.show();
    // Chosen after the withdrawals above, so the dialog looks up a book that is still shelved and
    // shows it as found.
    const auto shelved = db->row(
        QStringLiteral("select [书籍编号] from [书籍资料] where [在馆状态]='在馆' order by [ID]"));
    if (shelved) {
        withdraw.numberBox()->setText(shelved->value(0).toString());
        withdraw.findItem();
    }
    test::saveScreenshot(&withdraw, out, QStringLiteral("book-withdrawal"));
    WithdrawalDialog withdrawPeriodical(*db, ItemKind::periodicals());
    test::saveScreenshot(&withdrawPeriodical, out, QStringLiteral("periodical-withdrawal"));
    WithdrawalListWindow withdrawn(*db, home, ItemKind::books());
    withdrawn.resize(1280, 600);
    test::saveScreenshot(&withdrawn, out, QStringLiteral("book-withdrawals"));
    WithdrawalListWindow withdrawnPeriodicals(*db, home, ItemKind::periodicals());
    withdrawnPeriodicals.setMode(ListMode::Query);
    withdrawnPeriodicals.resize(1280, 600);
    test::saveScreenshot(&withdrawnPeriodicals, out,
                         QStringLiteral("periodical-withdrawals-query"));
    DistributionDialog distribute(*db);
    distribute.setOperator(QStringLiteral("admin"));
    distribute.show();
    // Chosen in ascending ID order, unlike the hand-out above, which went in descending order.
    // With a quantity of 1, addBook puts the book on the dialog's pending list before the picture
    // is taken.
    const auto two = db->row(QStringLiteral(
        "select [书籍编号] from [书籍资料] where [馆内剩余]>0 order by [ID] limit 1"));
    if (two) {
        distribute.bookBox()->setText(two->value(0).toString());
        distribute.quantityBox()->setText(QStringLiteral("1"));
        distribute.addBook();
    }
    test::saveScreenshot(&distribute, out, QStringLiteral("book-distribution"));
    DistributionListWindow distributions(*db, home);
    distributions.resize(1280, 600);
    test::saveScreenshot(&distributions, out, QStringLiteral("book-distributions"));

    // Audio-visual items: a few of them, one lent and one with its picture.
    QDir(home.root()).mkpath(QStringLiteral("bookpic"));
    // The cover is drawn in memory and saved under bookpic. YX0001's picture column names this
    // file, so the list and the editor can load it.
    QImage cover(240, 200, QImage::Format_RGB32);
    cover.fill(QColor(40, 70, 120));
    {
        QPainter p(&cover);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 22));
        p.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("城南旧事"));
    }
    cover.save(home.path(QStringLiteral("bookpic/chengnan.png")));
    // Each row holds UTF-16 literals that are turned into QString when bound. The total is always
    // 1, and the remaining count is 0 only for the lent item, matching its status.
    const struct {
        const char16_t *number, *title, *actor, *director, *price, *cls, *clsName, *type, *status;
    } items[] = {
        {u"YX0001", u"城南旧事", u"沈洁", u"吴贻弓", u"28.00", u"J9", u"电影、电视艺术", u"DVD",
         u"在馆"},
        {u"YX0002", u"梁祝小提琴协奏曲", u"俞丽拿", u"", u"35.00", u"J6", u"音乐", u"CD", u"借出"},
        {u"YX0003", u"新概念英语（一）", u"", u"", u"42.50", u"H3", u"外语学习", u"MP3", u"在馆"},
        {u"YX0004", u"黄土地", u"薛白", u"陈凯歌", u"30.00", u"J9", u"电影、电视艺术", u"DVD",
         u"在馆"},
        {u"YX0005", u"二泉映月", u"", u"", u"25.00", u"J6", u"音乐", u"CD", u"在馆"},
    };
    for (const auto& i : items)
        db->execute(
            QStringLiteral("insert into [音像制品] ([编号],[名称],[主演],[导演],[价格],"
                           "[分类号],[分类名称],[商品类型],[在馆状态],[总数量],[剩余数量],"
                           "[出版社名],[入库时间],[图片]) values (?,?,?,?,?,?,?,?,?,1,?,?,?,?)"),
            {QString::fromUtf16(i.number), QString::fromUtf16(i.title), QString::fromUtf16(i.actor),
             QString::fromUtf16(i.director), QString::fromUtf16(i.price), QString::fromUtf16(i.cls),
             QString::fromUtf16(i.clsName), QString::fromUtf16(i.type),
             QString::fromUtf16(i.status), QString::fromUtf16(i.status) == u"借出" ? 0 : 1,
             QStringLiteral("中国唱片总公司"), today,
             QString::fromUtf16(i.number) == u"YX0001" ? QStringLiteral("chengnan.png")
                                                       : QString()});
    CatalogueWindow media(*db, home, ItemKind::audioVisual());
    media.resize(1280, 600);
    test::saveScreenshot(&media, out, QStringLiteral("audio-visual-window"));

    // The edit session opens YX0001, the item that has a picture. The second capture switches the
    // editor to tab page 1 to show the picture page.
    RecordEditSession mediaSession(*db, ItemKind::audioVisual(),
                                   ItemKind::audioVisual().recordRules, true, {});
    mediaSession.beginEdit(
        db->scalar(QStringLiteral("select [ID] from [音像制品] where [编号]='YX0001'"))
            .toLongLong());
    RecordEditor mediaEditor(*db, home, mediaSession, ItemKind::audioVisual().editor, {});
    mediaEditor.setWindowTitle(QStringLiteral("修改"));
    test::saveScreenshot(&mediaEditor, out, QStringLiteral("audio-visual-editor"));
    mediaEditor.pages()->setCurrentIndex(1);
    test::saveScreenshot(&mediaEditor, out, QStringLiteral("audio-visual-editor-picture"));

    // Pre-cataloguing: descriptions of a dozen demo books, one of them marked.
    db->execute(QStringLiteral(
        "insert into [书籍预编] ([标准ISBN],[书籍名称],[当前本数],[作者信息],[中图分类],[分类名称],"
        "[书籍价格],[出版社名],[出版地点],[出版日期],[书籍页码],[选中]) select [标准ISBN],"
        "[书籍名称],[当前本数],[作者信息],[中图分类],[分类名称],[书籍价格],[出版社名],[出版地点],"
        "[出版日期],[书籍页码],FALSE from [书籍资料] order by [ID] limit 12"));
    // Marks only the description with the lowest ID, so the picture shows one marked row among
    // twelve.
    db->execute(QStringLiteral("update [书籍预编] set [选中]=TRUE where [ID]=(select min([ID]) "
                               "from [书籍预编])"));
    PreCatalogueWindow preCatalogue(*db, home);
    preCatalogue.resize(1280, 600);
    test::saveScreenshot(&preCatalogue, out, QStringLiteral("pre-catalogue"));
    return 0;
}
