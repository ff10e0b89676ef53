/*
 * Shows the overdue fines and rents taken in a chosen date range, as read-only amounts, a pie of
 * the fines and a bar chart of the rents. It also prints them through a report template. compute
 * fills m_last from fineStatistics and then fills the boxes and charts from it. print builds the
 * report from m_last, the dates currently in the pickers and pictures of both charts, so it prints
 * whatever the last compute or reset left. Each showing resets the pickers to the database's today
 * and clears the boxes, the charts and m_last.
 */
#include "FineStatisticsWindow.h"

#include "StatisticsChart.h"

#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace cangshu {

namespace {

const QString kBookFines = QStringLiteral("书籍超期罚款：");
const QString kPeriodicalFines = QStringLiteral("期刊超期罚款：");
const QString kTotalFines = QStringLiteral("共计超期罚款：");
const QString kBookRents = QStringLiteral("书籍租金金额：");
const QString kPeriodicalRents = QStringLiteral("期刊租金金额：");
const QString kTotalRents = QStringLiteral("共计租金金额：");
const QString kGrandTotal = QStringLiteral("合计金额：");
const QString kLossFines = QStringLiteral("丢失罚款金额：");

const QString kFineTitle = QStringLiteral("罚款金额统计");
const QString kRentTitle = QStringLiteral("租金金额统计");

// Every label ends in one full-width colon, so dropping the last character gives the caption:
// "书籍超期罚款：" becomes "书籍超期罚款".
QString caption(const QString& label) {
    return label.left(label.size() - 1); // without the colon
}

} // namespace

// Maps each figure to a named field of the report template, with money written to two decimals and
// dates as yyyy-MM-dd. The two chart pictures go to the template's picture fields by name. The
// from and to dates are written as given, without checking their order.
report::ReportData fineStatisticsReportData(const FineStatistics& s, const QDate& from,
                                            const QDate& to, const QDate& today,
                                            const QImage& rentChart, const QImage& fineChart) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    report::ReportData data;
    data.printDate = today;
    data.texts = {{QStringLiteral("Memo1"), from.toString(format)},
                  {QStringLiteral("Memo3"), to.toString(format)},
                  {QStringLiteral("Memo13"), s.bookFines.toFixed2()},
                  {QStringLiteral("Memo5"), s.periodicalFines.toFixed2()},
                  {QStringLiteral("Memo6"), s.totalFines().toFixed2()},
                  {QStringLiteral("Memo7"), s.bookRents.toFixed2()},
                  {QStringLiteral("Memo11"), s.periodicalRents.toFixed2()},
                  {QStringLiteral("Memo12"), s.totalRents().toFixed2()},
                  {QStringLiteral("Memo17"), s.grandTotal().toFixed2()},
                  {QStringLiteral("Memo19"), s.lossFines.toFixed2()},
                  {QStringLiteral("Memo16"), today.toString(format)}};
    data.pictures = {{QStringLiteral("Chart1"), rentChart}, {QStringLiteral("Chart2"), fineChart}};
    return data;
}

