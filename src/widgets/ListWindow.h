#pragma once
#include "DataGrid.h"
#include "ListDeclaration.h"
#include "core/Home.h"
#include "listtools/Marking.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QMenu;
class QSplitter;
class QVBoxLayout;

namespace cangshu {

// What a management or query window declares; the base does the rest.
struct ListWindowSpec {
    QString title;
    QString table;
    QString keyColumn = QStringLiteral("ID");
    QString columnList = QStringLiteral("*");
    QString orderBy; // "[读者编号]"
    QList<GridColumn> columns;
    QList<SearchField> searchFields;
    QString markNumberColumn;          // set: row marking with its pop-up and "删除选中"
    bool countedDeleteConfirm = false; // the catalogue form of the confirmations
    QString layoutName;                // set: saved layout "database/<name>.txt"
    QString reportTitle;               // "读者资料报表"
    QString conditionTables;           // table list of "高级查询" (the table by default)
    bool allExportFormats = true;      // four-format drop-down, or Excel only
    QString quitCaption = QStringLiteral("退出");
    // The marking commands on a "选中操作" button, leaving the grid's pop-up to the window.
    bool markingButton = false;
    bool rowNumbers = false; // the "序号" column

    // The commands in order; empty: the usual ones (with "删除选中" when marking).
    QList<ListCommand> commands{};
    bool commandsOnTop = false;
    bool compactCommands = false; // many commands within a 1024-pixel screen
    SearchShape searchShape = SearchShape::Options;
    QList<SearchBox> searchBoxes{};             // the per-field row
    std::optional<DateRangeSearch> dateRange{}; // on the per-field row
    QList<ListCommand> searchCommands{};        // buttons at the end of the search row ("读卡")
    bool searchOverGridOnly = false;            // the search bar over the grid's column alone
    std::optional<FieldConditions> fieldConditions{}; // "高级查询" by fields, not the builder
    QList<ListMenuEntry> gridMenu{}; // the grid's pop-up, after the marking entries
    RowPainter rowPainter{};
    QString footerLabel{};          // "本页合计"; empty: "合计"
    bool listOnShow = true;         // false: an empty grid until the first search
    bool relistOnShow = false;      // every later showing lists afresh
    bool freshSearchOnShow = false; // every showing empties the search (dates: today)
    bool selectRows = false;
    bool editCells = true; // false: only the mark is edited in the grid
};

enum class ListMode { Management, Query };

// The list window base: the grid, the search row of the declared shape and the declared
// commands (by default 显示全部, 高级查询, 设置列选, 导出数据, 报表打印, 删除选中 with
// marking, 退出). Every list the commands show goes through listRows(), so a window that
// lists otherwise (a page at a time) replaces that one hook, or its listQuery() (a join),
// and keeps the commands.
// Side panels and bars below the grid are added into the body, never rearranged.
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(Database& db, const Home& home, ListWindowSpec definition, ListMode mode,
               QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    // The options search bar; null for the other shapes.
    SearchBar* searchBar() const { return m_search; }
    // A box of the per-field search row by its declared name; null when there is none.
    QLineEdit* searchBox(const QString& name) const;
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QPushButton* button(const QString& caption) const;
    // Shows or hides the commands declared for editing (a window opened for queries).
    void showEditingCommands(bool shown);
    // The menu with the marking entries (on "选中操作" or the grid's pop-up).
    QMenu* markingMenu() const { return m_markMenu; }
    // The grid's pop-up; null when the window declares none.
    QMenu* gridPopup() const { return m_gridMenu; }
    const ListWindowSpec& definition() const { return m_spec; }
    ListMode mode() const { return m_mode; }

    // The commands, also callable from code.
    bool showAll();
    bool search();
    // Lists the rows under a condition of the window's own (or one typed by hand), in the
    // order of the terms (none: the list's own).
    bool listWhere(const QString& predicate, const QVariantList& params = {},
                   const QStringList& order = {});
    void advancedQuery();
    void chooseColumns();
    void exportAs(ExportFormat format);
    void printReport();
    // The per-field search of the box at this index; the period search.
    virtual bool searchField(int index);
    bool searchPeriod();
    bool showMarked();
    void markAll();
    void unmarkAll();
    virtual bool deleteMarked();

    // Rows edited as a whole: stores the row with typing not yet stored; on failure the
    // database's message is shown and the row stays for correction. A new row left blank is
    // dropped.
    bool storePendingRow();
    // Before the window closes: typing not yet stored (an open cell, a row) is stored or
    // dropped as the operator answers; false when the operator stays.
    bool settleEditing();
    // Esc, "退出" and the close box leave only over settled typing.
    void reject() override;

protected:
    // The whole list: the table's rows in the declared columns and order.
    virtual ListQuery listQuery() const;
    // Lists the rows narrowed to the condition (empty: all rows) in the order of the terms
    // (none: the list's own).
    virtual bool listRows(const ListCondition& condition, const QStringList& order);
    // A panel beside the grid's column (left or right of it).
    void addPanel(QWidget* panel, bool left);
    QSplitter* body() const { return m_body; }
    // The grid's column: the search bar when it stands over the grid alone, the grid, and
    // whatever a window adds below it (paging, counters).
    QVBoxLayout* gridColumn() const { return m_gridColumn; }
    // Runs inside the deletion's transaction before the marked rows go.
    virtual void beforeDeleteMarked(Database&) {}
    void showEvent(QShowEvent* event) override;
    Database& db() const { return m_db; }
    const Home& home() const { return m_home; }

    // Lists this query, or shows why the database refused it (the grid keeps its list).
    bool loadOrReport(const ListQuery& query);

private:
    bool pendingRowIsBlank() const;
    void buildSearchRow(QVBoxLayout* outer);
    QWidget* buildFieldRow();
    void buildCommands();
    QPushButton* addCommand(const ListCommand& command, QHBoxLayout* row, QWidget* owner);
    QList<ListCommand> usualCommands() const;
    void buildGridMenu();
    void addMarkingEntries(QMenu* menu);

    Database& m_db;
    Home m_home;
    ListWindowSpec m_spec;
    ListMode m_mode;
    std::optional<Marking> m_marking;
    DataGrid* m_grid;
    SearchBar* m_search = nullptr;
    QHash<QString, QLineEdit*> m_boxes;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QHBoxLayout* m_commands;
    QSplitter* m_body = nullptr;
    QVBoxLayout* m_gridColumn = nullptr;
    QList<QPushButton*> m_editingButtons;
    QMenu* m_markMenu = nullptr;
    QMenu* m_gridMenu = nullptr;
    bool m_shown = false;
};

} // namespace cangshu
