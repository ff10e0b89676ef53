#pragma once
#include "core/Home.h"
#include "queries/TodayData.h"
#include "report/ReportData.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace cangshu {

inline const QString kTodayTemplate = QStringLiteral("jinrishuju");

// What the day's report prints: the date twice and the nine figures in their memo fields.
report::ReportData todayReportData(const TodayFigures& figures, const QDate& printed);

// "今日数据": the nine figures of the day and their printed report.
class TodayWindow : public QDialog {
    Q_OBJECT
public:
    TodayWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    void refresh();
    const TodayFigures& figures() const { return m_figures; }
    QLineEdit* box(int index) const { return m_boxes.value(index); }
    QString dateText() const;

public slots:
    void print();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    Home m_home;
    TodayFigures m_figures;
    QLabel* m_date;
    QList<QLineEdit*> m_boxes;
};

} // namespace cangshu
