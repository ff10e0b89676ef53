/*
 * Opens a dialog that lists one reader's held loans of an item kind in a DataGrid. The kind's
 * heldLoans entries give both the grid columns and the selected fields, each field prefixed by its
 * table's alias. heldLoans() combines that selection with the reader number into the query the
 * grid loads.
 */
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

// The joined tables' aliases: b the item, r the reader, l the loan.
QChar alias(JoinedColumn::From from) {
    switch (from) {
    case JoinedColumn::From::Reader:
        return u'r';
    case JoinedColumn::From::Loan:
        return u'l';
    case JoinedColumn::From::Item:
        break;
    }
    // Item, and any value not named above, maps to b.
    return u'b';
}

} // namespace

HeldLoansWindow::HeldLoansWindow(Database& db, const ItemKind& kind, const QString& readerNumber,
                                 QWidget* parent)
    : QDialog(parent), m_grid(new DataGrid(db, this)) {
    setWindowTitle(QStringLiteral("已借信息"));
    const ItemKind& k = kind;
    QList<GridColumn> columns;
    QStringList selected;
    for (const JoinedColumn& c : k.heldLoans) {
        columns << c.column;
        // For example, a loan column whose field is due becomes l.[due].
        selected << QStringLiteral("%1.[%2]").arg(alias(c.from), c.column.field);
    }
    m_grid->setColumns(columns);
    const bool loaded =
        m_grid->load(heldLoans(k, selected.join(QStringLiteral(", ")), readerNumber));
    // A failed load shows the error, but construction goes on.
    if (!loaded)
        showError(this, m_grid->lastError());

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Not auto-default, so Enter does not press it and close the dialog.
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
