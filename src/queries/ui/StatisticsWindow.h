#pragma once
#include "core/Home.h"
#include "queries/Statistics.h"

#include <QDialog>

class QBoxLayout;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace cangshu {

class DataGrid;

// What the statistics windows share: a grid fed by one statement, its report ("打印表格")
// under a title, its export to an Excel file, and the whole-or-period choice with two dates.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(Database& db, const Home& home, const QString& title,
                     const QString& reportTitle, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    QRadioButton* periodChoice() const { return m_byPeriod; }
    QRadioButton* wholeChoice() const { return m_whole; }

    void printTable();
    void exportExcel();

protected:
    // Lists the statement in the grid; false (after saying why) when the database refused it.
    bool list(const StatisticsQuery& query, const QList<ListColumn>& columns);
    // The grid's rows, at most `limit` of them, as (label, values of the fields).
    QList<QPair<QString, QList<double>>> chartRows(const QString& labelField,
                                                   const QStringList& valueFields, int limit) const;
    // The row of the two choices and dates, built on first use.
    QBoxLayout* periodRow(const QString& whole, const QString& byPeriod);
    std::optional<Period> period() const;
    QPushButton* button(const QString& caption, const char* name = nullptr);
    void showEvent(QShowEvent* event) override;

    Database& m_db;
    Home m_home;
    QString m_reportTitle;

private:
    DataGrid* m_grid;
    QRadioButton* m_whole = nullptr;
    QRadioButton* m_byPeriod = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

} // namespace cangshu
