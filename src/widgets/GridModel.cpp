/*
 * A table model that shows the result of operator-typed SQL in blocks of kBlockRows rows, reading
 * further blocks as the view asks through canFetchMore and fetchMore. Rows are kept as value lists
 * in the order of m_record's fields. Cells the operator edits live in m_edits, keyed by row and
 * column, and override the values read. On a row-buffered grid those edits wait until storeRow
 * writes them in one transaction; otherwise setData writes each cell at once. show, sort and
 * reload reset the model and drop all edits, and appendRow adds a pending new row that storeRow
 * inserts or discardRow removes.
 */
#include "GridModel.h"

#include "core/Invariant.h"
#include "core/ItemKind.h"
#include "core/Money.h"
#include "core/OperatorSql.h"
#include "core/RowWrite.h"
#include "listtools/CellText.h"
#include "report/PrintJob.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSqlError>
#include <QSqlRecord>

namespace cangshu {

// Paints a row light red when its status column reads "借出" or its stock column holds zero. A kind
// without either column name skips that test, and a null or missing stock value is not taken as
// zero.
RowPainter outOfShelfRows(const ItemKind& kind) {
    return [status = kind.statusColumn,
            stock = kind.stockColumn](const GridModel& m, int row) -> std::optional<QColor> {
        const QVariant shelf = stock.isEmpty() ? QVariant() : m.fieldValue(row, stock);
        if ((!status.isEmpty() && m.fieldValue(row, status).toString() == QStringLiteral("借出")) ||
            (!shelf.isNull() && shelf.toLongLong() == 0))
            return QColor(255, 202, 202);
        return std::nullopt;
    };
}

namespace {
const QString kMarkField = QStringLiteral("选中");
// The row goes in the high 32 bits and the column in the low 32, so storeRow and discardEdits
// recover the row with key >> 32. Row 3, column 5 gives 0x0000000300000005.
quint64 editKey(int row, int column) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}
} // namespace

QString lookText(ColumnLook look, const QVariant& value) {
    if (look == ColumnLook::Money || look == ColumnLook::RedMoney)
        return moneyText(value);
    return cellText(value);
}

GridModel::GridModel(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

// A non-empty list marks the columns as declared, so show keeps them; an empty list lets show
// build one column per field of the query.
void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_declared = !columns.isEmpty();
    endResetModel();
}

// Saved entries are matched to columns by field, ignoring case, and come first in saved order.
// Each takes the saved width and visibility, and the saved title unless that is empty. Columns
// with no saved entry follow in their old order, and saved entries that match no column are
// dropped. For example, columns A, B, C with a layout for C then A give C, A, B.
void GridModel::applyLayout(const QList<ColumnLayout>& layout) {
    beginResetModel();
    QList<GridColumn> ordered;
    QList<GridColumn> rest = m_columns;
    for (const ColumnLayout& saved : layout) {
        for (int i = 0; i < rest.size(); ++i) {
            if (rest.at(i).field.compare(saved.field, Qt::CaseInsensitive) == 0) {
                GridColumn c = rest.takeAt(i);
                c.title = saved.title.isEmpty() ? c.title : saved.title;
                c.width = saved.width;
                c.visible = saved.visible;
                ordered << c;
                break;
            }
        }
    }
    m_columns = ordered + rest;
    endResetModel();
}

QList<ColumnLayout> GridModel::layout() const {
    QList<ColumnLayout> out;
    for (const GridColumn& c : m_columns)
        out.append({c.field, c.title, c.width, c.visible});
    return out;
}

void GridModel::setEditable(const QString& table, const QString& keyColumn) {
    beginResetModel();
    m_table = table;
    m_keyColumn = keyColumn;
    endResetModel();
}

// A chosen sort field replaces the query's own order entirely; with none, the query's order is
// used.
QStringList GridModel::orderFor(const ListQuery& query, const QString& sortField,
                                Qt::SortOrder sortOrder) {
    if (sortField.isEmpty())
        return query.order;
    return {orderTerm(sortField, sortOrder == Qt::DescendingOrder)};
}

QStringList GridModel::currentOrder() const {
    return orderFor(m_query, m_sortField, m_sortOrder);
}

