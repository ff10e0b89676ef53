/*
 * Builds the account page a reader sees of their own borrowing. readerAccount finds the reader,
 * keeps the reason they may not reserve or renew, and then, for each lendable catalogued kind,
 * collects open loans, reservations and return requests, and the returns of the past year. Each
 * helper appends to the one ReaderAccount passed in. addRequests must run after addLoans for the
 * same kind, because it marks loans that are already collected. Returns arrive kind by kind, each
 * in date order, and a final stable sort merges them newest first.
 */
#include "ReaderAccount.h"

#include "Items.h"
#include "ReaderRequests.h"
#include "readers/LoanRules.h"

namespace cangshu {

namespace {

// How many of the last year's returns a reader's page lists at most, per kind.
constexpr int kMostReturns = 500;

// Gives the item's number and title columns, plus the volume column when the kind has one, all
// under the b alias of the item table, so every query below selects what the row readers need.
QString itemColumnsOf(const ItemKind& k) {
    QStringList out{QStringLiteral("b.[%1]").arg(k.numberColumn),
                    QStringLiteral("b.[%1]").arg(k.titleColumn)};
    if (!k.volumeColumn.isEmpty())
        out << QStringLiteral("b.[%1]").arg(k.volumeColumn);
    return out.join(QStringLiteral(", "));
}

void addLoans(const Database& db, const ItemKind& k, const Reader& reader, ReaderAccount* out) {
    // The reader type's rules for this kind supply the daily rent and overdue fine used for a
    // charged kind's fee.
    const LoanRules rules = loanRules(db, reader.type, k.rules);
    // Renewal columns are selected only for renewable kinds; for other kinds the row reads below
    // would find no such fields.
    const QString renewals =
        k.renewable ? QStringLiteral(", l.[允许续借], l.[已经续借]") : QString();
    // Read once per kind, so all of this kind's fees are computed against the same day.
    const QDate today = db.today();
    // Loans come back earliest due first, with 序号 breaking ties, so the order is stable between
    // page loads.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select l.[序号], l.[%1], l.[借阅日期], l.[应还日期]%2, %3 from "
                                "[%4] l, [%5] b where b.[%6]=l.[%1] and l.[读者索引]=? order by "
                                "l.[应还日期], l.[序号]")
                     .arg(k.indexColumn, renewals, itemColumnsOf(k), k.loanTable, k.itemTable,
                          k.keyColumn),
                 {reader.number})) {
        AccountLoan loan;
        loan.kind = &k;
        loan.loanKey = r.value(QStringLiteral("序号")).toLongLong();
        loan.itemId = r.value(k.indexColumn).toLongLong();
        loan.number = r.value(k.numberColumn).toString();
        loan.title = titleWithVolume(k, r);
        loan.lentOn = r.value(QStringLiteral("借阅日期")).toDate();
        loan.due = r.value(QStringLiteral("应还日期")).toDate();
        // Uncharged kinds still get a fee computed from the dates, but with default Money for both
        // rent and fine.
        if (k.charged)
            loan.fee = computeFee(loan.lentOn, loan.due, today, rules.dailyRent, rules.overdueFine);
        else
            loan.fee = computeFee(loan.lentOn, loan.due, today, Money(), Money());
        // A null 允许续借 counts as one renewal granted: with 已经续借 0 that gives 1 > 0, so renewable;
        // with 已经续借 1 it gives 1 > 1, so not.
        if (k.renewable && !k.desks.renewTitle.isEmpty()) {
            const QVariant granted = r.value(QStringLiteral("允许续借"));
            loan.renewable = (granted.isNull() ? 1 : granted.toInt()) >
                             r.value(QStringLiteral("已经续借")).toInt();
        }
        out->loans << loan;
    }
}

