/*
 * Turns a grid's visible columns and all its listed rows into text, then lays that text out as
 * bordered table pages on any paged device. The constructor formats every cell once, so painting
 * reads only the stored titles and rows. paint() measures column widths and row heights first,
 * splits the rows into page ranges, then draws the header, title row, rows and footer of each
 * range. writePdf() and the preview dialog both go through paint(), and the dialog shares a stop
 * flag with it.
 */
#include "GridReport.h"

#include "DataGrid.h"
#include "Messages.h"
#include "listtools/CellText.h"
#include "report/ui/PreviewPages.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <numeric>

namespace cangshu {

GridReport::GridReport(const DataGrid& grid, QString title, QDate date)
    : m_title(std::move(title)), m_date(date) {
    // Only visible columns are kept, and titles and looks stay index-aligned: the c-th value of
    // each source row is formatted with the c-th visible column's look.
    QList<ColumnLook> looks;
    for (const GridColumn& c : grid.model()->columns()) {
        if (!c.visible)
            continue;
        m_titles << c.title;
        looks << c.look;
    }
    const auto source = grid.rowSource();
    // The source is read until next() fails, and each row gets exactly one cell per visible title.
    while (source->next()) {
        QStringList row;
        for (int c = 0; c < m_titles.size(); ++c)
            row << lookText(looks.at(c), source->value(c));
        m_rows << row;
    }
}

// Rows shorter than the titles paint empty cells, because cells are read with value(c).
GridReport::GridReport(QStringList titles, QList<QStringList> rows, QString title, QDate date)
    : m_titles(std::move(titles)), m_rows(std::move(rows)), m_title(std::move(title)),
      m_date(date) {}

QList<int> GridReport::columnWidths(const QFontMetrics& titleFont, const QFontMetrics& bodyFont,
                                    int pageWidth, int padding) const {
    // A natural width is the wider of title and widest cell, plus padding on both sides and 1 for
    // the border: title 40, widest cell 60, padding 4 gives 60 + 8 + 1 = 69.
    QList<int> natural;
    for (int c = 0; c < m_titles.size(); ++c) {
        int w = titleFont.horizontalAdvance(m_titles.at(c));
        for (const QStringList& row : m_rows)
            w = std::max(w, bodyFont.horizontalAdvance(row.value(c)));
        natural << w + 2 * padding + 1;
    }
    int total = 0;
    for (int w : natural)
        total += w;
    // When the columns fit, or there are none, the natural widths are used unchanged.
    if (total <= pageWidth || natural.isEmpty())
        return natural;
    // Too wide: the narrow columns keep their width, the widest share the rest equally.
    QList<int> order(natural.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return natural[a] < natural[b]; });
    QList<int> widths = natural;
    int remaining = pageWidth;
    // Narrowest first, each column is compared with an equal share of the width still left. One
    // that fits keeps its width and leaves the rest to the others; the first that is too wide, and
    // all wider ones, split what is left equally. Page 300, naturals 50, 120, 200: 50 ≤ 100,
    // leaving 250; 120 ≤ 125, leaving 130; 200 > 130, so it gets 130.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int share = remaining / int(order.size() - i);
        if (natural[order[i]] > share) {
            for (qsizetype j = i; j < order.size(); ++j)
                widths[order[j]] = remaining / int(order.size() - i);
            break;
        }
        remaining -= natural[order[i]];
    }
    return widths;
}

