/*
 * Reads readers from 读者资料 by number or by ID number, and checks them for a circulation desk.
 * readerColumns lists the same names that readerFromRecord reads, so a select and its conversion
 * stay in step. vetReader trims the number and looks the reader up. checkReader then applies the
 * refusals in order, each pointing the focus at the reader field.
 */
#include "ReaderLookup.h"

namespace cangshu {

bool Reader::isExpired(const QDate& today) const {
    // For example, "否" with an end date of yesterday is expired. An invalid date, or any value
    // other than "否", never expires.
    return unlimitedCard == QStringLiteral("否") && expiry.isValid() && expiry < today;
}

namespace {
const QStringList& readerColumnNames() {
    static const QStringList names{
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者性别"),
        QStringLiteral("读者类型"), QStringLiteral("身份证号"), QStringLiteral("读者状态"),
        QStringLiteral("无限制"),   QStringLiteral("截止日期"), QStringLiteral("押金金额"),
        QStringLiteral("Image"),    QStringLiteral("借阅次数")};
    return names;
}
} // namespace

QString readerColumns(const QString& alias) {
    // For example, alias "r" gives r.[读者编号],r.[读者姓名],..., and an empty alias gives the bare
    // bracketed names.
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    QStringList out;
    for (const QString& name : readerColumnNames())
        out << QStringLiteral("%1[%2]").arg(prefix, name);
    return out.join(u',');
}

Reader readerFromRecord(const QSqlRecord& r) {
    Reader x;
    x.number = r.value(QStringLiteral("读者编号")).toString();
    x.name = r.value(QStringLiteral("读者姓名")).toString();
    x.gender = r.value(QStringLiteral("读者性别")).toString();
    x.type = r.value(QStringLiteral("读者类型")).toString();
    x.idNumber = r.value(QStringLiteral("身份证号")).toString();
    x.status = r.value(QStringLiteral("读者状态")).toString();
    x.unlimitedCard = r.value(QStringLiteral("无限制")).toString();
    x.expiry = r.value(QStringLiteral("截止日期")).toDate();
    x.deposit = Money::fromVariant(r.value(QStringLiteral("押金金额")));
    x.photo = r.value(QStringLiteral("Image")).toByteArray();
    x.lendCount = r.value(QStringLiteral("借阅次数")).toInt();
    return x;
}

std::optional<Reader> findReader(const Database& db, const QString& number) {
    const auto row =
        db.row(QStringLiteral("select %1 from [读者资料] where [读者编号]=?").arg(readerColumns()),
               {number});
    if (!row)
        return std::nullopt;
    return readerFromRecord(*row);
}

std::optional<Reader> findReaderByIdNumber(const Database& db, const QString& idNumber) {
    const QString id = idNumber.trimmed();
    // A blank ID number is not searched for, since it would match every reader stored with an
    // empty one.
    if (id.isEmpty())
        return std::nullopt;
    // Several readers may share an ID number; ordering by number with limit 1 always picks the
    // lowest number.
    const auto row = db.row(
        QStringLiteral("select %1 from [读者资料] where [身份证号]=? order by [读者编号] limit 1")
            .arg(readerColumns()),
        {id});
    if (!row)
        return std::nullopt;
    return readerFromRecord(*row);
}

ReaderCheck vetReader(const Database& db, const QString& numberText, ExpiryRule expiry) {
    const QString number = numberText.trimmed();
    // An empty number is refused before any query runs.
    if (number.isEmpty())
        return {Outcome::refused(QStringLiteral("请输入读者编号！"), focus::reader), {}};
    return checkReader(findReader(db, number), expiry, db.today());
}

ReaderCheck checkReader(std::optional<Reader> reader, ExpiryRule expiry, const QDate& today) {
    if (!reader)
        return {Outcome::refused(QStringLiteral("没有找到该读者编号！"), focus::reader), {}};
    // The order of the checks decides the message: a lost card that has also expired reports the
    // loss.
    if (reader->status == QStringLiteral("挂失"))
        return {Outcome::refused(QStringLiteral("该读者已经挂失！"), focus::reader), {}};
    if (reader->status == QStringLiteral("注销"))
        return {Outcome::refused(QStringLiteral("该读者已经注销！"), focus::reader), {}};
    if (expiry == ExpiryRule::Checked && reader->isExpired(today))
        return {Outcome::refused(QStringLiteral("该读者已经过期！"), focus::reader), {}};
    return {Outcome::done(), std::move(reader)};
}

} // namespace cangshu
