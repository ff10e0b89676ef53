#pragma once
#include "shell/DictionaryEditing.h"

#include <QDialog>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cangshu {

// "设置数据字典": the dictionaries in a tree, the chosen one's values in an editable grid.
class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryWindow(Database& db, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QTableWidget* grid() const { return m_grid; }
    QString openTable() const { return m_table; }
    // Opens a dictionary's values (an empty name closes the list), after storing what is
    // pending; false when that failed and the list stays.
    bool openDictionary(const QString& table);

public slots:
    bool store();
    void addRow();
    void deleteRow();

    // However the window closes, a pending value is stored (or dropped when it cannot be).
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool storeQuietly(QString* message, int* failedRow);
    void fillGrid();
    void nodeClicked(QTreeWidgetItem* item);

    Database& m_db;
    QTreeWidget* m_tree;
    QTableWidget* m_grid;
    QString m_table;
    QList<DictionaryEntry> m_entries;
    bool m_filling = false;
};

} // namespace cangshu
