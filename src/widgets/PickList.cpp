/*
 * Provides modal pickers that let the operator find a row and return one of its values. PickList
 * lists a table, or its first rows, with a field/operator/text search and returns the chosen row's
 * resultField as a string. ItemChooser shows only the rows with given IDs and returns the chosen
 * ID. readerPickList, itemPickList and itemChooserColumns build their declarations. Both static
 * pick() functions parent the dialog to the field's window, place it below the field, and return
 * nullopt unless it was accepted.
 */
#include "PickList.h"

#include "DataGrid.h"
#include "Messages.h"
#include "PickerKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// The operator caption that search() compares against to choose the dialect's like operator
// instead of = or <>.
const QString fuzzyMatch = QStringLiteral("模糊匹配");

} // namespace

// The reader picker counts rows under the number column and sums the deposit and borrow-count
// columns. A pick returns the reader number.
PickListSpec readerPickList() {
    PickListSpec s;
    s.title = QStringLiteral("选择读者");
    s.table = QStringLiteral("读者资料");
    s.columns = {ListColumn::of(QStringLiteral("读者状态"), 70, FooterKind::Label),
                 ListColumn::of(QStringLiteral("读者编号"), 100, FooterKind::Count),
                 ListColumn::of(QStringLiteral("读者姓名")),
                 ListColumn::of(QStringLiteral("读者性别"), 60),
                 ListColumn::of(QStringLiteral("读者类型")),
                 ListColumn::of(QStringLiteral("单位部门"), 120),
                 ListColumn::of(QStringLiteral("押金金额"), 80, FooterKind::Sum),
                 ListColumn::of(QStringLiteral("出生日期")),
                 ListColumn::of(QStringLiteral("办证日期")),
                 ListColumn::of(QStringLiteral("截止日期")),
                 ListColumn::of(QStringLiteral("联系电话"), 110),
                 ListColumn::of(QStringLiteral("电子邮件"), 140),
                 ListColumn::of(QStringLiteral("联系地址"), 180),
                 ListColumn::of(QStringLiteral("借阅次数"), 70, FooterKind::Sum),
                 ListColumn::of(QStringLiteral("无限制"), 60)};
    s.searchFields = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("拼音"),
        QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
        QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址")};
    s.orderBy = QStringLiteral("[读者编号]");
    s.resultField = QStringLiteral("读者编号");
    return s;
}

// A kind without a pick title has no picker. Ordering and the returned value both use the kind's
// number column.
std::optional<PickListSpec> itemPickList(const ItemKind& kind) {
    if (kind.pick.title.isEmpty())
        return std::nullopt;
    PickListSpec s;
    s.title = kind.pick.title;
    s.table = kind.itemTable;
    s.columns = kind.pick.columns;
    s.searchFields = kind.pick.searchFields;
    s.orderBy = QStringLiteral("[%1]").arg(kind.numberColumn);
    s.firstRows = kind.pick.firstRows;
    s.resultField = kind.numberColumn;
    return s;
}

// The status column is dropped, and the first remaining column's footer is overwritten with a row
// count. An empty result stays empty.
QList<GridColumn> itemChooserColumns(const ItemKind& kind) {
    QList<GridColumn> c;
    for (const GridColumn& g : kind.pick.columns)
        if (g.field != kind.statusColumn)
            c << g;
    if (!c.isEmpty())
        c.first().footer = FooterKind::Count;
    return c;
}

// Puts the window's top-left at the field's bottom-left in global coordinates. It is clamped so
// the right and bottom edges stay on the available screen area, and then left and top win if the
// window is larger than the area. Example: area right edge 1919, window 900 wide, field at x 1500
// gives x = min(1500, 1019) = 1019.
void placeBelow(QWidget* window, const QWidget* field) {
    if (!field)
        return;
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    // Kept on the screen when the field sits low.
    if (const QScreen* screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qMin(at.x(), area.right() - window->width()));
        at.setY(qMin(at.y(), area.bottom() - window->height()));
        at = QPoint(qMax(at.x(), area.left()), qMax(at.y(), area.top()));
    }
    window->move(at);
}

// The operator starts on fuzzy matching. Buttons have autoDefault off so Enter in the text box
// runs the search instead of pressing "选择". The grid is listed before the dialog is shown, and
// placeBelow() relies on the size set here.
PickList::PickList(Database& db, PickListSpec definition, QWidget* parent)
    : QDialog(parent), m_db(db), m_spec(std::move(definition)), m_field(new QComboBox(this)),
      m_operator(new QComboBox(this)), m_text(new QLineEdit(this)), m_grid(new DataGrid(db, this)) {
    setWindowTitle(m_spec.title);
    m_field->addItems(m_spec.searchFields);
    m_operator->addItems({QStringLiteral("="), QStringLiteral("<>"), fuzzyMatch});
    m_operator->setCurrentText(fuzzyMatch);
    m_grid->setColumns(m_spec.columns);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询字段"), this));
    bar->addWidget(m_field);
    bar->addWidget(m_operator);
    bar->addWidget(m_text, 1);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setAutoDefault(false);
    bar->addWidget(find);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("选择"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("选择"));
    cancel->setObjectName(QStringLiteral("取消"));
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_text, &QLineEdit::returnPressed, this, &PickList::search);
    connect(find, &QPushButton::clicked, this, &PickList::search);
    connect(ok, &QPushButton::clicked, this, &PickList::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &PickList::choose);
    installPickerKeys(this, m_grid->view(), {m_text}, [this] { choose(); });
    resize(900, 480);
    showAll();
}