// Returns 1-based positions. The first field named ID, in any case, decides alone: a record whose
// third field is id gives "3". Otherwise every non-binary field counts, so four fields with a
// binary third give "1, 2, 4". An empty record gives an empty text.
QString GridModel::tieBreakFor(const QSqlRecord& record) {
    // Blocks read by separate queries must agree on the order of rows that tie on the
    // list's order: the key decides, else every column that can be compared. Output
    // columns are named by their position, which no join can make ambiguous.
    QStringList positions;
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return QString::number(i + 1);
        if (record.field(i).metaType().id() != QMetaType::QByteArray)
            positions << QString::number(i + 1);
    }
    return positions.join(QStringLiteral(", "));
}

void GridModel::load(const ListQuery& query) {
    show(query, {}, Qt::AscendingOrder);
}

void GridModel::reload() {
    if (hasQuery())
        show(m_query, m_sortField, m_sortOrder);
}

// Needs a non-empty query. A DatabaseError from the zero-row probe or from the first block's query
// propagates before beginResetModel, leaving the old rows, query and edits in place.
void GridModel::show(const ListQuery& query, const QString& sortField, Qt::SortOrder sortOrder) {
    CANGSHU_ASSERT(!query.isEmpty());
    // Operator-typed SQL comes back whole, so a grid reads it in blocks, each a query of its
    // own: the fields first (no rows), for the order that the blocks share. Nothing of the
    // grid changes until both have run.
    QStringList order = orderFor(query, sortField, sortOrder);
    const QVariantList params = query.params();
    const QSqlRecord record =
        runOperatorSql(m_db, query.sql(order) + QStringLiteral(" limit 0"), params).record();
    const QString tieBreak = tieBreakFor(record);
    if (!tieBreak.isEmpty())
        order << tieBreak;
    QSqlQuery first =
        runOperatorSql(m_db, query.blockSql(order), params + QVariantList{kBlockRows, 0});
    beginResetModel();
    m_query = query;
    m_sortField = sortField;
    m_sortOrder = sortOrder;
    m_blockOrder = order;
    m_edits.clear();
    m_pendingRow = -1;
    m_pendingNew = false;
    m_rows.clear();
    m_record = first.record();
    // m_block keeps the first block's open query, so readBlock reads from it instead of running it
    // again.
    m_block = std::move(first);
    m_atEnd = false;
    if (!m_declared) {
        // A grid without declared columns shows every column of the list by its name.
        QList<GridColumn> all;
        for (int i = 0; i < m_record.count(); ++i)
            all.append({m_record.fieldName(i), m_record.fieldName(i)});
        m_columns = all;
    }
    // If a row of the first block cannot be read, the model is still reset, with no rows and no
    // further fetching, and the error goes to the caller.
    try {
        m_rows = readBlock();
    } catch (const DatabaseError&) {
        // The list ran; a row of its first block could not be read.
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
    emit reloaded();
}

// Reads at most kBlockRows rows from the open query, or first runs a fresh one whose offset is the
// number of rows already held. A short block marks the end. If kBlockRows were 100 and the list
// had 250 rows, reads would give 100, 100 and 50, and the third would set m_atEnd; with exactly
// 200 rows, a third read runs and returns none.
QList<QList<QVariant>> GridModel::readBlock() {
    QList<QList<QVariant>> block;
    if (m_atEnd)
        return block;
    if (!m_block.isActive()) {
        // The next block, in the list's order, after the rows already read.
        m_block =
            runOperatorSql(m_db, m_query.blockSql(m_blockOrder),
                           m_query.params() + QVariantList{kBlockRows, qint64(m_rows.size())});
    }
    const int fields = m_record.count();
    while (block.size() < kBlockRows && m_block.next()) {
        QList<QVariant> row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row.append(m_block.value(i));
        block.append(std::move(row));
    }
    // The query is dropped after every block, so each later block is its own query at a larger
    // offset. The stored order, with its tie-break, keeps those queries consistent.
    m_block = QSqlQuery();
    m_atEnd = block.size() < kBlockRows;
    return block;
}

// Runs the whole list again in the current order, without blocks; with no query it returns an
// inactive QSqlQuery.
QSqlQuery GridModel::listedRowsQuery() const {
    if (!hasQuery())
        return QSqlQuery();
    return runOperatorSql(m_db, m_query.sql(currentOrder()), m_query.params());
}

QList<QVariantMap> GridModel::listedRows() const {
    QSqlQuery q = listedRowsQuery();
    return report::rowsOf(q);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

// A read error stops further fetching and is reported through failed() instead of being thrown,
// because the view calls this.
void GridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd)
        return;
    QList<QList<QVariant>> block;
    try {
        block = readBlock();
    } catch (const DatabaseError& e) {
        m_atEnd = true;
        emit failed(e.message());
        return;
    }
    if (block.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + block.size()) - 1);
    m_rows.append(std::move(block));
    endInsertRows();
}

