#pragma once
#include <QColor>
#include <QImage>
#include <QStringList>

class QChart;
class QChartView;
class QWidget;

namespace cangshu {

// A chart view as the statistics windows show it: titled, legend below, no animation.
QChartView* newChartView(const QString& title, QWidget* parent);

// The chart drawn at a fixed size, so that a report looks the same whatever the window's size.
QImage chartPicture(QChartView* view);

// One series of bars: its legend text, colour and a value per category.
struct BarSeries {
    QString name;
    QColor color;
    QList<double> values;
};

// Replaces what the chart shows by bars over the categories, one set per series.
void showBars(QChart* chart, const QStringList& categories, const QList<BarSeries>& series);
void clearChart(QChart* chart);

} // namespace cangshu
