/*
 * Gathers the day's cataloguing, registration, lending, return and fine figures from the database
 * and lays them out as labelled lines for the day's data window. It also builds the preset query
 * lists that commands open. readTodayFigures walks ItemKind::all(), skips kinds whose today view
 * labels neither accessions nor loans, and runs a separate scalar statement for each figure
 * through firstValue. TodayFigures::lines then orders those figures for display. presetLists
 * rebuilds its lists for the given day on every call, and presetList picks one of them by its
 * command caption.
 */
#include "TodayData.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// Binds the day as the statement's only parameter. A DatabaseError becomes a null QVariant, so one
// failing figure reads as zero and the other figures are still read.
QVariant firstValue(const Database& db, const QString& sql, const QDate& day) {
    try {
        return db.scalar(sql, {day});
    } catch (const DatabaseError&) {
        return {};
    }
}

// toLongLong turns the null of a failed statement into 0.
qint64 count(const Database& db, const QString& sql, const QDate& day) {
    return firstValue(db, sql, day).toLongLong();
}

// In SQL, sum() over no matching rows gives NULL, so Money::fromVariant sees the same null for a
// quiet day as for a failed statement.
Money sum(const Database& db, const QString& sql, const QDate& day) {
    return Money::fromVariant(firstValue(db, sql, day));
}

} // namespace

namespace {

// none() and readTodayFigures use the same test, so the boxes laid out from none() match the kinds
// that readTodayFigures fills.
bool counts(const ItemKind& k) {
    return !k.today.enteredLabel.isEmpty() || !k.today.loansLabel.isEmpty();
}

} // namespace

// Only kinds that count are listed. Their figures stay at the member defaults of zero, and day is
// left as a null QDate.
TodayFigures TodayFigures::none() {
    TodayFigures f;
    for (const ItemKind* k : ItemKind::all())
        if (counts(*k))
            f.kinds.append({k});
    return f;
}

TodayFigures readTodayFigures(const Database& db, const QDate& day) {
    TodayFigures f;
    f.day = day;
    for (const ItemKind* k : ItemKind::all()) {
        const TodayView& t = k->today;
        if (!counts(*k))
            continue;
        TodayFigures::OfKind figures{k};
        // For kinds with stock counts, accessions add up the total column: a row entered with 3
        // copies counts 3. For other kinds each row counts once.
        const QString copies =
            k->hasStockCounts() ? u"sum([%1])"_s.arg(k->totalColumn) : u"count(*)"_s;
        if (!t.enteredLabel.isEmpty())
            figures.entered = count(
                db,
                u"select %1 from [%2] where [%3]=?"_s.arg(copies, k->itemTable, k->enteredColumn),
                day);
        // A labelled kind that is not lendable keeps its loans and returns at 0, but it stays in
        // kinds, so its lines still appear.
        if (!t.loansLabel.isEmpty() && k->lendable()) {
            figures.loans =
                count(db, u"select count(*) from [%1] where [借阅日期]=?"_s.arg(k->loanTable), day);
            // Returns are counted in the history table by return date. Loans are counted in the
            // loan table by loan date.
            figures.returns = count(
                db, u"select count(*) from [%1] where [归还日期]=?"_s.arg(k->historyTable), day);
            // Fines of all charged kinds are added into one amount. For example, 2.5 from books
            // plus 1.0 from periodicals gives 3.5.
            if (k->charged)
                f.overdueFines += sum(
                    db,
                    u"select sum([罚款金额]) from [%1] where [归还日期]=?"_s.arg(k->historyTable),
                    day);
        }
        f.kinds << figures;
    }
    // Reader registrations and loss fines do not depend on the kinds, so each is read once.
    f.readersIn =
        count(db, QStringLiteral("select count(*) from [读者资料] where [办证日期]=?"), day);
    f.lossFines =
        sum(db, QStringLiteral("select sum([罚款金额]) from [丢失罚款] where [罚款日期]=?"), day);
    return f;
}

// Adds ".0" only when Money's text has no point. So "12" becomes "12.0", while "12.5" and "3.25"
// are left as they are.
QString fineTotalText(Money amount) {
    const QString text = amount.toString();
    return text.contains(u'.') ? text : text + QStringLiteral(".0");
}

// Makes two passes over kinds, so every accession line comes before the readers line. Each kind
// with a loans label then adds a loans line followed by a returns line, and the returns line uses
// returnsLabel even if that label is empty.
QList<TodayFigures::Line> TodayFigures::lines() const {
    const QString copies = QStringLiteral("本");
    const QString yuan = QStringLiteral("元");
    QList<Line> out;
    for (const OfKind& k : kinds)
        if (!k.kind->today.enteredLabel.isEmpty())
            out.append({k.kind->today.enteredLabel, copies, QString::number(k.entered)});
    out.append({QStringLiteral("今日办证读者:"), QStringLiteral("人"), QString::number(readersIn)});
    for (const OfKind& k : kinds) {
        if (k.kind->today.loansLabel.isEmpty())
            continue;
        out.append({k.kind->today.loansLabel, copies, QString::number(k.loans)});
        out.append({k.kind->today.returnsLabel, copies, QString::number(k.returns)});
    }
    out.append({QStringLiteral("今日超期罚款:"), yuan, fineTotalText(overdueFines)});
    // Loss fines use Money's own text rather than fineTotalText, so this box may show fewer
    // decimals than the overdue box.
    out.append({QStringLiteral("今日丢失罚款:"), yuan, lossFines.toString()});
    return out;
}

// Each title is prefixed with the day in yyyy-MM-dd form, for example "【<day>】 办证读者". The
// card-expiry list is the exception and keeps its bare title.
QList<PresetList> presetLists(const QDate& today) {
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    auto titled = [&](const QString& what) { return QStringLiteral("【%1】 %2").arg(day, what); };
    QList<PresetList> lists;
    for (const ItemKind* k : ItemKind::all())
        if (!k->today.enteredCommand.isEmpty())
            lists.append({k->today.enteredCommand,
                          k->itemTable,
                          QStringLiteral("[%1]=?").arg(k->enteredColumn),
                          {today},
                          QStringLiteral("[%1]").arg(k->numberColumn),
                          titled(k->today.enteredTitle)});
    lists.append({QStringLiteral("今日登记读者"),
                  QStringLiteral("读者资料"),
                  QStringLiteral("[办证日期]=?"),
                  {today},
                  QStringLiteral("[读者编号]"),
                  titled(QStringLiteral("办证读者"))});
    // Cards with an end date that lies before today; one ending today is still valid.
    lists.append({QStringLiteral("读者借阅证到期查询"),
                  QStringLiteral("读者资料"),
                  QStringLiteral("[无限制]=? and [截止日期]<?"),
                  {QStringLiteral("否"), today},
                  QStringLiteral("[读者编号]"),
                  QStringLiteral("读者借阅证到期查询")});
    return lists;
}

// Searches the freshly built lists in order. The first caption that matches wins, and an unknown
// command gives nullopt.
std::optional<PresetList> presetList(const QString& command, const QDate& today) {
    for (const PresetList& l : presetLists(today))
        if (l.command == command)
            return l;
    return std::nullopt;
}

} // namespace cangshu
