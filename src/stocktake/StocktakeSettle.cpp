/*
 * Settles a stocktake's missing items by withdrawing them, and manages which rows are marked for
 * that. settleMissing() locks and checks every given row, groups the items by kind, withdraws each
 * group through withdrawItems(), marks the rows settled and finally checks that the stocktake is
 * still open, all in one transaction. markedRows(), markAllMissing() and rowsOfNumbers() produce
 * the row lists it takes, from the 选中 marks or from item numbers.
 */
#include "StocktakeSettle.h"

#include "StocktakeResults.h"
#include "catalogue/Withdrawal.h"

#include <QMap>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// A row to settle, read after it was locked.
struct SettleRow {
    qint64 row = 0;
    const ItemKind* kind = nullptr;
    qint64 item = 0;
    QString number;
    int counted = 0;
    bool settled = false;
};

} // namespace

SettleResult settleMissing(Database& db, const StocktakeInfo& s, const QList<qint64>& rows,
                           const QString& reason, const QString& operatorName,
                           ProgressSink* progress) {
    SettleResult out;
    if (s.isClosed()) {
        out.refuse(stocktake::kClosed, Reason::Gone);
        return out;
    }
    if (rows.isEmpty()) {
        out.refuse(stocktake::kNothingMarked, Reason::NothingToDo);
        return out;
    }
    // Names the row's number in the refusal. Returning from inside the loop happens before
    // tx.commit(), so nothing is committed.
    const auto refuse = [&out](const QString& number, const QString& why) {
        out.refuse(number + u'：' + why, Reason::Unavailable);
        return out;
    };
    Transaction tx(db);
    // Each kind's items in the order of the rows, with the copies each stands for.
    QMap<const ItemKind*, QList<qint64>> items;
    QList<std::pair<qint64, int>> copies;
    for (qint64 id : rows) {
        // Locked before they are read: a scan of the same item waits, then counts nothing.
        if (db.execute(u"update [清点项目] set [已清点]=[已清点] where [ID]=? and [清点ID]=?"_s,
                       {id, s.id}) == 0)
            continue;
        const auto r = db.row(u"select [类别],[项目索引],[编号],[已清点],[处理] from [清点项目] "
                              "where [ID]=?"_s,
                              {id});
        const ItemKind* kind = ItemKind::named(r->value(0).toString());
        const QString number = r->value(2).toString();
        if (!r->value(4).isNull())
            return refuse(number, u"已经注销！"_s);
        if (!kind || !kind->withdrawable())
            return refuse(number, u"此类馆藏不能注销！"_s);
        // Any count refuses: in 一对一 the copy was found; otherwise some of a title's copies were,
        // and a row is settled only whole.
        if (r->value(3).toInt() > 0)
            return refuse(number, s.oneToOne ? u"已经清点到，不能注销！"_s
                                             : u"已经清点到部分复本，不能整条注销！"_s);
        const qint64 item = r->value(1).toLongLong();
        // Reads the total copies where the kind keeps stock counts, otherwise just the key, to
        // prove the item exists. An invalid result means the item is no longer there.
        const QVariant stock =
            db.scalar(u"select [%1] from [%2] where [%3]=?"_s.arg(
                          kind->hasStockCounts() ? kind->totalColumn : kind->keyColumn,
                          kind->itemTable, kind->keyColumn),
                      {item});
        if (!stock.isValid())
            return refuse(number, kind->messages.notFoundByNumber);
        items[kind] << item;
        // The 注销数量 for this row: 1 in 一对一, otherwise the value read above.
        copies.append({id, s.oneToOne ? 1 : stock.toInt()});
    }
    const WithdrawalNote note{db.today(), reason.isEmpty() ? stocktake::kSettleReason : reason,
                              u"馆藏清点：%1"_s.arg(s.name).left(255), operatorName};
    // QMap orders its keys by pointer value, so the kinds are withdrawn in that order, each kind's
    // items in row order. The first failed withdrawal refuses the whole settling.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const WithdrawalResult w = withdrawItems(db, *it.key(), it.value(), note, progress);
        if (!w.outcome.ok) {
            out.refuse(w.outcome.message, Reason::Unavailable);
            return out;
        }
        out.withdrawn += w.withdrawn;
    }
    // Rows are marked settled and unmarked only after every withdrawal has succeeded.
    for (const auto& [row, n] : std::as_const(copies))
        db.execute(u"update [清点项目] set [处理]=?,[注销数量]=?,[选中]=FALSE where [ID]=?"_s,
                   {stocktake::kSettled, n, row});
    // Last, and only while the stocktake is open: a close in the meantime refuses it all.
    if (db.execute(u"update [馆藏清点] set [扫描次数]=[扫描次数] where [ID]=? and [结束日期] is "
                   "null"_s,
                   {s.id}) == 0) {
        out.refuse(stocktake::kClosed, Reason::Gone);
        return out;
    }
    tx.commit();
    out.message = u"清点未见馆藏注销成功！共注销%1条。"_s.arg(out.withdrawn);
    return out;
}

QList<qint64> markedRows(const Database& db, const StocktakeInfo& s) {
    QList<qint64> out;
    for (const QSqlRecord& r :
         db.rows(u"select [ID] from [清点项目] where [清点ID]=? and [选中]=TRUE order by [ID]"_s,
                 {s.id}))
        out << r.value(0).toLongLong();
    return out;
}

// Clears every mark of the stocktake first, so marking leaves exactly the unsettled rows of the
// missing list marked, and unmarking leaves none.
void markAllMissing(Database& db, const StocktakeInfo& s, bool marked) {
    const StocktakeList missing = stocktakeList(s, StocktakeListKind::Missing);
    Transaction tx(db);
    db.execute(u"update [清点项目] set [选中]=FALSE where [清点ID]=? and [选中]=TRUE"_s, {s.id});
    if (marked)
        db.execute(u"update [清点项目] set [选中]=TRUE where [ID] in (select [ID] from (%1) m "
                   "where [处理] is null)"_s.arg(missing.query.selectSql()),
                   missing.query.params());
    tx.commit();
}

// Numbers are trimmed. One unknown or settled number empties the rows and refuses the whole list.
// A number whose copies have counts 1 and 0 contributes only the 0 row; one whose copies are all
// counted contributes every row, which settleMissing then refuses.
RowsOfNumbers rowsOfNumbers(const Database& db, const StocktakeInfo& s,
                            const QStringList& numbers) {
    RowsOfNumbers out;
    for (const QString& n : numbers) {
        const QList<QSqlRecord> found =
            db.rows(u"select [ID],[已清点] from [清点项目] where [清点ID]=? and [编号]=? and "
                    "[处理] is null order by [ID]"_s,
                    {s.id, n.trimmed()});
        if (found.isEmpty()) {
            out.rows.clear();
            out.refuse(n.trimmed() + u"：不是本次清点未注销的馆藏！"_s, Reason::NotFound);
            return out;
        }
        // Of copies sharing a number, those never counted; when all were, all (and the
        // settling says why it refuses).
        QList<qint64> uncounted, all;
        for (const QSqlRecord& r : found) {
            all << r.value(0).toLongLong();
            if (r.value(1).toInt() == 0)
                uncounted << r.value(0).toLongLong();
        }
        out.rows << (uncounted.isEmpty() ? all : uncounted);
    }
    return out;
}

} // namespace cangshu
