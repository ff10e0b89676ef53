#pragma once
#include "GridModel.h"
#include "listtools/Export.h"

#include <QTableView>
#include <QWidget>
#include <memory>

namespace cangshu {

class FooterBar;
class GridDelegate;

// The shared grid: a table view over a lazily fetched list, a footer row with "合计",
// counts and sums, title-click sorting, light cyan odd rows, and editing in management mode.
//
// Editing in place is the same in every window: a key or a double-click opens a cell; Enter
// writes the cell and moves exactly one column on (past the last one the grid signals
// enterPastLastColumn()), whether an editor was open or not; Esc takes back the open cell.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(Database& db, QWidget* parent = nullptr);

    GridModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }

    void setColumns(const QList<GridColumn>& columns);
    // The row numbers as the list's "序号" column, centred on light blue.
    void setRowNumbers(bool shown);
    // Management mode writes edits and marks to the table; query mode is read-only.
    void setManagement(const QString& table, const QString& keyColumn = QStringLiteral("ID"));
    // Whether cells open for typing (management mode only); off, only marks are edited.
    void setCellEditing(bool on);
    bool isCellEditing() const { return m_cellEditing; }
    // The open cell editor's index, invalid when no cell is open.
    QModelIndex openCell() const;
    // Whether the open cell holds typing that differs from its value.
    bool openCellChanged() const;
    // Writes the open cell into the model, or drops its typing, and closes it.
    void commitOpenCell();
    void revertOpenCell();
    // The colour of rows the window picks out (pink for an item out).
    void setRowPainter(RowPainter painter);

    // Lists the query; false (with the reason in lastError) when the database refused it,
    // and the grid lists what it listed before.
    bool load(const ListQuery& query);
    bool reload();
    QString lastError() const { return m_lastError; }

    // The columns as shown now: order, titles, widths, visibility.
    QList<ColumnLayout> layout() const;
    void applyLayout(const QList<ColumnLayout>& layout);

    // The footer's caption, "合计" unless a window names it otherwise ("本页合计").
    void setFooterLabel(const QString& label) { m_footerLabel = label; }
    // The footer texts, recomputed after every load.
    QString footerText(int column) const;
    void refreshFooter();

    // Every row of the list (not only those fetched), in the visible columns, from the
    // model's listed rows.
    std::unique_ptr<RowSource> rowSource() const;

signals:
    void loaded();
    void enterPastLastColumn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncColumns();
    // Beside a title: the margins and the sort mark.
    static constexpr int kTitleRoom = 28;
    // Enter: the current cell moves to the next column shown.
    void moveAcross();

    GridModel* m_model;
    QTableView* m_view;
    FooterBar* m_footer;
    GridDelegate* m_delegate;
    bool m_cellEditing = false;
    QStringList m_footerTexts;
    QString m_footerLabel = QStringLiteral("合计");
    QString m_lastError;
};

} // namespace cangshu
