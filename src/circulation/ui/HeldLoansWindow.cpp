#include "HeldLoansWindow.h"

#include "circulation/DeskLookups.h"
#include "core/ItemKind.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// A column of the held-loans grid and the table it comes from: b the item, r the reader, l
// the loan.
struct HeldColumn {
    char from;
    ListColumn column;
};

// Books and periodicals each have their own grid; a kind without one shows the book grid's
// columns under its own names.
QList<HeldColumn> heldColumns(const ItemKind& k) {
    using F = FooterKind;
    if (k.id == ItemKindId::Periodicals)
        return {{'b', ListColumn::of(k.numberColumn, 100, F::Count)},
                {'b', ListColumn::of(k.titleColumn, 200)},
                {'r', ListColumn::of(QStringLiteral("读者编号"), 90, F::Label)},
                {'r', ListColumn::of(QStringLiteral("读者姓名"), 80)},
                {'r', ListColumn::of(QStringLiteral("读者类型"), 80)},
                {'b', ListColumn::of(k.classColumn, 80)},
                {'l', ListColumn::of(QStringLiteral("借阅日期"), 90)},
                {'l', ListColumn::of(QStringLiteral("应还日期"), 90)},
                {'b', ListColumn::of(k.priceColumn, 70, F::Sum)},
                {'b', ListColumn::of(k.authorColumn, 100)},
                {'b', ListColumn::of(k.categoryColumn, 90)},
                {'b', ListColumn::of(k.publisherColumn, 140)},
                {'b', ListColumn::of(QStringLiteral("期刊刊次"), 80)},
                {'b', ListColumn::of(QStringLiteral("期刊页数"), 70)},
                {'r', ListColumn::of(QStringLiteral("借阅次数"), 70, F::Sum)},
                {'l', ListColumn::of(QStringLiteral("操作员"), 70)}};
    return {{'b', ListColumn::of(k.numberColumn, 100)},
            {'b', ListColumn::of(k.titleColumn, 200)},
            {'r', ListColumn::of(QStringLiteral("读者编号"), 90, F::Label)},
            {'r', ListColumn::of(QStringLiteral("读者姓名"), 80, F::Count)},
            {'r', ListColumn::of(QStringLiteral("读者类型"), 80)},
            {'b', ListColumn::of(k.priceColumn, 70, F::Sum)},
            {'b', ListColumn::of(k.classColumn, 80)},
            {'b', ListColumn::of(k.categoryColumn, 90)},
            {'b', ListColumn::of(k.publisherColumn, 140)},
            {'l', ListColumn::of(QStringLiteral("借阅日期"), 90)},
            {'l', ListColumn::of(QStringLiteral("应还日期"), 90)}};
}

} // namespace

HeldLoansWindow::HeldLoansWindow(Database& db, const ItemKind& kind, const QString& readerNumber,
                                 QWidget* parent)
    : QDialog(parent), m_grid(new DataGrid(db, this)) {
    setWindowTitle(QStringLiteral("已借信息"));
    const ItemKind& k = kind;
    QList<GridColumn> columns;
    QStringList selected;
    for (const HeldColumn& c : heldColumns(k)) {
        columns << c.column;
        selected << QStringLiteral("%1.[%2]").arg(QChar::fromLatin1(c.from), c.column.field);
    }
    m_grid->setColumns(columns);
    const bool loaded =
        m_grid->load(heldLoans(k, selected.join(QStringLiteral(", ")), readerNumber));
    if (!loaded)
        showError(this, m_grid->lastError());

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1000, 400);
}

} // namespace cangshu
