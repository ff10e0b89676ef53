/*
 * Carries out requests a reader makes from their own account: reserving a copy, cancelling a
 * reservation, asking to return a loan, and renewing one loan. The three writers here open a
 * Transaction, call lockReaderAccount for the trimmed reader number, and return on any refusal
 * without reaching tx.commit(). checkGoodStanding adds a status rule on top of vetReader and
 * guards both reserving and renewing. renewLoan reuses RenewalDesk: it identifies the reader,
 * ticks the single line whose loan key matches and commits the desk.
 */
#include "ReaderRequests.h"

#include "Items.h"
#include "RenewalDesk.h"
#include "core/ReservationRelease.h"
#include "readers/ReaderPasswords.h"

namespace cangshu {

namespace {

// Status values are compared literally. Reserving moves an item from kOnShelf to kReserved, and a
// failed move reads the status back to choose the refusal.
const QString kOnShelf = QStringLiteral("在馆");
const QString kReserved = QStringLiteral("已被预定");
const QString kNoSuchLoan = QStringLiteral("没有找到该借阅记录！");

// "b.[a], b.[b]" of the columns the kind has.
QString columnsOf(const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        if (!c.isEmpty())
            out << QStringLiteral("b.[%1]").arg(c);
    return out.join(QStringLiteral(", "));
}

// Counts the table's rows whose readerColumn equals reader, with 0 passed as the scalar's default.
int countOf(const Database& db, const QString& table, const QString& readerColumn,
            const QString& reader) {
    return db
        .scalar(QStringLiteral("select count(*) from [%1] where [%2]=?").arg(table, readerColumn),
                {reader}, 0)
        .toInt();
}

} // namespace

ReaderCheck checkGoodStanding(const Database& db, const QString& readerNumber) {
    // Expiry is checked. A blank status is treated like 正常, and the refusal carries an empty
    // reader part, so callers use only its outcome.
    ReaderCheck check = vetReader(db, readerNumber, ExpiryRule::Checked);
    // A status of its own (anything but "正常") lets the reader look, not borrow.
    if (check.passed() && check.reader->status.trimmed() != QStringLiteral("正常") &&
        !check.reader->status.trimmed().isEmpty())
        return {Outcome::refused(QStringLiteral("该读者状态为“%1”，不能预定或续借！")
                                     .arg(check.reader->status.trimmed()),
                                 focus::reader),
                {}};
    return check;
}

// Reads 预约天数 from the first 系统信息 row by ID, defaulting to 7. A negative value is clamped to 0, so
// the hold never ends before today.
int reservationDays(const Database& db) {
    return std::max(
        0, db.scalar(QStringLiteral("select [预约天数] from [系统信息] order by [ID]"), {}, 7)
               .toInt());
}

Outcome reserveCopy(Database& db, const ItemKind& k, const DeskSettings& settings,
                    const QString& readerNumber, qint64 itemId) {
    // Refused unless the kind has a reservation table and the desk settings are one-to-one.
    if (k.reservationTable.isEmpty() || !settings.oneToOne)
        return Outcome::refused(QStringLiteral("此%1不接受预定！").arg(k.captions.noun));
    const QString number = readerNumber.trimmed();
    Transaction tx(db);
    lockReaderAccount(db, number);
    // Taken only while still on the shelf: of two readers (or a reader and a desk) after the
    // same copy, one gets it.
    if (db.execute(QStringLiteral("update [%1] set [%2]=? where [%3]=? and [%2]=?")
                       .arg(k.itemTable, k.statusColumn, k.keyColumn),
                   {kReserved, itemId, kOnShelf}) != 1) {
        // No row changed. An invalid scalar means the item is missing (NotFound); kReserved gets
        // its own message; any other status is reported as not in the library.
        const QVariant state = db.scalar(QStringLiteral("select [%1] from [%2] where [%3]=?")
                                             .arg(k.statusColumn, k.itemTable, k.keyColumn),
                                         {itemId});
        if (!state.isValid())
            return Outcome::refused(k.messages.notFound, focus::item, Reason::NotFound);
        if (state.toString() == kReserved)
            return Outcome::refused(QStringLiteral("此%1已经被预定！").arg(k.captions.noun),
                                    focus::item, Reason::Unavailable);
        return Outcome::refused(QStringLiteral("此%1不在馆内，不能预定！").arg(k.captions.noun),
                                focus::item, Reason::Unavailable);
    }
    const ReaderCheck reader = checkGoodStanding(db, number);
    if (!reader.passed())
        return reader.outcome;
    const LoanRules rules = loanRules(db, reader.reader->type, k.rules);
    // Loans and reservations of this kind both count against maxItems: with maxItems 5, three
    // loans plus two reservations are refused.
    const int held = countOf(db, k.loanTable, QStringLiteral("读者索引"), number) +
                     countOf(db, k.reservationTable, QStringLiteral("读者编号"), number);
    if (held >= rules.maxItems)
        return Outcome::refused(QStringLiteral("借阅和预定数量已经到达可借数量！"), focus::item,
                                Reason::LimitReached);
    // Title, volume and class are copied into the reservation row, which keeps its own copy of
    // them.
    const auto item = db.row(QStringLiteral("select %1 from [%2] b where b.[%3]=?")
                                 .arg(columnsOf({k.titleColumn, k.volumeColumn, k.classColumn}),
                                      k.itemTable, k.keyColumn),
                             {itemId});
    const QString phone =
        db.scalar(QStringLiteral("select [联系电话] from [读者资料] where [读者编号]=?"), {number})
            .toString();
    const QDate today = db.today();
    // The hold ends reservationDays after today: with the default 7 and today the 3rd, until is
    // the 10th.
    const QDate until = today.addDays(reservationDays(db));
    db.execute(QStringLiteral("insert into [%1] ([%2], [读者编号], [读者姓名], [联系电话], "
                              "[书籍名称], [当前本数], [中图分类], [预定日期], [终止日期]) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(k.reservationTable, k.indexColumn),
               {itemId, number, reader.reader->name, phone, item->value(k.titleColumn).toString(),
                item->value(k.volumeColumn).toString(), item->value(k.classColumn).toString(),
                today, until});
    tx.commit();
    return Outcome::done(
        QStringLiteral("预定成功！请在%1之前到馆借阅。").arg(until.toString(Qt::ISODate)));
}

Outcome cancelReservation(Database& db, const QString& readerNumber, qint64 reservationId) {
    const QString number = readerNumber.trimmed();
    Transaction tx(db);
    lockReaderAccount(db, number);
    // A false result from releaseReaderReservation becomes a NotFound refusal, with no commit.
    if (!releaseReaderReservation(db, reservationId, number))
        return Outcome::refused(QStringLiteral("没有找到该预定记录！"), {}, Reason::NotFound);
    tx.commit();
    return Outcome::done(QStringLiteral("预定已取消！"));
}

Outcome requestReturn(Database& db, const ItemKind& k, const QString& readerNumber,
                      qint64 loanKey) {
    if (k.returnRequestTable.isEmpty())
        return Outcome::refused(QStringLiteral("此%1不接受归还申请！").arg(k.captions.noun));
    const QString number = readerNumber.trimmed();
    Transaction tx(db);
    lockReaderAccount(db, number);
    // The loan is matched by 序号 and reader number together, so another reader's loan key finds
    // nothing and is refused as no such loan.
    const auto loan = db.row(
        QStringLiteral("select %1 from [%2] l, [%3] b where l.[序号]=? and l.[读者索引]=? and "
                       "b.[%4]=l.[%5]")
            .arg(columnsOf(
                     {k.keyColumn, k.titleColumn, k.volumeColumn, k.classColumn, k.numberColumn}),
                 k.loanTable, k.itemTable, k.keyColumn, k.indexColumn),
        {loanKey, number});
    if (!loan)
        return Outcome::refused(kNoSuchLoan, {}, Reason::NotOnLoan);
    const qint64 itemId = loan->value(k.keyColumn).toLongLong();
    // Only one request per reader and item; a second one is refused as AlreadyListed.
    if (db.scalar(QStringLiteral("select count(*) from [%1] where [读者编号]=? and [%2]=?")
                      .arg(k.returnRequestTable, k.indexColumn),
                  {number, itemId}, 0)
            .toInt() > 0)
        return Outcome::refused(QStringLiteral("已经申请归还，请等待处理！"), {},
                                Reason::AlreadyListed);
    const auto reader = db.row(QStringLiteral("select [读者姓名], [单位部门], [联系电话] from "
                                              "[读者资料] where [读者编号]=?"),
                               {number});
    if (!reader)
        return Outcome::refused(QStringLiteral("没有找到该读者编号！"), focus::reader);
    // 申请日期 takes the clock's full date and time, unlike the date-only fields written elsewhere
    // here.
    db.execute(QStringLiteral("insert into [%1] ([读者编号], [读者姓名], [单位部门], [联系电话], "
                              "[书籍名称], [中图分类], [书籍编号], [%2], [申请日期]) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(k.returnRequestTable, k.indexColumn),
               {number, reader->value(0).toString(), reader->value(1).toString(),
                reader->value(2).toString(), titleWithVolume(k, *loan),
                loan->value(k.classColumn).toString(), loan->value(k.numberColumn).toString(),
                itemId, db.clock().now()});
    tx.commit();
    return Outcome::done(QStringLiteral("归还申请已提交！"));
}

Outcome renewLoan(Database& db, const ItemKind& k, const DeskSettings& settings,
                  const QString& readerNumber, qint64 loanKey) {
    // These are the same conditions under which addLoans marks a loan renewable.
    if (!k.renewable || k.desks.renewTitle.isEmpty())
        return Outcome::refused(QStringLiteral("此%1不能续借！").arg(k.captions.noun));
    // Standing is checked first, so a reader whose status is neither 正常 nor blank is refused
    // before the desk is built.
    const ReaderCheck standing = checkGoodStanding(db, readerNumber);
    if (!standing.passed())
        return standing.outcome;
    RenewalDesk desk(db, k, settings);
    const Outcome found = desk.identifyReader(readerNumber);
    if (!found.ok)
        return found;
    const auto& lines = desk.lines();
    // Finds the desk line for the loan key; a key not among this reader's lines is refused as no
    // such loan.
    const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                   [&](const RenewalLine& l) { return l.loanKey == loanKey; });
    if (line == lines.cend())
        return Outcome::refused(kNoSuchLoan, {}, Reason::NotOnLoan);
    // Ticks just that line, by its index in lines(), before the desk commits.
    desk.setTicked(int(line - lines.cbegin()), true);
    return desk.commit();
}

} // namespace cangshu
