/*
 * Shows the day's figures from readTodayFigures in read-only boxes and prints them through a
 * report template. The constructor builds one labelled row for each line of TodayFigures::none().
 * Each showing reads the database's today again, and print previews todayReportData for the
 * figures from the last refresh.
 */
#include "TodayWindow.h"

#include "report/TemplateFiles.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

report::ReportData todayReportData(const TodayFigures& figures, const QDate& printed) {
    // The memo fields of the template's nine boxes; a further kind's lines have none there.
    static const QHash<QString, QString> memos{
        {QStringLiteral("今日入库书籍:"), QStringLiteral("Memo10")},
        {QStringLiteral("今日入库期刊:"), QStringLiteral("Memo11")},
        {QStringLiteral("今日办证读者:"), QStringLiteral("Memo12")},
        {QStringLiteral("今日借出书籍:"), QStringLiteral("Memo13")},
        {QStringLiteral("今日归还书籍:"), QStringLiteral("Memo14")},
        {QStringLiteral("今日借出期刊:"), QStringLiteral("Memo17")},
        {QStringLiteral("今日归还期刊:"), QStringLiteral("Memo18")},
        {QStringLiteral("今日超期罚款:"), QStringLiteral("Memo19")},
        {QStringLiteral("今日丢失罚款:"), QStringLiteral("Memo29")}};
    report::ReportData data;
    data.printDate = printed;
    const QString day = figures.day.toString(QStringLiteral("yyyy-MM-dd"));
    // Both date fields take the figures' own day, not the print date.
    data.texts = {{QStringLiteral("Memo1"), day}, {QStringLiteral("Memo16"), day}};
    for (const TodayFigures::Line& line : figures.lines())
        if (const QString memo = memos.value(line.label); !memo.isEmpty())
            data.texts.insert(memo, line.text);
    return data;
}

TodayWindow::TodayWindow(Database& db, const Home& home, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_date(new QLabel(this)) {
    setWindowTitle(QStringLiteral("今日数据"));
    m_date->setObjectName(QStringLiteral("date"));

    auto* grid = new QGridLayout;
    // Empty figures are used only for their labels and units, so the boxes follow the same line
    // order as later reads.
    const auto lines = TodayFigures::none().lines();
    for (int i = 0; i < lines.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        // Boxes are named figure1, figure2 and so on, in line order.
        box->setObjectName(QStringLiteral("figure%1").arg(i + 1));
        grid->addWidget(new QLabel(lines[i].label, this), i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(new QLabel(lines[i].unit, this), i, 2);
        m_boxes << box;
    }

    auto* printButton = new QPushButton(QStringLiteral("打印(&P)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // Print is kept out of reach of the Enter key, while Close keeps its auto-default behaviour.
    printButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_date);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(printButton, &QPushButton::clicked, this, &TodayWindow::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TodayWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
}

QString TodayWindow::dateText() const {
    return m_date->text();
}

void TodayWindow::refresh() {
    // The date comes from the database rather than the local clock, and it is read again on every
    // show.
    const QDate today = m_db.today();
    m_figures = readTodayFigures(m_db, today);
    m_date->setText(QStringLiteral("今天日期:") + today.toString(QStringLiteral("yyyy-MM-dd")));
    const auto lines = m_figures.lines();
    // Bounding by both sizes means a read with more or fewer lines than the built boxes never
    // indexes past either list.
    for (qsizetype i = 0; i < lines.size() && i < m_boxes.size(); ++i)
        m_boxes[i]->setText(lines[i].text);
}

void TodayWindow::print() {
    const report::LoadedTemplate loaded =
        report::loadTemplateOrShipped(m_home.reportFolder(), kTodayTemplate);
    if (!loaded) {
        showError(this, loaded.error);
        return;
    }
    report::ReportPreviewWindow preview(this);
    // The figures come from the last refresh while the print date is read again, so the two can
    // differ if the day has changed in between.
    preview.setReport(*loaded.tpl, todayReportData(m_figures, m_db.today()));
    preview.exec();
}

} // namespace cangshu
