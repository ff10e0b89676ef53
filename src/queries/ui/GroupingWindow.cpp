/*
 * Builds a classification statistics window from a GroupingView: a radio button per choice, a
 * coloured legend, the grid and a bar chart. choose() stores the choice, checks its button and
 * lists groupingQuery's rows in the grid with adjusted columns. It then reads those rows back
 * through chartRows to draw the red and green bars. m_view is held by reference, so the view must
 * outlive the window.
 */
#include "GroupingWindow.h"

#include "StatisticsChart.h"
#include "widgets/DataGrid.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace cangshu {

GroupingWindow::GroupingWindow(Database& db, const Home& home, const GroupingView& view,
                               QWidget* parent)
    : StatisticsWindow(db, home, view.title, view.reportTitle, parent), m_view(view),
      m_choices(new QButtonGroup(this)), m_chart(newChartView(m_view.title, this)) {
    auto* radios = new QGridLayout;
    for (int i = 0; i < m_view.choices.size(); ++i) {
        auto* b = new QRadioButton(m_view.choices.at(i).caption, this);
        // The button id equals the choice index, so idClicked passes the index straight to choose,
        // and choiceButton finds the button by the same index.
        m_choices->addButton(b, i);
        // Buttons are laid out four per row; for example, choice 5 goes to row 1, column 1.
        radios->addWidget(b, i / 4, i % 4);
    }
    auto* legend = new QVBoxLayout;
    // Each legend caption is coloured like the bars of its field.
    for (const auto& [caption, colour] :
         {std::pair{m_view.redCaption, QStringLiteral("red")},
          std::pair{m_view.greenCaption, QStringLiteral("green")}}) {
        auto* l = new QLabel(caption, this);
        l->setStyleSheet(QStringLiteral("color: %1").arg(colour));
        legend->addWidget(l);
    }
    auto* top = new QHBoxLayout;
    top->addLayout(radios);
    top->addStretch();
    top->addLayout(legend);

    auto* body = new QHBoxLayout;
    // The grid and the chart share the width 3 to 2.
    body->addWidget(grid(), 3);
    body->addWidget(m_chart, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* print = button(QStringLiteral("报表打印(&P)"), "报表打印");
    QPushButton* excel = button(QStringLiteral("导出Excel(&E)"), "导出Excel");
    QPushButton* close = button(QStringLiteral("关闭返回(&C)"));
    for (QPushButton* b : {print, excel, close})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_choices, &QButtonGroup::idClicked, this, &GroupingWindow::choose);
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printTable);
    connect(excel, &QPushButton::clicked, this, &StatisticsWindow::exportExcel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
}

QRadioButton* GroupingWindow::choiceButton(int choice) const {
    return static_cast<QRadioButton*>(m_choices->button(choice));
}

QChart* GroupingWindow::chart() const {
    return m_chart->chart();
}

// A caption unknown to groupingChoiceIndex gives a negative index, which falls back to the view's
// initial choice.
bool GroupingWindow::chooseCaption(const QString& caption) {
    const int i = groupingChoiceIndex(m_view, caption);
    return choose(i < 0 ? m_view.initialChoice : i);
}

// The choice must be an index of m_view.choices, because both the button lookup and at() depend on
// it.
bool GroupingWindow::choose(int choice) {
    m_choice = choice;
    choiceButton(choice)->setChecked(true);
    // The chart is cleared before listing, so a failed list leaves it empty.
    clearChart(chart());
    QList<ListColumn> columns;
    for (const ListColumn& c : m_view.columns)
        columns << (m_oneToOne && m_view.oneToOneHidden.contains(c.field) ? c.hidden() : c);
    // The first column is titled by the grouping column.
    columns.first().title = m_view.choices.at(choice).field;
    // A failed list returns false before any bars are drawn.
    if (!list(groupingQuery(m_view, choice), columns))
        return false;
    QStringList labels;
    QList<double> red, green;
    for (const auto& [label, values] :
         chartRows(kGroupField, {m_view.redField, m_view.greenField}, 100)) {
        labels << label;
        red << values.at(0);
        green << values.at(1);
    }
    // When there are no rows, no bars are drawn and the chart stays cleared.
    if (!labels.isEmpty())
        showBars(chart(), labels,
                 {{m_view.redField, QColor(Qt::red), red},
                  {m_view.greenField, QColor(Qt::green), green}});
    return true;
}

} // namespace cangshu
