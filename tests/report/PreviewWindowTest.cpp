/*
 * Drives the print preview window over rendered shipped templates. It checks navigation and zoom
 * from the tool bar and keys, text search, the scroll position after each page change, and saving
 * a report as a prepared file, a PDF or text, then opening the prepared file again. Templates are
 * parsed in memory from the shipped set, and dataForTemplate shapes the data for each template.
 */
#include "SampleRows.h"

#include "report/PrintJob.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QGraphicsView>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace cangshu::report;

namespace {

// Parses a shipped template from its built-in bytes rather than from a file, and records a parse
// failure as a test failure.
ReportTemplate shipped(const QString& name) {
    const LoadedTemplate loaded = parseTemplate(shippedTemplate(name), name);
    EXPECT_TRUE(loaded) << loaded.error.toStdString();
    return *loaded.tpl;
}

// 45 books: a full page of 40 labels and 5 on the second, the last one unique.
QList<QVariantMap> fortyFiveBooks() {
    QList<QVariantMap> rows;
    // Whole sample lists are appended until there are at least 45 rows. The last row then gets a
    // name found nowhere else, so a search can match it only on the second page.
    while (rows.size() < 45)
        rows += samples::books();
    rows.last()[QStringLiteral("书籍名称")] = QStringLiteral("唯一的书");
    return rows;
}

void saveScreenshot(QWidget& window, const QString& file) {
    // The screenshot is written only when CANGSHU_DOCS_DIR is set.
    const QString folder = qEnvironmentVariable("CANGSHU_DOCS_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(file));
}

} // namespace

TEST(PreviewWindowTest, PagesZoomAndFindWorkFromTheToolBarAndKeys) {
    ReportPreviewWindow window;
    window.setReport(shipped(QStringLiteral("bookCode")),
                     dataForTemplate(QStringLiteral("bookCode"), fortyFiveBooks()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("打印预览"));
    ReportPreviewWidget* w = window.previewWidget();
    // The preview numbers pages from 1, unlike the renderer's page indexes.
    ASSERT_EQ(w->pageCount(), 2);
    EXPECT_EQ(w->currentPage(), 1);

    for (const char* caption : {"100%", "页宽", "首页", "上页", "下页", "末页", "打开", "保存",
                                "查找", "设置", "打印", "关闭"}) {
        const QString c = QString::fromUtf8(caption);
        // A caption passes if it names an action or is the zoom button's current caption, which is
        // where 100% shows.
        EXPECT_TRUE(w->action(c) || w->zoomCaption() == c) << caption;
    }
    w->action(QStringLiteral("末页"))->trigger();
    EXPECT_EQ(w->currentPage(), 2);
    w->action(QStringLiteral("首页"))->trigger();
    EXPECT_EQ(w->currentPage(), 1);
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(w->currentPage(), 2);
    QTest::keyClick(&window, Qt::Key_PageDown); // stays on the last page
    EXPECT_EQ(w->currentPage(), 2);
    w->action(QStringLiteral("上页"))->trigger();
    EXPECT_EQ(w->currentPage(), 1);

    auto* zoom = w->toolBar()->findChild<QToolButton*>(QStringLiteral("zoom"));
    ASSERT_TRUE(zoom && zoom->menu());
    QStringList choices;
    for (QAction* a : zoom->menu()->actions())
        choices << a->text();
    EXPECT_EQ(choices,
              (QStringList{"200%", "150%", "100%", "75%", "50%", "25%", "10%", "一页", "双页"}));
    // The fifth menu entry is 50%, so the zoom factor becomes 0.5 and the button caption follows
    // it.
    zoom->menu()->actions().at(4)->trigger();
    EXPECT_DOUBLE_EQ(w->preview()->zoomFactor(), 0.5);
    EXPECT_EQ(w->zoomCaption(), QStringLiteral("50%"));
    w->action(QStringLiteral("页宽"))->trigger();
    EXPECT_EQ(w->preview()->zoomMode(), QPrintPreviewWidget::FitToWidth);

    EXPECT_TRUE(w->findNext(QStringLiteral("唯一的书")));
    EXPECT_EQ(w->currentPage(), 2);
    // The search continues from the current page and wraps from the last page back to the first.
    EXPECT_TRUE(w->findNext(QStringLiteral("三体"))); // wraps round to the first page
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_FALSE(w->findNext(QStringLiteral("不存在的书")));

    // Zoom and page are reset so the optional screenshot shows page one at 100%.
    w->applyZoom(QStringLiteral("100%"));
    w->goToPage(1);
    saveScreenshot(window, QStringLiteral("window-preview.png"));
    w->action(QStringLiteral("关闭"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

// A page shown from its top, where a label sheet's first row and a report's header are.
TEST(PreviewWindowTest, OpensAtTheTopOfPageOneAndPagingShowsPageTops) {
    ReportPreviewWindow window;
    window.setReport(shipped(QStringLiteral("bookCode")),
                     dataForTemplate(QStringLiteral("bookCode"), fortyFiveBooks()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ReportPreviewWidget* w = window.previewWidget();
    // A page counts as shown from its top when pageTopOffset lies between 0 and 20.
    const auto atTop = [w] { return w->pageTopOffset() >= 0 && w->pageTopOffset() <= 20; };
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_TRUE(atTop()) << w->pageTopOffset();

    auto* view = w->preview()->findChild<QGraphicsView*>();
    ASSERT_TRUE(view);
    // Scrolling 300 further down leaves the top of page one, so going to the first page must
    // scroll back up.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 300);
    w->action(QStringLiteral("首页"))->trigger();
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_TRUE(atTop()) << w->pageTopOffset();
    w->action(QStringLiteral("末页"))->trigger();
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_TRUE(atTop()) << w->pageTopOffset();
}

TEST(PreviewWindowTest, SavedReportsOpenAgainAsTheyWere) {
    const QString folder = cangshu::test::temporaryFolder();
    ReportPreviewWindow window;
    const ReportTemplate card = shipped(QStringLiteral("reader"));
    window.setReport(card, dataForTemplate(QStringLiteral("reader"), samples::readers()));
    ReportPreviewWidget* w = window.previewWidget();
    const QImage before = w->renderer()->pageImage(0, 100);

    QString error;
    const QString prepared = QDir(folder).filePath(QStringLiteral("cards.crp"));
    // saveTo picks the format from the extension: .crp writes a prepared report, .pdf a PDF and
    // .txt the page texts.
    ASSERT_TRUE(w->saveTo(prepared, &error)) << error.toStdString();
    const QString pdf = QDir(folder).filePath(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(w->saveTo(pdf, &error)) << error.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.readAll().startsWith("%PDF"));
    const QString text = QDir(folder).filePath(QStringLiteral("cards.txt"));
    ASSERT_TRUE(w->saveTo(text, &error));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(textFile.readAll()).contains(QStringLiteral("姓名：欧阳文静")));

    ReportPreviewWindow reopened;
    // A fresh window opens the prepared file with no template or data of its own.
    ASSERT_TRUE(reopened.previewWidget()->openPrepared(prepared, &error)) << error.toStdString();
    EXPECT_EQ(reopened.previewWidget()->pageCount(), 1);
    // The photo, the reader without one and every text come back unchanged.
    EXPECT_EQ(reopened.previewWidget()->renderer()->pageImage(0, 100), before);

    // Opening the text file as a prepared report fails with an error message.
    EXPECT_FALSE(reopened.previewWidget()->openPrepared(text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是保存的报表"))) << error.toStdString();
}
