#pragma once
#include "StatisticsWindow.h"

class QButtonGroup;
class QChart;
class QChartView;
class QRadioButton;

namespace cangshu {

// One of the four classification statistics: the totals grouped by the column of the chosen
// radio button, in the grid and as red and green bars.
class GroupingWindow : public StatisticsWindow {
    Q_OBJECT
public:
    GroupingWindow(Database& db, const Home& home, const GroupingView& view,
                   QWidget* parent = nullptr);

    // One-to-one mode hides the shelf counts of the books.
    void setOneToOne(bool oneToOne) { m_oneToOne = oneToOne; }
    QRadioButton* choiceButton(int choice) const;
    QChart* chart() const;
    int choice() const { return m_choice; }

    // Checks the choice's button and lists its groups.
    bool choose(int choice);
    // The choice of a menu item's caption; the window's initial choice for any other text.
    bool chooseCaption(const QString& caption);

private:
    const GroupingView& m_view;
    bool m_oneToOne = false;
    int m_choice = -1;
    QButtonGroup* m_choices;
    QChartView* m_chart;
};

} // namespace cangshu
