/*
 * Shows five totals of the book list in a dialog of read-only boxes: remaining, lent, holdings,
 * total value and title kinds. setCondition stores the list condition, the one-to-one mode and the
 * kind condition. compute then passes them to bookCounters and writes each figure into the box
 * found by its caption. Every showing resets all boxes to 0, so figures from an earlier showing
 * never stay on screen.
 */
#include "BookSummaryWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {
const QString kRemaining = QStringLiteral("剩余数量：");
const QString kLent = QStringLiteral("借出数量：");
const QString kHoldings = QStringLiteral("馆藏总量：");
const QString kValue = QStringLiteral("图书总价：");
const QString kKinds = QStringLiteral("书籍种类:");

// A count the counters left unset is shown as 0.
QString count(const std::optional<qint64>& n) {
    return QString::number(n.value_or(0));
}
} // namespace

BookSummaryWindow::BookSummaryWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setWindowTitle(QStringLiteral("书籍统计"));
    auto* form = new QFormLayout;
    // Each caption is kept with its box in m_results, so resultBox finds a box by the same
    // constant that labels it.
    for (const QString& caption : {kRemaining, kLent, kHoldings, kValue, kKinds}) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(160);
        form->addRow(caption, box);
        m_results.append({caption, box});
    }
    auto* run = new QPushButton(QStringLiteral("开始统计"), this);
    run->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &BookSummaryWindow::compute);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void BookSummaryWindow::setCondition(const ListCondition& condition, bool oneToOne,
                                     const QString& kindCondition) {
    m_condition = condition;
    m_oneToOne = oneToOne;
    m_kindCondition = kindCondition;
}

QLineEdit* BookSummaryWindow::resultBox(const QString& caption) const {
    for (const auto& [c, box] : m_results)
        if (c == caption)
            return box;
    // An unknown caption gives null; compute only asks for the five captions added in the
    // constructor.
    return nullptr;
}

void BookSummaryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    for (const auto& result : m_results)
        result.second->setText(QStringLiteral("0"));
}

bool BookSummaryWindow::compute() {
    BookCounters c;
    // When guarded reports failure, every box keeps its previous text and compute returns false.
    if (!guarded(this, [&] {
            // The condition stays in parentheses before the status test is and-ed to it.
            c = bookCounters(m_db, m_condition, m_oneToOne, m_kindCondition);
        }))
        return false;
    resultBox(kRemaining)->setText(count(c.remaining));
    resultBox(kLent)->setText(count(c.lent));
    resultBox(kHoldings)->setText(count(c.holdings));
    // The total value is money, so it goes through formatTotalValue rather than count.
    resultBox(kValue)->setText(formatTotalValue(c.totalValue));
    resultBox(kKinds)->setText(count(c.kinds));
    return true;
}

} // namespace cangshu
