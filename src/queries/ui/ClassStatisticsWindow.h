#pragma once
#include "StatisticsWindow.h"

namespace cangshu {

// "书籍分类统计": per top-level class of a kind's items, all of them or those entered in a
// period.
class ClassStatisticsWindow : public StatisticsWindow {
    Q_OBJECT
public:
    ClassStatisticsWindow(Database& db, const Home& home, const ItemKind& kind,
                          QWidget* parent = nullptr);

    void setSettings(bool oneToOne, const QString& kindCondition);
    bool compute();
    const ClassStatistics& result() const { return m_result; }

private:
    const ItemKind& m_kind;
    bool m_oneToOne = true;
    QString m_kindCondition;
    ClassStatistics m_result;
};

} // namespace cangshu
