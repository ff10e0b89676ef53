/*
 * Looks up a reader for the status screen and changes that reader's state: loss report, found,
 * cancellation, card refund and deletion, either one reader at a time or for every marked row.
 * Each change runs in its own transaction, which commits only on success; every refusal returns
 * before the commit. Refund and both deletions first ask openLoansRefusal, which blocks them while
 * any kind's loan table holds a row for the reader's number.
 */
#include "ReaderStatus.h"

#include "core/ItemKind.h"
#include "core/RowWrite.h"

namespace cangshu {

namespace {

const QString notFound = QStringLiteral("没有找到该读者，请重新输入读者编号！");

} // namespace

// The number is trimmed before the lookup; a miss points the focus at the reader field.
ReaderCheck lookupReaderForStatus(const Database& db, const QString& numberText) {
    std::optional<Reader> reader = findReader(db, numberText.trimmed());
    if (!reader)
        return {Outcome::refused(notFound, focus::reader), {}};
    return {Outcome::done(), std::move(reader)};
}

// Kinds without a loan table, or whose table is absent, are skipped. The first kind with an open
// loan decides the message, and an empty result means the reader has no loans.
QString openLoansRefusal(const Database& db, const QString& number) {
    for (const ItemKind* kind : ItemKind::all()) {
        const QString& table = kind->loanTable;
        if (table.isEmpty() || !db.hasTable(table))
            continue;
        const int open =
            db.scalar(QStringLiteral("select count(*) from [%1] where [读者索引]=?").arg(table),
                      {number}, 0)
                .toInt();
        if (open > 0)
            return kind->messages.readerHasLoans;
    }
    return {};
}

Outcome applyStatusOperation(Database& db, StatusOperation operation, const QString& numberText,
                             const QString& shownName, const QString& shownType) {
    // The shown name and type stand for a reader already looked up; if either is empty, the
    // operation is refused before the database is touched.
    const QString number = numberText.trimmed();
    if (number.isEmpty() || shownName.isEmpty() || shownType.isEmpty())
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);

    Transaction tx(db);
    int changed = 0;
    QString success;
    switch (operation) {
    case StatusOperation::Lose:
    case StatusOperation::Found:
    case StatusOperation::Cancel: {
        // Loss, found and cancel only set 读者状态. A number matching no row leaves changed at 0,
        // which ends in the not-found refusal below.
        const QString status = operation == StatusOperation::Lose    ? QStringLiteral("挂失")
                               : operation == StatusOperation::Found ? QStringLiteral("正常")
                                                                     : QStringLiteral("注销");
        changed =
            db.execute(QStringLiteral("update [读者资料] set [读者状态]=? where [读者编号]=?"),
                       {status, number});
        success = operation == StatusOperation::Lose    ? QStringLiteral("挂失操作成功！")
                  : operation == StatusOperation::Found ? QStringLiteral("解挂操作成功！")
                                                        : QStringLiteral("读者注销成功！");
        break;
    }
    case StatusOperation::Refund: {
        // Locked before counting, so that no desk lends to the reader in between.
        if (!lockRow(db, QStringLiteral("读者资料"), QStringLiteral("读者编号"), number))
            return Outcome::refused(notFound, focus::reader);
        const QString refusal = openLoansRefusal(db, number);
        if (!refusal.isEmpty())
            return Outcome::refused(refusal, focus::reader);
        changed = db.execute(QStringLiteral("delete from [读者资料] where [读者编号]=?"), {number});
        success = QStringLiteral("读者退卡成功！");
        break;
    }
    }
    // Applies to both branches: zero rows updated or deleted means the number matched no reader.
    if (changed == 0)
        return Outcome::refused(notFound, focus::reader);
    tx.commit();
    return Outcome::done(success);
}

// Works like the refund branch but without the input checks or a focus. A missing reader or open
// loans refuse the delete before anything is written.
Outcome deleteReader(Database& db, const QString& number) {
    Transaction tx(db);
    if (!lockRow(db, QStringLiteral("读者资料"), QStringLiteral("读者编号"), number))
        return Outcome::refused(notFound);
    const QString refusal = openLoansRefusal(db, number);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    if (db.execute(QStringLiteral("delete from [读者资料] where [读者编号]=?"), {number}) == 0)
        return Outcome::refused(notFound);
    tx.commit();
    return Outcome::done();
}

Outcome deleteMarkedReaders(Database& db) {
    Transaction tx(db);
    // A write that changes nothing, so that the marked rows are held by this transaction, much as
    // lockRow holds one, before they are checked and deleted.
    db.execute(QStringLiteral("update [读者资料] set [选中]=[选中] where [选中]=TRUE"));
    const auto marked = db.rows(QStringLiteral(
        "select [读者编号], [读者姓名] from [读者资料] where [选中]=TRUE order by [读者编号]"));
    // The first marked reader with open loans refuses the whole batch; the message has the form
    // "number（name）：loan message".
    for (const QSqlRecord& r : marked) {
        const QString number = r.value(0).toString();
        const QString refusal = openLoansRefusal(db, number);
        if (!refusal.isEmpty())
            return Outcome::refused(
                QStringLiteral("%1（%2）：%3").arg(number, r.value(1).toString(), refusal));
    }
    // Either every marked row is deleted or none is; with nothing marked, the call succeeds
    // without deleting anything.
    db.execute(QStringLiteral("delete from [读者资料] where [选中]=TRUE"));
    tx.commit();
    return Outcome::done();
}

} // namespace cangshu
