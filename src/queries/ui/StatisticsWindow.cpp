/*
 * The base dialog of the statistics windows. It owns a DataGrid and, optionally, a row for
 * choosing between the whole time and a period. Subclasses build their layout with button and
 * periodRow, fill the grid through list, and read rows back for charts with chartRows. printTable
 * and exportExcel act on whatever the grid holds at the time. The period widgets stay null until
 * periodRow runs, and period and showEvent test for that.
 */
#include "StatisticsWindow.h"

#include "widgets/DataGrid.h"
#include "widgets/ExportFlow.h"
#include "widgets/GridReport.h"
#include "widgets/Messages.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace cangshu {

StatisticsWindow::StatisticsWindow(Database& db, const Home& home, const QString& title,
                                   const QString& reportTitle, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_reportTitle(reportTitle),
      m_grid(new DataGrid(db, this)) {
    setWindowTitle(title);
}

QPushButton* StatisticsWindow::button(const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    // Without autoDefault, Return pressed in a field of the dialog does not click one of its
    // buttons.
    b->setAutoDefault(false);
    if (name)
        b->setObjectName(QString::fromUtf8(name));
    return b;
}

QBoxLayout* StatisticsWindow::periodRow(const QString& whole, const QString& byPeriod) {
    auto* row = new QHBoxLayout;
    m_whole = new QRadioButton(whole, this);
    m_byPeriod = new QRadioButton(byPeriod, this);
    // The whole time is chosen at first, so period() gives no period until the user picks the
    // other choice.
    m_whole->setChecked(true);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    row->addWidget(m_whole);
    row->addWidget(m_byPeriod);
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), this));
    row->addWidget(m_to);
    return row;
}

std::optional<Period> StatisticsWindow::period() const {
    // A null choice means this window never built a period row.
    if (!m_byPeriod || !m_byPeriod->isChecked())
        return std::nullopt;
    return Period{m_from->date(), m_to->date()};
}

void StatisticsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Both dates are today at every showing.
    if (m_from) {
        // Only m_from is tested, because periodRow sets both date boxes together.
        m_from->setDate(m_db.today());
        m_to->setDate(m_db.today());
    }
}

bool StatisticsWindow::list(const StatisticsQuery& query, const QList<ListColumn>& columns) {
    m_grid->setColumns(columns);
    // On failure the grid's own error is shown, and false tells the caller to draw nothing.
    if (!m_grid->load(ListQuery::over(query.select, query.params, orderTerms(query.orderBy)))) {
        showError(this, m_grid->lastError());
        return false;
    }
    return true;
}

QList<QPair<QString, QList<double>>> StatisticsWindow::chartRows(const QString& labelField,
                                                                 const QStringList& valueFields,
                                                                 int limit) const {
    GridModel* model = m_grid->model();
    // The model fetches rows in batches, so more are fetched until limit rows are loaded or none
    // remain. This lets the chart see rows not yet scrolled into view.
    while (model->rowCount() < limit && model->canFetchMore())
        model->fetchMore();
    QList<QPair<QString, QList<double>>> out;
    // Fewer rows than limit simply gives a shorter list.
    for (int row = 0; row < std::min(limit, model->rowCount()); ++row) {
        const QVariant label = model->fieldValue(row, labelField);
        QList<double> values;
        for (const QString& f : valueFields)
            values << double(Money::fromVariant(model->fieldValue(row, f)).micros()) / 1e6;
        out.append({groupLabel(label), values});
    }
    return out;
}

void StatisticsWindow::printTable() {
    GridReportPreview preview(*m_grid, m_reportTitle, m_db.today(), this);
    preview.exec();
}

void StatisticsWindow::exportExcel() {
    exportGrid(this, *m_grid, ExportFormat::Xlsx);
}

} // namespace cangshu
