/*
 * Computes a kind's per-class statistics and shows them in the inherited grid. The constructor
 * lays out the period row, the run button and the print, Excel and close buttons, and gives the
 * grid the kind's columns. setSettings supplies the one-to-one mode and kind condition that
 * compute passes to classStatistics. compute stores the rows in the kind's statistics table and
 * lists this run's rows as bound values. It also notes classes whose numbers overlap in the grid's
 * tooltip.
 */
#include "ClassStatisticsWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace cangshu {

ClassStatisticsWindow::ClassStatisticsWindow(Database& db, const Home& home, const ItemKind& kind,
                                             QWidget* parent)
    : StatisticsWindow(db, home, kind.classStatistics.title, kind.classStatistics.reportTitle,
                       parent),
      m_kind(kind) {
    QBoxLayout* top = periodRow(QStringLiteral("统计全部"), QStringLiteral("按入库时间段统计"));
    QPushButton* run = button(QStringLiteral("开始统计"), "开始统计");
    top->addWidget(run);
    top->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* print = button(QStringLiteral("报表打印(&P)"), "报表打印");
    QPushButton* excel = button(QStringLiteral("导出Excel"), "导出Excel");
    QPushButton* close = button(QStringLiteral("关闭返回"));
    for (QPushButton* b : {print, excel, close})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid(), 1);
    layout->addLayout(buttons);

    connect(run, &QPushButton::clicked, this, &ClassStatisticsWindow::compute);
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printTable);
    connect(excel, &QPushButton::clicked, this, &StatisticsWindow::exportExcel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The columns are set here, so the grid shows its headers before the first run.
    grid()->setColumns(classStatisticsColumns(m_kind));
    resize(900, 560);
}

void ClassStatisticsWindow::setSettings(bool oneToOne, const QString& kindCondition) {
    m_oneToOne = oneToOne;
    m_kindCondition = kindCondition;
}

bool ClassStatisticsWindow::compute() {
    if (!guarded(this, [&] {
            // Storing sits in the same guarded block as computing. A failed computation therefore
            // stores nothing, and either failure makes compute return false before the grid is
            // relisted.
            m_result = classStatistics(m_db, m_kind, m_oneToOne, m_kindCondition, period());
            storeClassStatistics(m_db, m_result);
        }))
        return false;
    // The figures keep the rule that an item counts for every top class whose number begins
    // its class number; the grid says so where two classes overlap.
    grid()->view()->setToolTip(
        m_result.overlaps.isEmpty()
            ? QString()
            : QStringLiteral("注意：大类 %1 的分类号互为前缀，其%2在这些大类中各计一次。")
                  .arg(m_result.overlaps.join(QStringLiteral("、")), m_kind.captions.noun));
    // The rows come from m_result, not from the stored table, with the same columns the
    // constructor set.
    return list(classStatisticsQuery(m_result), classStatisticsColumns(m_kind));
}

} // namespace cangshu
