#pragma once
#include <QDate>
#include <QDialog>
#include <QStringList>

class QFontMetrics;
class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewWidget;

namespace cangshu {

class DataGrid;

// A grid printed as a table: the report title in the page header's centre, "打印日期：<date>"
// on its right, the column titles repeated on every page. Cells read as on screen (amounts
// as "￥1,234.50"); each column is as wide as its widest text, and when together they are
// wider than the page the widest share what is left and wrap their text.
class GridReport {
public:
    GridReport(const DataGrid& grid, QString title, QDate date);
    GridReport(QStringList titles, QList<QStringList> rows, QString title, QDate date);

    // Paints every page; returns the number of pages. A set stop flag ends after the page.
    int paint(QPagedPaintDevice* device, const bool* stop = nullptr) const;
    bool writePdf(const QString& file) const;
    int rowCount() const { return int(m_rows.size()); }
    const QList<QStringList>& rows() const { return m_rows; }

    // The column widths for a page `pageWidth` wide: titles measured in `titleFont`, cells in
    // `bodyFont`, `padding` on either side of a text.
    QList<int> columnWidths(const QFontMetrics& titleFont, const QFontMetrics& bodyFont,
                            int pageWidth, int padding) const;

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
    QString m_title;
    QDate m_date;
};

// "预览": the grid report's print preview with 上页, 下页, 停止, 设置, 打印, 导出PDF and 关闭.
class GridReportPreview : public QDialog {
    Q_OBJECT
public:
    GridReportPreview(const DataGrid& grid, const QString& title, const QDate& date,
                      QWidget* parent = nullptr);
    ~GridReportPreview() override;
    QPrintPreviewWidget* preview() const { return m_preview; }
    int pageCount() const;

private:
    GridReport m_report;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_preview;
    bool m_stop = false;
};

} // namespace cangshu