FineStatisticsWindow::FineStatisticsWindow(Database& db, const Home& home, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_from(new QDateEdit(this)),
      m_to(new QDateEdit(this)), m_fineView(newChartView(kFineTitle, this)),
      m_rentView(newChartView(kRentTitle, this)) {
    setWindowTitle(QStringLiteral("租金罚款统计"));

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("选择时间段： 从"), this));
    // Both pickers use a calendar popup and the same date format the report prints.
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("到"), this));
    period->addWidget(m_to);
    auto* run = new QPushButton(QStringLiteral("统计(&E)"), this);
    run->setObjectName(QStringLiteral("统计"));
    run->setDefault(true);
    auto* printButton = new QPushButton(QStringLiteral("打印(&P)"), this);
    printButton->setObjectName(QStringLiteral("打印"));
    printButton->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    period->addWidget(run);
    period->addWidget(printButton);
    period->addWidget(close);
    period->addStretch();

    auto* results = new QGridLayout;
    // Fines in the first column, rents and the grand total in the second.
    const QStringList labels{kBookFines, kPeriodicalFines, kTotalFines, kLossFines,
                             kBookRents, kPeriodicalRents, kTotalRents, kGrandTotal};
    for (int i = 0; i < labels.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(110);
        m_results.append({labels.at(i), box});
        // Each label, box and "元" take three grid columns, four rows per group. So i=0..3 go to
        // rows 0..3 at column 0, and i=4..7 to rows 0..3 at column 3. For example, i=5 (期刊租金)
        // lands at row 1, column 3, with its box at column 4 and "元" at column 5.
        const int row = i % 4, column = (i / 4) * 3;
        results->addWidget(new QLabel(labels.at(i), this), row, column, Qt::AlignRight);
        results->addWidget(box, row, column + 1);
        results->addWidget(new QLabel(QStringLiteral("元"), this), row, column + 2);
    }
    // Column 6 lies past the last used column (5), so it takes the spare width and both groups
    // stay packed at the left.
    results->setColumnStretch(6, 1);

    auto* charts = new QHBoxLayout;
    charts->addWidget(m_fineView, 1);
    charts->addWidget(m_rentView, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(results);
    layout->addLayout(charts, 1);

    connect(run, &QPushButton::clicked, this, &FineStatisticsWindow::compute);
    connect(printButton, &QPushButton::clicked, this, &FineStatisticsWindow::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(980, 640);
}

QLineEdit* FineStatisticsWindow::resultBox(const QString& label) const {
    for (const auto& [caption, box] : m_results)
        if (caption == label)
            return box;
    return nullptr;
}

QChart* FineStatisticsWindow::fineChart() const {
    return m_fineView->chart();
}

QChart* FineStatisticsWindow::rentChart() const {
    return m_rentView->chart();
}

void FineStatisticsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // reset runs after the base show, on every showing, so figures from an earlier showing never
    // remain.
    reset();
}

void FineStatisticsWindow::clearCharts() {
    for (QChart* chart : {fineChart(), rentChart()})
        clearChart(chart);
    // Only the fine chart's title is set back, because showCharts writes the fine total into it.
    fineChart()->setTitle(kFineTitle);
}

void FineStatisticsWindow::reset() {
    for (const auto& result : m_results)
        result.second->setText(QStringLiteral("0"));
    // Both dates start at the database's today, so a run without changing them covers that single
    // day.
    m_from->setDate(m_db.today());
    m_to->setDate(m_db.today());
    clearCharts();
    // m_last is emptied too, so printing before a compute prints the empty result rather than one
    // from an earlier showing.
    m_last = {};
}

bool FineStatisticsWindow::compute() {
    // m_last changes only when fineStatistics completes; on failure the boxes and charts keep
    // their previous figures.
    if (!guarded(this, [&] { m_last = fineStatistics(m_db, m_from->date(), m_to->date()); }))
        return false;
    const FineStatistics& s = m_last;
    // Each value finds its box by label, so this order need not follow the layout. Loss fines
    // appear only here and in the report, not in either chart.
    const QList<QPair<QString, Money>> values{{kBookFines, s.bookFines},
                                              {kPeriodicalFines, s.periodicalFines},
                                              {kTotalFines, s.totalFines()},
                                              {kBookRents, s.bookRents},
                                              {kPeriodicalRents, s.periodicalRents},
                                              {kTotalRents, s.totalRents()},
                                              {kGrandTotal, s.grandTotal()},
                                              {kLossFines, s.lossFines}};
    for (const auto& [label, amount] : values)
        resultBox(label)->setText(amount.toFixed2());
    showCharts(s);
    return true;
}