// With firstRows above zero, a raw select with order by and a limit is used, splicing in the table
// and orderBy. Otherwise the whole table is listed in the declared order.
bool PickList::showAll() {
    const QStringList order = orderTerms(m_spec.orderBy);
    const ListQuery all =
        m_spec.firstRows > 0
            ? ListQuery::over(QStringLiteral("select * from [%1] order by %2 limit %3")
                                  .arg(m_spec.table, m_spec.orderBy)
                                  .arg(m_spec.firstRows),
                              {}, order)
            : ListQuery::table(m_spec.table, QStringLiteral("*"), order);
    if (m_grid->load(all))
        return true;
    showError(this, m_grid->lastError());
    return false;
}

// Nothing happens when the field, operator or trimmed text is empty. The column is cast to text,
// so numbers and dates are compared as text. Example: 读者编号, 模糊匹配, "12" gives the dialect's like
// operator with "%12%". Searches run over the whole table, not limited to firstRows.
bool PickList::search() {
    const QString field = m_field->currentText();
    const QString op = m_operator->currentText();
    const QString text = m_text->text().trimmed();
    if (field.isEmpty() || op.isEmpty() || text.isEmpty())
        return false;
    if (!m_db.hasColumn(m_spec.table, field)) {
        showError(this, QStringLiteral("no column %1 in %2").arg(field, m_spec.table));
        return false;
    }
    const bool fuzzy = op == fuzzyMatch;
    const QString comparison = fuzzy                       ? m_db.dialect().likeOperator()
                               : op == QStringLiteral("=") ? QStringLiteral("=")
                                                           : QStringLiteral("<>");
    const ListCondition found{QStringLiteral("CAST([%1] AS TEXT) %2 ?").arg(field, comparison),
                              {fuzzy ? QStringLiteral("%") + text + QStringLiteral("%") : text}};
    const ListQuery all =
        ListQuery::table(m_spec.table, QStringLiteral("*"), orderTerms(m_spec.orderBy));
    if (m_grid->load(all.narrowedTo(found)))
        return true;
    showError(this, m_grid->lastError());
    return false;
}

bool PickList::choose() {
    const QModelIndex current = m_grid->view()->currentIndex();
    // Without a current cell, the first row is taken, so Enter or "选择" right after listing picks
    // the top row.
    const int row = current.isValid() ? current.row() : 0;
    if (m_grid->model()->rowCount() == 0)
        return false;
    m_chosen = m_grid->model()->fieldValue(row, m_spec.resultField).toString();
    accept();
    return true;
}

std::optional<QString> PickList::pick(Database& db, const PickListSpec& definition,
                                      QWidget* field) {
    PickList list(db, definition, field ? field->window() : nullptr);
    placeBelow(&list, field);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    return list.chosen();
}

// Builds "[ID] in (?,?,…)" with one placeholder and one parameter per id, ordered by ID. With no
// ids, nothing is loaded and the grid stays empty. A load failure is not reported here.
ItemChooser::ItemChooser(Database& db, const QString& table, const QList<GridColumn>& columns,
                         const QList<qint64>& ids, QWidget* parent)
    : QDialog(parent), m_grid(new DataGrid(db, this)) {
    setWindowTitle(QStringLiteral("选择书籍"));
    m_grid->setColumns(columns);
    QStringList marks;
    QVariantList params;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    if (!ids.isEmpty()) {
        ListQuery chosen = ListQuery::table(table, QStringLiteral("*"), {QStringLiteral("[ID]")});
        chosen.where = {QStringLiteral("[ID] in (%1)").arg(marks.join(u',')), params};
        m_grid->load(chosen);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("选择"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("选择"));
    cancel->setObjectName(QStringLiteral("取消"));
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ItemChooser::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &ItemChooser::choose);
    installPickerKeys(this, m_grid->view(), {}, [this] { choose(); });
    resize(900, 360);
}

// Returns false on an empty list. Otherwise it takes the current row (or the first) and returns
// its ID column as a 64-bit integer.
bool ItemChooser::choose() {
    if (m_grid->model()->rowCount() == 0)
        return false;
    const QModelIndex current = m_grid->view()->currentIndex();
    m_chosen = m_grid->model()
                   ->fieldValue(current.isValid() ? current.row() : 0, QStringLiteral("ID"))
                   .toLongLong();
    accept();
    return true;
}

std::optional<qint64> ItemChooser::pick(Database& db, const QString& table,
                                        const QList<GridColumn>& columns, const QList<qint64>& ids,
                                        QWidget* field) {
    // Parented to the field's window so the dialog stays over it. With a null field, it has no
    // parent and keeps its default position.
    ItemChooser chooser(db, table, columns, ids, field ? field->window() : nullptr);
    placeBelow(&chooser, field);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosenId();
}

} // namespace cangshu
