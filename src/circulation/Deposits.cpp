/*
 * Validates and records deposit pay-ins and deductions for readers. checkDeposit checks the typed
 * text and signs the amount by direction. recordDeposit runs those checks again, then, inside one
 * transaction, locks the reader's row, reads the balance, writes balance plus the signed amount,
 * and appends a journal row that copies the reader's stored name and type.
 */
#include "Deposits.h"

#include "core/RowWrite.h"

namespace cangshu {

namespace {
// Shared by the lookup and by recordDeposit when the locked row is missing.
const QString notFound = QStringLiteral("没有找到该读者，请重新输入读者编号！");
}

ReaderCheck lookupReaderForDeposit(const Database& db, const QString& numberText) {
    std::optional<Reader> reader = findReader(db, numberText.trimmed());
    if (!reader)
        return {Outcome::refused(notFound, focus::reader), {}};
    return {Outcome::done(), std::move(reader)};
}

Outcome checkDeposit(const DepositRequest& r, Money* amount) {
    if (r.readerNumber.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
    const QString text = r.amountText.trimmed();
    // Only the literal text "0" is refused here, just as empty text is.
    if (text.isEmpty() || text == QStringLiteral("0"))
        return Outcome::refused(QStringLiteral("请输入充扣金额！"), focus::amount);
    const std::optional<Money> value = Money::parseAmount(text);
    if (!value || value->isNegative())
        return Outcome::refused(QStringLiteral("金额输入错误！"), focus::amount);
    if (amount)
        *amount = r.direction == DepositDirection::Deduct ? -*value : *value;
    return Outcome::done();
}

Outcome recordDeposit(Database& db, const DepositRequest& r) {
    Money amount;
    const Outcome checked = checkDeposit(r, &amount);
    if (!checked.ok)
        return checked;
    const QString number = r.readerNumber.trimmed();
    Transaction tx(db);
    // The balance is summed exactly here, not in SQL, where SQLite would add binary
    // fractions (0.1 + 0.2); the lock keeps another desk's deposit out until the commit.
    if (!lockRow(db, QStringLiteral("读者资料"), QStringLiteral("读者编号"), number))
        return Outcome::refused(notFound, focus::reader);
    // The balance is read only after the lock is taken, so it includes any deposit another desk
    // committed before this transaction.
    const Money balance = Money::fromVariant(db.scalar(
        QStringLiteral("select [押金金额] from [读者资料] where [读者编号]=?"), {number}));
    db.execute(QStringLiteral("update [读者资料] set [押金金额]=? where [读者编号]=?"),
               {(balance + amount).toVariant(), number});
    // The reader is read again inside the transaction, so the journal gets the name and type as
    // they are stored now; the lock above has already found the row.
    const std::optional<Reader> reader = findReader(db, number);
    db.execute(
        QStringLiteral("insert into [读者充押金] ([读者编号], [读者姓名], [读者类型], "
                       "[充押金额], [充值日期], [操作员], [备注]) values (?, ?, ?, ?, ?, ?, ?)"),
        {reader->number, reader->name, reader->type, amount.toVariant(),
         r.date.isValid() ? r.date : db.today(), r.operatorName, r.note});
    // The balance and the journal row become visible together, or not at all.
    tx.commit();
    return Outcome::done(QStringLiteral("操作成功！"));
}

} // namespace cangshu