void FineStatisticsWindow::showCharts(const FineStatistics& s) {
    // Each run starts from cleared charts, so series from an earlier run do not stay beside the
    // new ones.
    clearCharts();
    // The pie shows the parts; their total goes into the title, not beside them as a slice.
    auto* pie = new QPieSeries;
    for (const auto& [label, amount] :
         {QPair<QString, Money>{kBookFines, s.bookFines}, {kPeriodicalFines, s.periodicalFines}}) {
        // The slice value is in yuan, from micros: 12.5 yuan held as 12500000 micros gives 12.5. A
        // zero slice hides its label, so it adds no stray caption.
        QPieSlice* slice = pie->append(caption(label) + QStringLiteral(" ") + amount.toFixed2(),
                                       double(amount.micros()) / 1e6);
        slice->setLabelVisible(!amount.isZero());
    }
    fineChart()->addSeries(pie);
    fineChart()->setTitle(kFineTitle + QStringLiteral("（") + caption(kTotalFines) +
                          QStringLiteral(" ") + s.totalFines().toFixed2() +
                          QStringLiteral(" 元）"));

    // Bars do not add up, so the total stands beside its parts.
    auto* rents = new QBarSet(kRentTitle);
    QStringList categories;
    double highest = 0;
    for (const auto& [label, amount] : {QPair<QString, Money>{kBookRents, s.bookRents},
                                        {kPeriodicalRents, s.periodicalRents},
                                        {kTotalRents, s.totalRents()}}) {
        *rents << double(amount.micros()) / 1e6;
        // highest tracks the largest bar, which sets the value axis range below.
        highest = std::max(highest, double(amount.micros()) / 1e6);
        categories << caption(label);
    }
    // Lying bars: their captions stand whole on the left instead of being cut under narrow
    // upright bars.
    auto* bars = new QHorizontalBarSeries;
    bars->append(rents);
    bars->setLabelsVisible(true);
    rentChart()->addSeries(bars);
    auto* captions = new QBarCategoryAxis;
    captions->append(categories);
    rentChart()->addAxis(captions, Qt::AlignLeft);
    bars->attachAxis(captions);
    auto* amounts = new QValueAxis;
    amounts->setLabelFormat(QStringLiteral("%.2f"));
    // The axis runs 15% past the highest bar to leave room for its value label, so 200 gives a
    // range up to 230. With every rent zero the range is 0 to 1, because 0 to 0 would give no
    // scale.
    amounts->setRange(0, highest > 0 ? highest * 1.15 : 1);
    rentChart()->addAxis(amounts, Qt::AlignBottom);
    bars->attachAxis(amounts);
    // The single bar set needs no legend; its categories already name each bar on the left axis.
    rentChart()->legend()->hide();
}

QImage FineStatisticsWindow::fineChartImage() const {
    return chartPicture(m_fineView);
}

QImage FineStatisticsWindow::rentChartImage() const {
    return chartPicture(m_rentView);
}

void FineStatisticsWindow::print() {
    // The template is looked for first in the home's report folder.
    report::LoadedTemplate loaded =
        report::loadTemplate(m_home.reportFolder(), kFineStatisticsTemplate);
    if (!loaded) {
        // A home made before this report existed still prints with the shipped one.
        const QByteArray shipped = report::shippedTemplate(kFineStatisticsTemplate);
        // An empty shipped template is not parsed, and the folder's load error is shown instead.
        if (!shipped.isEmpty())
            loaded = report::parseTemplate(shipped, kFineStatisticsTemplate);
    }
    if (!loaded) {
        showError(this, loaded.error);
        return;
    }
    // The preview is a local modal dialog, and exec blocks until it is closed.
    report::ReportPreviewWindow preview(this);
    preview.setReport(*loaded.tpl,
                      fineStatisticsReportData(m_last, m_from->date(), m_to->date(), m_db.today(),
                                               rentChartImage(), fineChartImage()));
    preview.exec();
}

} // namespace cangshu
