/*
 * Shows a report in a QPrintPreviewWidget that draws onto this widget's own high-resolution
 * printer. setReport builds a ReportRenderer from the template and data, gives the printer the
 * renderer's page layout and a document name, and asks the preview to repaint; each repaint comes
 * back through paintRequested into paintReport, which renders onto the printer the preview hands
 * over. The tool bar's actions call the paging, zoom, find, save, setup and print methods, which
 * read the preview for page numbers and the renderer for page texts. Without a renderer, or with
 * one of zero pages, the page count is 0 and saving, printing and paging do nothing.
 */
#include "ReportPreviewWidget.h"

#include "PreviewPages.h"
#include "report/PreparedReport.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace cangshu::report {

namespace {

// Listed in menu order; the last two fit whole pages into the view instead of setting a zoom
// factor, as applyZoom decides.
const QStringList kZoomChoices = {
    QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
    QStringLiteral("75%"),  QStringLiteral("50%"),  QStringLiteral("25%"),
    QStringLiteral("10%"),  QStringLiteral("一页"), QStringLiteral("双页")};

// Each filter carries exactly one "*.ext", which extensionOfFilter takes out when the chosen path
// has no suffix.
const QString kSaveFilters =
    QStringLiteral("PDF 文件 (*.pdf);;报表文件 (*.crp);;文本文件 (*.txt);;网页文件 (*.htm)");

// Returns the extension with its dot, or an empty string when there is no "*.". For "PDF 文件
// (*.pdf)" the star is followed by ".pdf)"; the length is the distance to ')' minus one, which
// gives ".pdf".
QString extensionOfFilter(const QString& filter) {
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    return star < 0 ? QString() : filter.mid(star + 1, filter.indexOf(u')', star) - star - 1);
}

} // namespace

ReportPreviewWidget::ReportPreviewWidget(QWidget* parent)
    : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Full-page mode puts the origin at the paper's corner rather than at the printable area.
    m_printer->setFullPage(true);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    // Fires on every updatePreview, including after setReport, clear and page setup, and again
    // when the preview prints.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            &ReportPreviewWidget::paintReport);
    buildToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_preview, 1);
    keepPreviewOpeningAtPageTop(m_preview);
}

ReportPreviewWidget::~ReportPreviewWidget() = default;

void ReportPreviewWidget::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* s = style();

    m_zoomButton = new QToolButton(m_toolBar);
    m_zoomButton->setObjectName(QStringLiteral("zoom"));
    m_zoomButton->setText(QStringLiteral("100%"));
    m_zoomButton->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_zoomButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    auto* zoomMenu = new QMenu(m_zoomButton);
    // Each choice is captured by value, so every menu entry applies its own caption.
    for (const QString& choice : kZoomChoices)
        zoomMenu->addAction(choice, this, [this, choice] { applyZoom(choice); });
    m_zoomButton->setMenu(zoomMenu);
    m_toolBar->addWidget(m_zoomButton);

    // The caption doubles as the object name; an empty key or hint leaves the shortcut or tool tip
    // unset.
    const auto add = [&](const QString& caption, QStyle::StandardPixmap icon,
                         const QKeySequence& key, auto slot, const QString& hint = {}) {
        QAction* a = m_toolBar->addAction(s->standardIcon(icon), caption, this, slot);
        a->setObjectName(caption);
        if (!key.isEmpty())
            a->setShortcut(key);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        return a;
    };
    add(QStringLiteral("页宽"), QStyle::SP_TitleBarMaxButton, QKeySequence(Qt::CTRL | Qt::Key_W),
        [this] { fitToWidth(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("首页"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::Key_Home),
        [this] { goToPage(1); });
    add(QStringLiteral("上页"), QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
        [this] { goToPage(currentPage() - 1); });
    add(QStringLiteral("下页"), QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown),
        [this] { goToPage(currentPage() + 1); });
    add(QStringLiteral("末页"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End),
        [this] { goToPage(pageCount()); });
    m_toolBar->addSeparator();
    add(
        QStringLiteral("打开"), QStyle::SP_DialogOpenButton, QKeySequence::Open,
        [this] { onOpen(); }, QStringLiteral("打开保存的报表"));
    add(
        QStringLiteral("保存"), QStyle::SP_DialogSaveButton, QKeySequence::Save,
        [this] { onSave(); }, QStringLiteral("保存报表到PDF文件｜报表文件｜文本文件｜网页文件"));
    add(QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, QKeySequence::Find,
        [this] { onFind(); });
    add(
        QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView, QKeySequence(),
        [this] { onSetup(); }, QStringLiteral("设置打印机"));
    add(
        QStringLiteral("打印"), QStyle::SP_DialogApplyButton, QKeySequence::Print,
        [this] { onPrint(); }, QStringLiteral("开始打印"));
    m_toolBar->addSeparator();
    // Only signals; whoever holds the widget decides what closing means.
    add(QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, QKeySequence(),
        [this] { emit closeRequested(); });
}

