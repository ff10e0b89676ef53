#include "HeldLoansWindow.h"

#include "core/ItemKind.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

HeldLoansWindow::HeldLoansWindow(Database& db, const ItemKind& kind, const QString& readerNumber,
                                 QWidget* parent)
    : QDialog(parent), m_grid(new DataGrid(db, this)) {
    setWindowTitle(QStringLiteral("已借信息"));
    const ItemKind& k = kind;
    m_grid->setColumns({ListColumn::of(k.numberColumn, 100), ListColumn::of(k.titleColumn, 200),
                        ListColumn::of(QStringLiteral("读者编号"), 90, FooterKind::Label),
                        ListColumn::of(QStringLiteral("读者姓名"), 80, FooterKind::Count),
                        ListColumn::of(QStringLiteral("读者类型"), 80),
                        ListColumn::of(k.priceColumn, 70, FooterKind::Sum),
                        ListColumn::of(k.classColumn, 80), ListColumn::of(k.categoryColumn, 90),
                        ListColumn::of(k.publisherColumn, 140),
                        ListColumn::of(QStringLiteral("借阅日期"), 90),
                        ListColumn::of(QStringLiteral("应还日期"), 90)});
    const bool loaded = m_grid->load(
        {QStringLiteral("select b.[%1], b.[%2], r.[读者编号], r.[读者姓名], r.[读者类型], "
                        "b.[%3], b.[%4], b.[%5], b.[%6], l.[借阅日期], l.[应还日期] "
                        "from [%7] b, [读者资料] r, [%8] l where b.[ID]=l.[%9] and "
                        "r.[读者编号]=l.[读者索引] and l.[读者索引]=?")
             .arg(k.numberColumn, k.titleColumn, k.priceColumn, k.classColumn, k.categoryColumn,
                  k.publisherColumn, k.itemTable, k.loanTable, k.indexColumn),
         {readerNumber},
         QStringLiteral("[借阅日期]")});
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
