#pragma once
#include "core/Database.h"
#include "core/ListColumn.h"
#include "core/ListQuery.h"
#include "listtools/Layouts.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace cangshu {

// A column a window declares for its grid.
using GridColumn = ListColumn;

// The text of a value in a column of this look.
QString lookText(ColumnLook look, const QVariant& value);

class GridModel;
struct ItemKind;

// The colour of a row, or none for the grid's own.
using RowPainter = std::function<std::optional<QColor>(const GridModel& model, int row)>;

// Items that are out, or with no copy left on the shelf, painted pink: the catalogue windows
// and the query windows of the same items alike.
RowPainter outOfShelfRows(const ItemKind& kind);

// The rows of a grid: fetched lazily in blocks, shown in the declared columns, sorted by
// re-querying, editable in place in management mode. Typed SQL comes back whole from the
// guarded path, so each block is a query of its own (LIMIT/OFFSET in the list's order made
// total by a tie-break).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(Database& db, QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setColumnVisible(int column, bool visible) { m_columns[column].visible = visible; }
    void setColumnWidth(int column, int width) { m_columns[column].width = width; }
    // Reorders the columns by the saved layout; titles, widths and visibility come from it.
    void applyLayout(const QList<ColumnLayout>& layout);
    QList<ColumnLayout> layout() const;

    // Management mode: edits and marks write to this table, rows found by the key column.
    void setEditable(const QString& table, const QString& keyColumn = QStringLiteral("ID"));
    bool isEditable() const { return !m_table.isEmpty(); }
    // Fields shown but never edited in place (what the desks keep, such as a copy's status).
    void setReadOnlyFields(const QStringList& fields) { m_readOnly = fields; }

    // Rows edited as a whole: a row's edits are kept until storeRow() writes them together,
    // and new rows can be appended. Otherwise every cell is written as it is edited.
    void setRowBuffered(bool buffered) { m_rowBuffered = buffered; }
    bool isRowBuffered() const { return m_rowBuffered; }
    // Appends a row that storeRow() inserts; the values are its first edits. -1 when the list
    // has no fields yet.
    int appendRow(const QVariantMap& values = {});
    // The row holding edits not yet stored, -1 when none.
    int pendingRow() const { return m_pendingRow; }
    bool pendingRowIsNew() const { return m_pendingRow >= 0 && m_pendingNew; }
    // Writes the pending row: a new one is inserted, an existing one gets its changed columns
    // on condition that they still hold what was read. On failure the edits stay for
    // correction and the database's message is returned in `error`.
    bool storeRow(QString* error = nullptr);
    // Drops the pending edits, and the pending row when it is new.
    void discardRow();

    // Lists the query; throws DatabaseError when the database refuses it. The grid takes a
    // query only once it has run: a refused one leaves the list as it was.
    void load(const ListQuery& query);
    void reload();
    // What the grid lists; empty until a query has run.
    const ListQuery& query() const { return m_query; }
    bool hasQuery() const { return !m_query.isEmpty(); }
    // The list's order now: the title clicked, else the query's own.
    QStringList currentOrder() const;
    QString sortedField() const { return m_sortField; }

    // Every row of the list (not only those fetched), in its current order, through the
    // guarded path for typed SQL; nothing before a query has run. Whatever prints or
    // exports "the listed rows" takes them from here.
    QSqlQuery listedRowsQuery() const;
    QList<QVariantMap> listedRows() const;

    // Count of all rows and the sums of the Sum columns, by one aggregate query.
    struct Totals {
        qint64 rows = 0;
        QHash<QString, double> sums;
    };
    Totals totals() const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The record value of a field in a row (also of fields not shown).
    QVariant fieldValue(int row, const QString& field) const;
    int columnOfField(const QString& field) const;
    // The fields of the list's rows.
    const QSqlRecord& record() const { return m_record; }
    // Empties the grid (no rows, no fields) until the next load.
    void clear();

signals:
    void failed(const QString& message);
    void reloaded();

private:
    int recordIndex(int column) const;
    // Runs the query in the order of that sort field (none: the query's own) and, once it
    // ran, makes it the grid's.
    void show(const ListQuery& query, const QString& sortField, Qt::SortOrder sortOrder);
    static QStringList orderFor(const ListQuery& query, const QString& sortField,
                                Qt::SortOrder sortOrder);
    static QString tieBreakFor(const QSqlRecord& record);
    // The next block of rows after those held; fewer than a block at the end of the list.
    QList<QList<QVariant>> readBlock();
    bool bufferEdit(const QModelIndex& index, const QVariant& stored);
    void discardEdits(int row);

    static constexpr int kBlockRows = 256;

    Database& m_db;
    QList<GridColumn> m_columns;
    bool m_declared = false;
    ListQuery m_query;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_table;
    QString m_keyColumn;
    QStringList m_readOnly;
    QHash<quint64, QVariant> m_edits; // (row << 32 | column) → value written since the query
    bool m_rowBuffered = false;
    int m_pendingRow = -1;
    bool m_pendingNew = false;
    QSqlQuery m_block; // the block being read
    QSqlRecord m_record;
    QStringList m_blockOrder;      // the list's order made total, for every block alike
    QList<QList<QVariant>> m_rows; // the rows fetched so far
    bool m_atEnd = true;
};

} // namespace cangshu