// Returns the first action whose text matches, or null. The zoom button is added as a widget, so
// it is not found by any of the captions.
QAction* ReportPreviewWidget::action(const QString& caption) const {
    for (QAction* a : m_toolBar->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void ReportPreviewWidget::setReport(const ReportTemplate& tpl, const ReportData& data) {
    m_renderer = std::make_unique<ReportRenderer>(tpl, data);
    // The layout is set before updatePreview so the preview lays its pages out at the report's
    // paper size.
    m_printer->setPageLayout(m_renderer->pageLayout());
    // An empty title falls back to the template's name.
    m_printer->setDocName(tpl.title.isEmpty() ? tpl.name : tpl.title);
    m_preview->updatePreview();
    showPageTop(1);
}

void ReportPreviewWidget::clear() {
    // With no renderer, paintReport draws nothing and the preview goes blank.
    m_renderer.reset();
    m_preview->updatePreview();
}

void ReportPreviewWidget::paintReport(QPrinter* printer) {
    // A renderer with no pages is never asked to render; a render failure is reported in a message
    // box while painting.
    if (!m_renderer || m_renderer->pageCount() == 0)
        return;
    QString error;
    if (!m_renderer->render(*printer, &error))
        showError(error);
}

int ReportPreviewWidget::pageCount() const {
    // The count is the preview's, taken only while the renderer has pages, so a blank preview
    // reports 0 pages.
    return m_renderer && m_renderer->pageCount() > 0 ? m_preview->pageCount() : 0;
}

int ReportPreviewWidget::currentPage() const {
    return pageCount() > 0 ? m_preview->currentPage() : 0;
}

QString ReportPreviewWidget::zoomCaption() const {
    return m_zoomButton->text();
}

void ReportPreviewWidget::applyZoom(const QString& choice) {
    // "一页" shows one page and "双页" shows facing pages, each fitted into the view.
    if (choice == QStringLiteral("一页") || choice == QStringLiteral("双页")) {
        m_preview->setViewMode(choice == QStringLiteral("一页")
                                   ? QPrintPreviewWidget::SinglePageView
                                   : QPrintPreviewWidget::FacingPagesView);
        m_preview->fitInView();
    } else {
        // "75%" gives 75 and a factor of 0.75. Text that does not parse gives 0, which returns
        // early and leaves the caption unchanged.
        const double percent = QString(choice).remove(u'%').toDouble();
        if (percent <= 0)
            return;
        m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(percent / 100.0);
    }
    m_zoomButton->setText(choice);
    // Changing the zoom moves the scroll position, so the current page is shown from its top
    // again.
    showPageTop(currentPage());
}

void ReportPreviewWidget::fitToWidth() {
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->fitToWidth();
    showPageTop(currentPage());
}

void ReportPreviewWidget::goToPage(int page) {
    if (pageCount() == 0)
        return;
    // For example, page 0 becomes 1 and pageCount()+1 becomes the last page.
    showPageTop(std::clamp(page, 1, pageCount()));
}

int ReportPreviewWidget::pageTopOffset() const {
    return previewPageTopOffset(m_preview);
}

void ReportPreviewWidget::showPageTop(int page) {
    if (pageCount() > 0)
        showPreviewPageTop(m_preview, page);
}

bool ReportPreviewWidget::saveTo(const QString& path, QString* error) {
    if (!m_renderer || m_renderer->pageCount() == 0) {
        *error = QStringLiteral("没有要保存的报表。");
        return false;
    }
    // The suffix is lower-cased, so ".PDF" matches. Anything other than crp, txt, htm or html,
    // including no suffix, is written as a PDF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("crp"))
        return savePreparedReport(*m_renderer, path, error);
    if (suffix == QLatin1String("txt"))
        return saveReportText(*m_renderer, path, error);
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return saveReportHtml(*m_renderer, path, error);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // render leaves any old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    {
        // The inner scope ends the writer before commit, so all it wrote is in the file when the
        // file is put in place.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(m_printer->docName());
        if (!m_renderer->render(writer, error))
            return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool ReportPreviewWidget::openPrepared(const QString& path, QString* error) {
    const std::optional<PreparedReport> report = loadPreparedReport(path, error);
    if (!report)
        return false;
    // The file's own template and data replace the current report, and the view returns to page 1.
    setReport(report->tpl, report->data);
    return true;
}

bool ReportPreviewWidget::findNext(const QString& text) {
    if (text.isEmpty() || !m_renderer)
        return false;
    const int pages = m_renderer->pageCount();
    // With 5 pages and page 2 showing, pages 3, 4, 5, 1 and 2 are checked in that order, so the
    // current page is checked last.
    const int start = currentPage(); // 1-based; search from the following page
    for (int step = 1; step <= pages; ++step) {
        const int page = (start - 1 + step) % pages; // 0-based
        for (const QString& t : m_renderer->pageTexts(page)) {
            if (t.contains(text, Qt::CaseInsensitive)) {
                goToPage(page + 1);
                return true;
            }
        }
    }
    return false;
}

bool ReportPreviewWidget::printNow() {
    if (pageCount() == 0)
        return false;
    // Prints on the printer as it is currently set, without a dialog.
    m_preview->print();
    return true;
}

void ReportPreviewWidget::onSave() {
    if (pageCount() == 0)
        return;
    QString filter;
    // The chosen filter comes back, so a typed name such as "月报" with the report-file filter
    // becomes "月报.crp".
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存"), QString(),
                                                kSaveFilters, &filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += extensionOfFilter(filter);
    QString error;
    if (!saveTo(path, &error))
        showError(error);
}

void ReportPreviewWidget::onOpen() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                      QStringLiteral("报表文件 (*.crp)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!openPrepared(path, &error))
        showError(error);
}

void ReportPreviewWidget::onFind() {
    bool ok = false;
    // The last search text is offered again; a cancelled or empty entry changes nothing and is not
    // remembered.
    const QString text =
        QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                              QLineEdit::Normal, m_lastFind, &ok);
    if (!ok || text.isEmpty())
        return;
    m_lastFind = text;
    if (!findNext(text))
        QMessageBox::information(this, QStringLiteral("提示"),
                                 QStringLiteral("没有找到“%1”。").arg(text));
}

void ReportPreviewWidget::onSetup() {
    QPageSetupDialog dialog(m_printer.get(), this);
    // The dialog edits the shared printer, so the preview is laid out again on the new page setup.
    if (dialog.exec() == QDialog::Accepted)
        m_preview->updatePreview();
}

void ReportPreviewWidget::onPrint() {
    if (pageCount() == 0)
        return;
    QPrintDialog dialog(m_printer.get(), this);
    // The dialog's choices go into the same printer, and the preview prints with them.
    if (dialog.exec() == QDialog::Accepted)
        m_preview->print();
}

void ReportPreviewWidget::showError(const QString& message) {
    QMessageBox::warning(this, QStringLiteral("提示"), message);
}

} // namespace cangshu::report
