#pragma once
#include "StatisticsWindow.h"
#include "report/ReportData.h"

class QChart;
class QChartView;
class QLineEdit;

namespace cangshu {

// The ranking report's template in the report folder ("打印图形").
inline const QString kRankingChartTemplate = QStringLiteral("paihang");
report::ReportData rankingReportData(const QString& title, const QDate& today, const QImage& chart);

// One of the five lending rankings: all time or over a period of return dates, the top N
// in the grid and as bars.
class RankingWindow : public StatisticsWindow {
    Q_OBJECT
public:
    RankingWindow(Database& db, const Home& home, const RankingView& view,
                  QWidget* parent = nullptr);

    QLineEdit* sizeBox() const { return m_size; }
    QChart* chart() const;
    QImage chartImage() const;

    bool compute();
    void printChart();

private:
    const RankingView& m_view;
    QLineEdit* m_size;
    QChartView* m_chart;
};

} // namespace cangshu
