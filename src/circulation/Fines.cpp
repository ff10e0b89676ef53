/*
 * Validates and saves loss fines in 丢失罚款 and deletes them by key. lookupReaderForFine checks the
 * typed number, and checkFine checks the amount. recordFine runs those checks again, looks the
 * reader up once more, and copies the stored name, gender and type into the new row.
 */
#include "Fines.h"

namespace cangshu {

ReaderCheck lookupReaderForFine(const Database& db, const QString& numberText) {
    const QString number = numberText.trimmed();
    if (number.isEmpty())
        return {Outcome::refused(QStringLiteral("请输入读者编号！"), focus::reader), {}};
    std::optional<Reader> reader = findReader(db, number);
    if (!reader)
        return {Outcome::refused(QStringLiteral("没有找到该读者编号！"), focus::reader), {}};
    return {Outcome::done(), std::move(reader)};
}

Outcome checkFine(const FineRequest& r, Money* amount) {
    if (r.readerNumber.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
    const QString text = r.amountText.trimmed();
    // Only the literal text "0" is refused here, just as empty text is.
    if (text.isEmpty() || text == QStringLiteral("0"))
        return Outcome::refused(QStringLiteral("请输入罚款金额！"), focus::amount);
    const std::optional<Money> value = Money::parseAmount(text);
    if (!value || value->isNegative())
        return Outcome::refused(QStringLiteral("罚款金额输入错误！"), focus::amount);
    if (amount)
        *amount = *value;
    return Outcome::done();
}

Outcome recordFine(Database& db, const FineRequest& r) {
    Money amount;
    const Outcome checked = checkFine(r, &amount);
    if (!checked.ok)
        return checked;
    // The reader is looked up again rather than taken from the window; if the reader has been
    // deleted since the lookup, the save is refused with the focus on the number.
    const std::optional<Reader> reader = findReader(db, r.readerNumber.trimmed());
    if (!reader)
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
    db.execute(QStringLiteral("insert into [丢失罚款] ([读者编号], [读者姓名], [读者性别], "
                              "[读者类型], [罚款金额], [书籍名称], [罚款日期], [备注]) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {reader->number, reader->name, reader->gender, reader->type, amount.toVariant(),
                r.itemTitle, r.date.isValid() ? r.date : db.today(), r.note});
    return Outcome::done(QStringLiteral("操作成功！"));
}

void deleteFine(Database& db, const QVariant& id) {
    // The count of affected rows is not checked, so an ID that is already gone deletes nothing
    // without notice.
    db.execute(QStringLiteral("delete from [丢失罚款] where [ID]=?"), {id});
}

} // namespace cangshu
