#pragma once
#include "core/Home.h"
#include "core/ItemKind.h"
#include "widgets/GridModel.h"

#include <QWidget>

class QLabel;
class QTabWidget;

namespace cangshu {

class DataGrid;

// Beside a catalogue list: the current item's cover and the tabs "借阅人信息" (its open
// loans) and "借阅历史" (its returns), in the columns the window declares.
class ItemDetailPanel : public QWidget {
    Q_OBJECT
public:
    ItemDetailPanel(Database& db, const Home& home, const ItemKind& kind,
                    const QList<GridColumn>& borrowerColumns,
                    const QList<GridColumn>& returnColumns, QWidget* parent = nullptr);

    QLabel* cover() const { return m_cover; }
    DataGrid* borrowers() const { return m_borrowers; }
    DataGrid* history() const { return m_history; }

    // Shows the item with this key; 0 empties the panel.
    void showItem(qint64 id);
    // The item's cover: the picture's bytes in the row, or its file in the picture folder.
    QPixmap coverOf(qint64 id) const;

private:
    Database& m_db;
    Home m_home;
    const ItemKind& m_kind;
    QLabel* m_cover;
    QTabWidget* m_tabs;
    DataGrid* m_borrowers;
    DataGrid* m_history;
};

} // namespace cangshu
