/*
 * Helpers that the statistics windows use to make chart views, render them to images and fill them
 * with bars. showBars first clears the chart, then adds one bar series that holds a set per
 * BarSeries. It adds a category axis below and a value axis at the left, sized to whole counts.
 */
#include "StatisticsChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QValueAxis>
#include <cmath>

namespace cangshu {

QChartView* newChartView(const QString& title, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 240);
    return view;
}

QImage chartPicture(QChartView* view) {
    const QSize size(640, 420);
    const QSize old = view->size();
    // The view is rendered at 640x420 and then given back its old size, so the on-screen layout is
    // untouched.
    view->resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The white fill keeps any area that the view leaves unpainted white in the printed picture.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter);
    painter.end();
    view->resize(old);
    return image;
}

void clearChart(QChart* chart) {
    chart->removeAllSeries();
    // Axes are removed separately, because removing the series leaves the axes on the chart.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
}

void showBars(QChart* chart, const QStringList& categories, const QList<BarSeries>& series) {
    clearChart(chart);
    auto* bars = new QBarSeries;
    // Starting at 0 keeps the axis from 0 upward even when every value is negative.
    double highest = 0;
    for (const BarSeries& s : series) {
        auto* set = new QBarSet(s.name);
        set->setColor(s.color);
        for (double v : s.values) {
            *set << v;
            highest = std::max(highest, v);
        }
        bars->append(set);
    }
    chart->addSeries(bars);
    // The axis merges equal captions; a zero-width space keeps each bar its own.
    QStringList unique;
    // For example, captions "A","A","A" become "A", "A" plus one zero-width space, and "A" plus
    // two.
    for (QString c : categories) {
        while (unique.contains(c))
            c += QChar(0x200B);
        unique << c;
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(unique);
    // Many or long captions stand upright, where they have the room to show whole.
    qsizetype longest = 0;
    for (const QString& c : categories)
        longest = std::max(longest, c.size());
    // For example, five categories, or a single caption of five characters, turn every caption
    // upright.
    if (categories.size() > 4 || longest > 4)
        axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    bars->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // Whole steps for counts, so that no two ticks read the same.
    const double top = std::max(1.0, std::ceil(highest * 1.1));
    axisY->setRange(0, top);
    if (top <= 10)
        axisY->setTickCount(int(top) + 1);
    else
        axisY->applyNiceNumbers();
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisY);
    // A lone series needs no legend; two or more are told apart by their legend names.
    chart->legend()->setVisible(series.size() > 1);
}

} // namespace cangshu
