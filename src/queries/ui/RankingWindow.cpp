/*
 * Builds the lending-ranking dialog: a top row with the whole-or-period choice, a count box and a
 * run button, then the grid beside a bar chart, then print, export and close buttons. compute runs
 * the view's ranking statement through the base class's list. It then reads up to 100 grid rows
 * back as labels and counts and draws them as red bars. printChart renders the chart into the
 * ranking report template. The view is kept by reference, so it must outlive the window.
 */
#include "RankingWindow.h"

#include "StatisticsChart.h"
#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cangshu {

namespace {
// Every ranking's chart carries the books' title.
const QString kChartTitle = QStringLiteral("书籍借阅排行榜");
} // namespace

// Fills the template's named fields: Memo1 takes the title, Memo16 takes today as yyyy-MM-dd, and
// Chart1 takes the chart picture.
report::ReportData rankingReportData(const QString& title, const QDate& today,
                                     const QImage& chart) {
    report::ReportData data;
    data.printDate = today;
    data.texts = {{QStringLiteral("Memo1"), title},
                  {QStringLiteral("Memo16"), today.toString(QStringLiteral("yyyy-MM-dd"))}};
    data.pictures = {{QStringLiteral("Chart1"), chart}};
    return data;
}

RankingWindow::RankingWindow(Database& db, const Home& home, const RankingView& view,
                             QWidget* parent)
    : StatisticsWindow(db, home, view.title, view.title, parent), m_view(view),
      m_size(new QLineEdit(QString::number(kDefaultRankingSize), this)),
      m_chart(newChartView(kChartTitle, this)) {
    // periodRow creates the radio buttons and date boxes that the base class's period() and
    // showEvent read; without this call, period() would always answer the whole time.
    QBoxLayout* top =
        periodRow(QStringLiteral("统计所有时间段借阅排名"), QStringLiteral("按时段统计借阅排名"));
    top->addWidget(new QLabel(QStringLiteral("统计前"), this));
    m_size->setMaximumWidth(60);
    top->addWidget(m_size);
    QPushButton* run = button(QStringLiteral("开始统计"), "开始统计");
    top->addWidget(run);
    top->addStretch();

    auto* body = new QHBoxLayout;
    // Stretch factors 3 and 2 give the grid three fifths of the spare width and the chart two
    // fifths.
    body->addWidget(grid(), 3);
    body->addWidget(m_chart, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* table = button(QStringLiteral("打印表格"), "打印表格");
    QPushButton* picture = button(QStringLiteral("打印图形"), "打印图形");
    QPushButton* excel = button(QStringLiteral("导出Excel"), "导出Excel");
    QPushButton* close = button(QStringLiteral("关闭"));
    for (QPushButton* b : {table, picture, excel, close})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(run, &QPushButton::clicked, this, &RankingWindow::compute);
    // Return in the count box runs the same ranking as the button.
    connect(m_size, &QLineEdit::returnPressed, this, &RankingWindow::compute);
    connect(table, &QPushButton::clicked, this, &StatisticsWindow::printTable);
    connect(picture, &QPushButton::clicked, this, &RankingWindow::printChart);
    connect(excel, &QPushButton::clicked, this, &StatisticsWindow::exportExcel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the grid its headings before the first run; list sets the same columns again on each
    // run.
    grid()->setColumns(m_view.columns);
    resize(1000, 600);
}

QChart* RankingWindow::chart() const {
    return m_chart->chart();
}

QImage RankingWindow::chartImage() const {
    return chartPicture(m_chart);
}

bool RankingWindow::compute() {
    // Cleared first, so a refused or empty run leaves no bars of the previous ranking behind.
    clearChart(chart());
    // A count that is no whole number of at least 1 lists nothing, without a message.
    if (!list(rankingQuery(m_db, m_view, rankingSize(m_size->text()), period()), m_view.columns))
        return false;
    QStringList labels;
    QList<double> counts;
    // Only one value field is asked for, so values.first() is the count; at most 100 rows reach
    // the chart, however large the ranking.
    for (const auto& [label, values] : chartRows(m_view.labelField, {m_view.countField}, 100)) {
        labels << label;
        counts << values.first();
    }
    // An empty ranking leaves the chart blank, since showBars would otherwise add axes over no
    // categories.
    if (!labels.isEmpty())
        showBars(chart(), labels, {{m_view.countField, QColor(Qt::red), counts}});
    return true;
}

void RankingWindow::printChart() {
    const report::LoadedTemplate loaded =
        report::loadTemplateOrShipped(m_home.reportFolder(), kRankingChartTemplate);
    // A template that cannot be loaded is reported, and nothing is previewed.
    if (!loaded) {
        showError(this, loaded.error);
        return;
    }
    report::ReportPreviewWindow preview(this);
    // chartImage draws at a fixed size, so the printed chart does not depend on the window's
    // current size.
    preview.setReport(*loaded.tpl, rankingReportData(m_reportTitle, m_db.today(), chartImage()));
    preview.exec();
}

} // namespace cangshu
