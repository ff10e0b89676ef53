#pragma once
#include "Stocktake.h"
#include "listtools/ProgressSink.h"

namespace cangshu {

namespace stocktake {
inline const QString kSettleReason = QStringLiteral("清点未见");
inline const QString kSettled = QStringLiteral("已注销");
inline const QString kNothingMarked = QStringLiteral("请先选中要注销的未见馆藏！");
} // namespace stocktake

// Items withdrawn by settling.
struct SettleResult : Outcome {
    int withdrawn = 0;
};

// Withdraws the items of these rows of the stocktake's expected items through each kind's
// withdrawal (reason, today, this operator), in one transaction with the rows marked settled.
// Every row must still be missing: never counted, the whole row where a row stands for several
// copies, and of a kind that is withdrawn at all; a lent item refuses the whole of it, as the
// withdrawal does. Nothing is written when any row is refused.
SettleResult settleMissing(Database& db, const StocktakeInfo& stocktake, const QList<qint64>& rows,
                           const QString& reason, const QString& operatorName,
                           ProgressSink* progress = nullptr);

// The rows the operator marked in the list of missing items.
QList<qint64> markedRows(const Database& db, const StocktakeInfo& stocktake);
// Marks or unmarks every row listed as missing.
void markAllMissing(Database& db, const StocktakeInfo& stocktake, bool marked);

// The rows of these item numbers among the stocktake's expected items not yet settled; a
// number that is not among them refuses, naming it.
struct RowsOfNumbers : Outcome {
    QList<qint64> rows;
};
RowsOfNumbers rowsOfNumbers(const Database& db, const StocktakeInfo& stocktake,
                            const QStringList& numbers);

} // namespace cangshu
