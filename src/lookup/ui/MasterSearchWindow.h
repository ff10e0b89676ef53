#pragma once
#include "lookup/MasterCatalogue.h"

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cangshu {

class DataGrid;

// "超强版查询图书数据库" / "超强版查询期刊数据库": four criteria of which one is checked at a
// time, "模糊查询", the grid of what was found, and the choice of one row.
class MasterSearchWindow : public QDialog {
    Q_OBJECT
public:
    MasterSearchWindow(Database& master, Database& library, MasterKind kind,
                       QWidget* parent = nullptr);

    QCheckBox* criterionBox(int i) const { return m_checks.value(i); }
    QLineEdit* criterionText(int i) const { return m_texts.value(i); }
    QCheckBox* fuzzyBox() const { return m_fuzzy; }
    DataGrid* grid() const { return m_grid; }
    int checkedCriterion() const;

    // "查询": lists what the checked criterion finds and says how many.
    void search();
    // "选中当前图书"/"选中当前期刊": takes the current row and closes; nothing on an empty grid.
    void choose();
    // The columns the chosen row fills in the edited record.
    QVariantMap chosen() const { return m_chosen; }

private:
    void check(int i);

    Database& m_master;
    Database& m_library;
    MasterKind m_kind;
    QList<QCheckBox*> m_checks;
    QList<QLineEdit*> m_texts;
    QCheckBox* m_fuzzy;
    DataGrid* m_grid;
    QVariantMap m_chosen;
};

} // namespace cangshu