void GridModel::clear() {
    beginResetModel();
    m_edits.clear();
    m_pendingRow = -1;
    m_pendingNew = false;
    m_rows.clear();
    m_record = QSqlRecord();
    m_block = QSqlQuery();
    m_atEnd = true;
    endResetModel();
}

// Sums only columns whose footer is Sum. A query with its own totals SQL gives the row count in
// its first value and each sum in the field of the same name, leaving out any it lacks. Otherwise
// aggregateSql is read as the count followed by the sums, in the order of fields. With no query or
// no result row, t is returned as constructed.
GridModel::Totals GridModel::totals() const {
    Totals t;
    if (!hasQuery())
        return t;
    QStringList fields;
    for (const GridColumn& c : m_columns)
        if (c.footer == FooterKind::Sum)
            fields << c.field;
    if (!m_query.totals.isEmpty()) {
        QSqlQuery q = runOperatorSql(m_db, m_query.totals, m_query.params());
        if (q.next()) {
            t.rows = q.value(0).toLongLong();
            const QSqlRecord r = q.record();
            for (const QString& field : fields)
                if (const int i = r.indexOf(field); i >= 0)
                    t.sums.insert(field, q.value(i).toDouble());
        }
        return t;
    }
    QSqlQuery q = runOperatorSql(m_db, m_query.aggregateSql(fields), m_query.params());
    if (q.next()) {
        t.rows = q.value(0).toLongLong();
        for (int i = 0; i < fields.size(); ++i)
            t.sums.insert(fields.at(i), q.value(i + 1).toDouble());
    }
    return t;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Maps a grid column to its field's position in the record; gives -1 when the column is out of
// range or the list has no such field.
int GridModel::recordIndex(int column) const {
    if (column < 0 || column >= m_columns.size())
        return -1;
    return m_record.indexOf(m_columns.at(column).field);
}

int GridModel::columnOfField(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An edit of the cell wins over the value read, but only for fields that have a grid column. A
// field the list lacks, or a row out of range, gives an invalid QVariant.
QVariant GridModel::fieldValue(int row, const QString& field) const {
    const int column = columnOfField(field);
    if (column >= 0) {
        const auto edit = m_edits.constFind(editKey(row, column));
        if (edit != m_edits.constEnd())
            return *edit;
    }
    const int r = m_record.indexOf(field);
    if (r < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(r);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole) {
        // Rows with an odd record number (the first, third, ...) are light cyan.
        if (index.row() % 2 == 0)
            return QBrush(QColor(233, 251, 254));
        return {};
    }
    const ColumnLook look =
        index.column() < m_columns.size() ? m_columns.at(index.column()).look : ColumnLook::Plain;
    if (role == Qt::ForegroundRole) {
        if (look == ColumnLook::Red || look == ColumnLook::RedMoney)
            return QBrush(Qt::red);
        if (look == ColumnLook::Blue)
            return QBrush(Qt::blue);
        return {};
    }
    if (role == Qt::FontRole) {
        if (look == ColumnLook::Plain || look == ColumnLook::Money)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole &&
        role != Qt::TextAlignmentRole)
        return {};
    // A column whose field the list did not return shows nothing in any of these roles.
    const int r = recordIndex(index.column());
    if (r < 0)
        return {};
    QVariant value;
    const auto edit = m_edits.constFind(editKey(index.row(), index.column()));
    if (edit != m_edits.constEnd())
        value = *edit;
    else if (index.row() < m_rows.size())
        value = m_rows.at(index.row()).value(r);
    // The "选中" column shows only a check box, with no text or alignment.
    const bool isMark = m_columns.at(index.column()).field == kMarkField;
    if (isMark) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::CheckStateRole)
        return {};
    if (role == Qt::TextAlignmentRole) {
        // Amounts and counts line up on the right.
        if (look == ColumnLook::Money || look == ColumnLook::RedMoney)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Editing starts from the plain cell text, not the money form used for display.
    if (role == Qt::EditRole)
        return cellText(value);
    return lookText(look, value);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns.at(section).title;
        if (role == Qt::InitialSortOrderRole)
            return int(Qt::AscendingOrder);
        return {};
    }
    // The row numbers: the list's "序号" column where a grid shows them.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

// Without isEditable, every cell is only selectable. The mark column is only checkable; other
// cells are editable unless they are the key, are listed as read-only, or hold binary data.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!isEditable())
        return f;
    const QString& field = m_columns.at(index.column()).field;
    if (field == kMarkField)
        return f | Qt::ItemIsUserCheckable;
    if (field.compare(m_keyColumn, Qt::CaseInsensitive) != 0 &&
        !m_readOnly.contains(field, Qt::CaseInsensitive) &&
        record().field(field).metaType().id() != QMetaType::QByteArray)
        return f | Qt::ItemIsEditable;
    return f;
}

// A check on the mark column is stored as a bool, and an edit elsewhere as its value, with an
// empty text becoming null. A row with no key value is refused unless it is the pending new row.
// Money columns are parsed first, and a bad amount is refused with a message.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !isEditable())
        return false;
    const QString field = m_columns.at(index.column()).field;
    QVariant stored;
    if (field == kMarkField && role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (field != kMarkField && role == Qt::EditRole)
        stored = value.toString().isEmpty() ? QVariant() : value;
    else
        return false;
    const QVariant key = fieldValue(index.row(), m_keyColumn);
    const bool newRow = m_pendingNew && index.row() == m_pendingRow;
    if (!newRow && (!key.isValid() || key.isNull()))
        return false;
    if (field != kMarkField && m_readOnly.contains(field, Qt::CaseInsensitive))
        return false;
    const ColumnLook look = m_columns.at(index.column()).look;
    if (!stored.isNull() && (look == ColumnLook::Money || look == ColumnLook::RedMoney)) {
        const auto amount = Money::parseAmount(stored.toString());
        if (!amount) {
            emit failed(QStringLiteral("金额输入错误！"));
            return false;
        }
        stored = amount->toVariant();
    }
    // Buffered grids hold every edit of a new row and every non-mark edit of an existing row for
    // storeRow; a mark on an existing row is still written at once.
    if (m_rowBuffered && (newRow || field != kMarkField))
        return bufferEdit(index, stored);
    try {
        Transaction tx(m_db);
        if (field == kMarkField) {
            m_db.execute(QStringLiteral("update [%1] set [%2]=? where [%3]=?")
                             .arg(m_table, field, m_keyColumn),
                         {stored, key});
        } else if (updateChangedColumns(m_db, m_table, m_keyColumn, key,
                                        {{field, fieldValue(index.row(), field)}},
                                        {{field, stored}}) != RowUpdate::Done) {
            // Another workstation changed the cell since the list was read.
            emit failed(kChangedMeanwhile);
            return false;
        }
        tx.commit();
    } catch (const DatabaseError& e) {
        emit failed(e.message());
        return false;
    }
    // The written value is kept as an edit, so the cell shows it without the list being read
    // again.
    m_edits.insert(editKey(index.row(), index.column()), stored);
    emit dataChanged(index, index);
    return true;
}

// The edit stays only in m_edits until storeRow or discardRow.
bool GridModel::bufferEdit(const QModelIndex& index, const QVariant& stored) {
    // One row at a time: the window stores a row before another one is edited.
    if (m_pendingRow >= 0 && m_pendingRow != index.row())
        return false;
    m_pendingRow = index.row();
    m_edits.insert(editKey(index.row(), index.column()), stored);
    emit dataChanged(index, index);
    return true;
}

// Returns -1 before a list has been shown or while a row has pending edits. All remaining blocks
// are read first, so the new row is last and no later fetch can add rows after it. Values for
// fields without a grid column are dropped, and the row's read values are all invalid.
int GridModel::appendRow(const QVariantMap& values) {
    if (m_record.isEmpty() || m_pendingRow >= 0)
        return -1;
    while (canFetchMore())
        fetchMore();
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(QList<QVariant>(m_record.count()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (const int column = columnOfField(it.key()); column >= 0)
            m_edits.insert(editKey(row, column), it.value());
    m_pendingRow = row;
    m_pendingNew = true;
    endInsertRows();
    return row;
}

// Gathers the pending row's edits by field, along with the values read for those fields, then
// inserts or updates in one transaction. A new row with no edits is inserted with default values,
// and its key comes back from insert. On success the edits are folded into the row's read values
// and dropped; on failure the edits and pending state remain.
bool GridModel::storeRow(QString* error) {
    if (m_pendingRow < 0)
        return true;
    const int row = m_pendingRow;
    QVariantMap read;
    QVariantMap changes;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (int(it.key() >> 32) != row)
            continue;
        const QString field = m_columns.at(int(it.key() & 0xffffffffu)).field;
        changes.insert(field, it.value());
        if (const int r = m_record.indexOf(field); r >= 0)
            read.insert(field, m_rows.at(row).value(r));
    }
    QVariant key;
    try {
        Transaction tx(m_db);
        if (m_pendingNew) {
            QStringList names;
            QStringList marks;
            QVariantList values;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                names << QStringLiteral("[%1]").arg(it.key());
                marks << QStringLiteral("?");
                values << it.value();
            }
            const QString sql = names.isEmpty()
                                    ? QStringLiteral("insert into [%1] default values").arg(m_table)
                                    : QStringLiteral("insert into [%1] (%2) values (%3)")
                                          .arg(m_table, names.join(u','), marks.join(u','));
            key = m_db.insert(sql, values, m_keyColumn);
        } else {
            key = fieldValue(row, m_keyColumn);
            if (!changes.isEmpty() && updateChangedColumns(m_db, m_table, m_keyColumn, key, read,
                                                           changes) != RowUpdate::Done) {
                if (error)
                    *error = kChangedMeanwhile;
                return false;
            }
        }
        tx.commit();
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The row now holds what was stored.
    QList<QVariant>& values = m_rows[row];
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (const int r = m_record.indexOf(it.key()); r >= 0)
            values[r] = it.value();
    // The new key is written back only for a new row, and only when the list has a key field.
    if (const int r = m_record.indexOf(m_keyColumn); r >= 0 && m_pendingNew)
        values[r] = key;
    discardEdits(row);
    m_pendingRow = -1;
    m_pendingNew = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void GridModel::discardEdits(int row) {
    for (auto it = m_edits.begin(); it != m_edits.end();) {
        if (int(it.key() >> 32) == row)
            it = m_edits.erase(it);
        else
            ++it;
    }
}

// A pending new row is removed from the model; an existing row only loses its edits and is
// repainted with its read values.
void GridModel::discardRow() {
    const int row = m_pendingRow;
    if (row < 0)
        return;
    discardEdits(row);
    m_pendingRow = -1;
    if (m_pendingNew) {
        m_pendingNew = false;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Sorting runs the list again through show, with the column's field as the only order; a
// DatabaseError is reported through failed().
void GridModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size() || !hasQuery())
        return;
    // Sorting lists afresh, which would lose a row's unstored edits.
    if (m_pendingRow >= 0)
        return;
    const QString field = m_columns.at(column).field;
    // Only a column the list really has may name the order.
    if (record().indexOf(field) < 0)
        return;
    try {
        show(m_query, field, order);
    } catch (const DatabaseError& e) {
        emit failed(e.message());
    }
}

} // namespace cangshu
