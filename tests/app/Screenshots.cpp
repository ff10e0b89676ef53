// What an operator meets on the first day, drawn on the demo library with the application's
// look and Qt's Chinese texts, on a real X server at 1024×768:
//   xvfb-run -s "-screen 0 1024x768x24" build/tests/app/app_screenshots docs/first-day
#include "support/Screenshots.h"
#include "bibliography/CatalogueLookups.h"
#include "catalogue/ui/BookWindow.h"
#include "circulation/ui/LendWindow.h"
#include "circulation/ui/ReaderPanel.h"
#include "readers/ui/ReaderWindow.h"
#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/GridReport.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace cangshu;

namespace {

// The whole screen, message boxes over their windows included.
void grabScreen(const QString& folder, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(200);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        qWarning("cannot write %s", qPrintable(path));
}

// Grabs the screen once the next modal window is up, then closes it.
void grabNextModal(const QString& folder, const QString& name) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, folder, name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        grabScreen(folder, name);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            (box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)
                                          : box->button(QMessageBox::No))
                ->click();
        else
            modal->close();
    });
    timer->start(50);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    applyApplicationLook();
    const QString out = test::screenshotFolder(argc, argv);

    QTemporaryDir homeDir;
    const Home home(homeDir.path());
    const QDate today(2024, 5, 10);
    auto db = test::openDemoLibrary(today);

    // The lending desk refusing an unknown book number: the box, then the number selected
    // for the next scan.
    LendWindow lend(*db, ItemKind::books(), loadDeskSettings(*db, QStringLiteral("admin")));
    lend.move(0, 0);
    lend.show();
    lend.readerPanel()->numberField()->setText(
        db->scalar(QStringLiteral("select min([读者编号]) from [读者资料] where [读者状态]='正常'"))
            .toString());
    lend.lookupReader();
    lend.numberField()->setText(QStringLiteral("XYZ"));
    grabNextModal(out, QStringLiteral("lend-refused-scan-message"));
    lend.addItem(ItemSearch::ByNumber);
    grabScreen(out, QStringLiteral("lend-refused-scan"));
    lend.close();

    // Four spine labels in the preview as it opens: the first row at the top of the page.
    QList<QVariantMap> books;
    for (const QSqlRecord& r :
         db->rows(QStringLiteral("select * from [书籍资料] order by [书籍编号] limit 4")))
        books << recordMap(r);
    report::ReportPreviewWindow labels;
    const report::LoadedTemplate spine = report::parseTemplate(
        report::shippedTemplate(QStringLiteral("suoshuhao")), QStringLiteral("suoshuhao"));
    if (spine) {
        labels.setReport(*spine.tpl, report::dataForTemplate(QStringLiteral("suoshuhao"), books));
        labels.move(0, 0);
        labels.resize(1000, 700);
        labels.show();
        grabScreen(out, QStringLiteral("label-preview-opened"));
        labels.close();
    }

    // The book and reader windows at 1024×768.
    BookWindow bookWindow(*db, home);
    bookWindow.setSettings({true, true, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"), {}});
    bookWindow.move(0, 0);
    bookWindow.resize(1024, 740);
    test::saveScreenshot(&bookWindow, out, QStringLiteral("book-window-1024"));
    bookWindow.close();

    ReadersUiContext readers;
    readers.db = db.get();
    readers.home = home;
    ReaderWindow readerWindow(readers);
    readerWindow.move(0, 0);
    readerWindow.resize(1024, 740);
    test::saveScreenshot(&readerWindow, out, QStringLiteral("reader-window-1024"));

    // A grid report page as "预览" shows it: header, formatted amounts, whole cells.
    GridReportPreview report(*readerWindow.grid(), QStringLiteral("读者资料报表"), today);
    report.setWindowState(Qt::WindowNoState);
    report.move(0, 0);
    report.resize(1024, 740);
    report.show();
    grabScreen(out, QStringLiteral("grid-report-page"));
    report.close();
    readerWindow.close();

    // Qt's own texts in Chinese: a question box and the file dialog.
    grabNextModal(out, QStringLiteral("message-box-zh"));
    askYesNo(nullptr, QStringLiteral("是否确定批量删除所选中的记录？"), QStringLiteral("提示"));
    QFileDialog files(nullptr, QStringLiteral("保存"), homeDir.path(),
                      QStringLiteral("PDF 文件 (*.pdf)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.move(0, 0);
    grabNextModal(out, QStringLiteral("file-dialog-zh"));
    files.exec();
    return 0;
}
