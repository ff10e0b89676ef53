// Draws the cataloguing windows on the demo library offscreen into PNG files:
//   catalogue_screenshots OUTDIR
#include "support/Screenshots.h"
#include "catalogue/ui/BookEditor.h"
#include "catalogue/ui/BookWindow.h"
#include "catalogue/ui/ClassTreeWindow.h"
#include "catalogue/ui/DistributionDialog.h"
#include "catalogue/ui/DistributionListWindow.h"
#include "catalogue/ui/PublisherWindow.h"
#include "catalogue/ui/WithdrawalDialog.h"
#include "catalogue/ui/WithdrawalListWindow.h"

#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace cangshu;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook();
    const QString out = test::screenshotFolder(argc, argv);

    QTemporaryDir homeDir;
    const Home home(homeDir.path());
    const QDate today(2024, 5, 10);
    auto db = test::openDemoLibrary(today);

    BookWindow books(*db, home);
    books.setSettings({true, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
    books.resize(1366, 740);
    test::saveScreenshot(&books, out, QStringLiteral("book-window"));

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

    ClassTreeWindow classes(*db, home);
    test::saveScreenshot(&classes, out, QStringLiteral("class-tree"));
    PublisherWindow publishers(*db);
    test::saveScreenshot(&publishers, out, QStringLiteral("publishers"));

    // Withdrawal and distribution: a few withdrawn books and hand-outs first.
    QList<qint64> ids;
    for (const QSqlRecord& r : db->rows(QStringLiteral(
             "select [ID] from [书籍资料] where [在馆状态]='在馆' order by [ID] limit 3")))
        ids << r.value(0).toLongLong();
    withdrawItems(*db, ItemKind::books(), ids,
                  {today, QStringLiteral("破损"), QStringLiteral("水渍"), QStringLiteral("admin")});
    DistributionDesk desk(*db, QStringLiteral("admin"));
    const auto spare = db->row(QStringLiteral(
        "select [书籍编号] from [书籍资料] where [馆内剩余]>0 order by [ID] desc limit 1"));
    if (spare) {
        desk.addBook(QStringLiteral("1"), spare->value(0).toString());
        desk.commit({{}, QStringLiteral("新生代表"), QStringLiteral("学生")});
    }

    WithdrawalDialog withdraw(*db, ItemKind::books());
    withdraw.show();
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
    return 0;
}
