/*
 * Shows rows given as string lists in a read-only table that selects one row, and records the row
 * the user confirms. Double click, Enter through the shared picker keys and the confirm button all
 * call choose, which accepts only with a selected row. The caller reads chosenRow after exec.
 * Cancel rejects and leaves it at -1.
 */
#include "RowChooser.h"

#include "Messages.h"
#include "PickerKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cangshu {

RowChooser::RowChooser(RowChooserSpec setup, const QList<QStringList>& rows, QWidget* parent)
    : QDialog(parent), m_spec(std::move(setup)), m_grid(new QTableWidget(this)),
      m_count(new QLabel(this)) {
    setWindowTitle(m_spec.title);
    m_grid->setColumnCount(int(m_spec.captions.size()));
    m_grid->setHorizontalHeaderLabels(m_spec.captions);
    m_grid->setRowCount(int(rows.size()));
    // Each row fills one cell per caption, and value() yields an empty string for a missing field.
    // So a two-field row under three captions leaves the third cell blank, and extra fields are
    // dropped.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < m_spec.captions.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->resizeColumnsToContents();
    // Columns sized to their contents are then capped at 220 pixels, so one long value does not
    // stretch the grid.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 220));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &RowChooser::choose);
    // No filter boxes are given, so only Enter on the grid is handled.
    installPickerKeys(this, m_grid, {}, [this] { choose(); });
    m_count->setText(m_spec.countText + QString::number(rows.size()));

    auto* ok = new QPushButton(m_spec.confirmText, this);
    auto* cancel = new QPushButton(m_spec.cancelText, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &RowChooser::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(960, 400);
}

void RowChooser::choose() {
    // A current cell without a selection does not count as a choice. With nothing selected the row
    // is -1 and the dialog stays open.
    const int row = m_grid->selectionModel()->hasSelection() ? m_grid->currentRow() : -1;
    if (row < 0) {
        if (!m_spec.noSelection.isEmpty())
            showNotice(this, m_spec.noSelection);
        return;
    }
    m_chosen = row;
    accept();
}

} // namespace cangshu