// The SQL limits each kind to kMostReturns rows returned on or after the same day a year ago,
// newest first with 序号 descending.
void addReturns(const Database& db, const ItemKind& k, const QString& reader, ReaderAccount* out) {
    const QString charges = k.charged ? QStringLiteral(", h.[租金金额], h.[罚款金额]") : QString();
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select h.[借阅日期], h.[归还日期]%1, %2 from [%3] h, [%4] b "
                                "where b.[%5]=h.[%6] and h.[读者索引]=? and h.[归还日期]>=? "
                                "order by h.[归还日期] desc, h.[序号] desc limit ?")
                     .arg(charges, itemColumnsOf(k), k.historyTable, k.itemTable, k.keyColumn,
                          k.indexColumn),
                 {reader, db.today().addYears(-1), kMostReturns})) {
        AccountReturn h;
        h.kind = &k;
        h.number = r.value(k.numberColumn).toString();
        h.title = titleWithVolume(k, r);
        h.lentOn = r.value(QStringLiteral("借阅日期")).toDate();
        h.returnedOn = r.value(QStringLiteral("归还日期")).toDate();
        // Rent and fine are read only for charged kinds; other kinds keep default Money.
        if (k.charged) {
            h.rent = Money::fromVariant(r.value(QStringLiteral("租金金额")));
            h.fine = Money::fromVariant(r.value(QStringLiteral("罚款金额")));
        }
        out->history << h;
    }
}

void addRequests(const Database& db, const ItemKind& k, const QString& reader, ReaderAccount* out) {
    // The rows keep their own copies of the title; the item's number is read from the item
    // where it still exists.
    if (!k.reservationTable.isEmpty())
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("select x.[ID], x.[%1], x.[书籍名称], x.[当前本数], x.[预定日期], "
                                "x.[终止日期], b.[%2] from [%3] x left join [%4] b on "
                                "b.[%5]=x.[%1] where x.[读者编号]=? order by x.[预定日期], x.[ID]")
                     .arg(k.indexColumn, k.numberColumn, k.reservationTable, k.itemTable,
                          k.keyColumn),
                 {reader})) {
            AccountReservation x;
            x.id = r.value(0).toLongLong();
            x.itemId = r.value(1).toLongLong();
            x.title = r.value(2).toString();
            // The volume from 当前本数 is appended after a space only when it is not blank.
            if (!r.value(3).toString().trimmed().isEmpty())
                x.title += u' ' + r.value(3).toString().trimmed();
            x.reservedOn = r.value(4).toDate();
            x.until = r.value(5).toDate();
            // With the left join this is null when the item row is gone, so the number comes out
            // as an empty string.
            x.number = r.value(6).toString();
            out->reservations << x;
        }
    if (!k.returnRequestTable.isEmpty())
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("select [序号], [%1], [书籍编号], [书籍名称], [申请日期] from "
                                    "[%2] where [读者编号]=? order by [申请日期], [序号]")
                         .arg(k.indexColumn, k.returnRequestTable),
                     {reader})) {
            AccountReturnRequest x;
            x.id = r.value(0).toLongLong();
            x.itemId = r.value(1).toLongLong();
            x.number = r.value(2).toString();
            x.title = r.value(3).toString();
            x.requestedOn = r.value(4).toDateTime();
            out->returnRequests << x;
            // Kind is compared by pointer, so a loan of another kind with the same item id is not
            // marked.
            for (AccountLoan& loan : out->loans)
                if (loan.kind == &k && loan.itemId == x.itemId)
                    loan.returnRequested = true;
        }
}

} // namespace

// Returns nullopt when the trimmed number finds no reader.
std::optional<ReaderAccount> readerAccount(const Database& db, const QString& readerNumber) {
    std::optional<Reader> reader = findReader(db, readerNumber.trimmed());
    if (!reader)
        return std::nullopt;
    ReaderAccount a;
    a.reader = std::move(*reader);
    a.reader.photo.clear(); // not shown, and not to be carried around
    // A failed standing check does not hide the account: its message becomes the restriction, and
    // every list is still filled.
    if (const ReaderCheck check = checkGoodStanding(db, a.reader.number); !check.passed())
        a.restriction = check.outcome.message;
    for (const ItemKind* k : ItemKind::catalogued()) {
        if (!k->lendable())
            continue;
        addLoans(db, *k, a.reader, &a);
        addRequests(db, *k, a.reader.number, &a);
        addReturns(db, *k, a.reader.number, &a);
    }
    // Sorts by return date alone. Same-day returns keep their per-kind 序号-descending order, with
    // earlier-catalogued kinds first.
    std::stable_sort(
        a.history.begin(), a.history.end(),
        [](const AccountReturn& x, const AccountReturn& y) { return x.returnedOn > y.returnedOn; });
    return a;
}

} // namespace cangshu