// Returns 0 when the painter cannot start on the device, otherwise the number of pages painted.
int GridReport::paint(QPagedPaintDevice* device, const bool* stop) const {
    QPainter p(device);
    if (!p.isActive())
        return 0;
    const QRect page(0, 0, device->width(), device->height());
    // mm is the device's pixels per millimetre from its logical DPI; padding is about one
    // millimetre, and at least one pixel.
    const double mm = device->logicalDpiX() / 25.4;
    const int padding = std::max(1, int(mm));
    // One family for every text, so that "打印日期：" and its date are set alike.
    QFont headerFont = QGuiApplication::font();
    headerFont.setPointSizeF(12);
    headerFont.setBold(true);
    QFont bodyFont = QGuiApplication::font();
    bodyFont.setPointSizeF(9);
    QFont titleRowFont = bodyFont;
    titleRowFont.setBold(true);

    p.setFont(headerFont);
    const int headerLine = p.fontMetrics().height();
    // The header band is three header lines tall, and a 3 mm gap separates it from the title row.
    const int headerHeight = headerLine * 3 + int(3 * mm);
    p.setFont(bodyFont);
    const QFontMetrics bodyMetrics = p.fontMetrics();
    const int footerHeight = bodyMetrics.height() + int(2 * mm);
    p.setFont(titleRowFont);
    // The bold title-row font is current here, so titles are measured bold and cells with the body
    // metrics.
    const QList<int> widths = columnWidths(p.fontMetrics(), bodyMetrics, page.width(), padding);

    constexpr int wrap = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere;
    // Measures with whatever font the painter holds, so titleHeight is taken under the bold font
    // and the body rows only after the switch back. Each cell's wrapped text is measured in its
    // column width less padding, with an almost unlimited height; the row is at least one line
    // tall, plus 2 mm.
    auto rowHeight = [&](const QStringList& cells) {
        int h = p.fontMetrics().height();
        for (int c = 0; c < widths.size(); ++c)
            h = std::max(h, p.fontMetrics()
                                .boundingRect(QRect(0, 0, widths.at(c) - 2 * padding, 1 << 20),
                                              wrap, cells.value(c))
                                .height());
        return h + int(2 * mm);
    };
    const int titleHeight = rowHeight(m_titles);
    p.setFont(bodyFont);
    QList<int> heights;
    heights.reserve(m_rows.size());
    for (const QStringList& row : m_rows)
        heights << rowHeight(row);

    // Pages as ranges of rows; a page holds at least one row.
    const int bottom = page.height() - footerHeight;
    // Every page takes its first row even if that row overflows, so an oversized row gets a page
    // of its own and the loop always advances. With no rows, the do-while still makes one page
    // holding only the header and titles.
    QList<std::pair<int, int>> pages;
    int next = 0;
    do {
        const int first = next;
        int y = headerHeight + titleHeight;
        while (next < m_rows.size() && (next == first || y + heights.at(next) <= bottom))
            y += heights.at(next++);
        pages.append({first, next});
    } while (next < m_rows.size());

    auto drawRow = [&](int y, int h, const QStringList& cells) {
        int x = 0;
        for (int c = 0; c < widths.size(); ++c) {
            const QRect cell(x, y, widths.at(c), h);
            p.drawRect(cell);
            p.drawText(cell.adjusted(padding, 0, -padding, 0), wrap, cells.value(c));
            x += widths.at(c);
        }
    };
    const QRect headerBox(0, 0, page.width(), headerLine * 3);
    for (int n = 0; n < pages.size(); ++n) {
        // Every page after the first needs newPage(); if the device refuses, the count of pages
        // already painted is returned.
        if (n > 0 && !device->newPage())
            return n;
        p.setFont(headerFont);
        p.drawText(headerBox, Qt::AlignCenter, m_title);
        // The title and the date share the header band, one centred and one right-aligned.
        p.drawText(headerBox, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("打印日期：") + m_date.toString(QStringLiteral("yyyy-MM-dd")));
        int y = headerHeight;
        p.setFont(titleRowFont);
        drawRow(y, titleHeight, m_titles);
        y += titleHeight;
        p.setFont(bodyFont);
        for (int r = pages.at(n).first; r < pages.at(n).second; ++r) {
            drawRow(y, heights.at(r), m_rows.at(r));
            y += heights.at(r);
        }
        // The footer strip reads "page n of total" and sits between bottom and the page's lower
        // edge.
        p.drawText(QRect(0, page.height() - footerHeight, page.width(), footerHeight),
                   Qt::AlignCenter,
                   QStringLiteral("第 %1 页 / 共 %2 页").arg(n + 1).arg(pages.size()));
        // The stop flag is checked only after a page is complete, so the count returned always
        // covers whole pages.
        if (stop && *stop)
            return n + 1;
    }
    return int(pages.size());
}

bool GridReport::writePdf(const QString& file) const {
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    pdf.setTitle(m_title);
    // paint() makes at least one page once the painter has started, so false means the file could
    // not be opened for painting.
    return paint(&pdf) > 0;
}

GridReportPreview::GridReportPreview(const DataGrid& grid, const QString& title, const QDate& date,
                                     QWidget* parent)
    : QDialog(parent), m_report(grid, title, date),
      m_printer(new QPrinter(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("预览"));
    m_printer->setPageOrientation(QPageLayout::Landscape);
    m_printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_report.paint(printer, &m_stop); });
    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("上页")), &QPushButton::clicked, this,
            [this] { showPreviewPageTop(m_preview, m_preview->currentPage() - 1); });
    connect(add(QStringLiteral("下页")), &QPushButton::clicked, this,
            [this] { showPreviewPageTop(m_preview, m_preview->currentPage() + 1); });
    // 停止 only sets the flag; paint() reads it after each page.
    connect(add(QStringLiteral("停止")), &QPushButton::clicked, this, [this] { m_stop = true; });
    connect(add(QStringLiteral("设置")), &QPushButton::clicked, this, [this] {
        QPageSetupDialog setup(m_printer, this);
        if (setup.exec() == QDialog::Accepted)
            m_preview->updatePreview();
    });
    connect(add(QStringLiteral("打印")), &QPushButton::clicked, this, [this] {
        QPrintDialog dialog(m_printer, this);
        if (dialog.exec() == QDialog::Accepted)
            m_report.paint(m_printer);
    });
    connect(add(QStringLiteral("导出PDF")), &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getSaveFileName(this, {}, {}, QStringLiteral("PDF文件(*.pdf)"));
        // Adds ".pdf" unless the name already ends with it in any letter case; the error message
        // shows the name as chosen.
        if (!file.isEmpty() &&
            !m_report.writePdf(file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                   ? file
                                   : file + QStringLiteral(".pdf")))
            showError(this, QStringLiteral("无法写入文件：%1").arg(file));
    });
    buttons->addStretch();
    connect(add(QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_preview, 1);
    setWindowState(windowState() | Qt::WindowMaximized);
    m_preview->fitToWidth();
    keepPreviewOpeningAtPageTop(m_preview);
}

GridReportPreview::~GridReportPreview() {
    // The preview was built on the printer, so it is deleted first; the printer has no parent and
    // is deleted here.
    delete m_preview;
    delete m_printer;
}

int GridReportPreview::pageCount() const {
    // The number of pages in the preview's most recent painting.
    return m_preview->pageCount();
}

} // namespace cangshu
