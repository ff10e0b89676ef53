#pragma once
#include <QDialog>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace cangshu {

// A chooser over rows that are already at hand (found by a search, not read from a table):
// the rows in a grid, a count line below it, confirm (also a double click or Enter) and
// cancel. Confirm without a selected row says so when a text for it is given.
struct RowChooserSpec {
    QString title;
    QStringList captions;
    QString countText;   // shown before the number of rows, e.g. "共搜索到本数："
    QString noSelection; // e.g. "请选中一条记录！"; empty: confirm does nothing then
    QString confirmText = QStringLiteral("确定(&O)");
    QString cancelText = QStringLiteral("取消(&C)");
};

class RowChooser : public QDialog {
    Q_OBJECT
public:
    RowChooser(RowChooserSpec setup, const QList<QStringList>& rows, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QLabel* countLabel() const { return m_count; }
    // The chosen row, or -1.
    int chosenRow() const { return m_chosen; }
    void choose();

private:
    RowChooserSpec m_spec;
    QTableWidget* m_grid;
    QLabel* m_count;
    int m_chosen = -1;
};

} // namespace cangshu
