/*
 * Reads a reader type's lending limits and rates for one item kind from a row of 读者类型. It falls
 * back to the unlimited rules when the kind names no rule columns or the row is missing. A row
 * whose unlimited column reads "是" gets the unlimited limits but keeps its rent and fine.
 */
#include "LoanRules.h"

namespace cangshu {

namespace {

int wholeNumber(const QSqlRecord& r, const QString& column) {
    const QVariant v = r.value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    // Read through text and truncated: " 5 " gives 5, "12.7" gives 12, "abc" gives 0.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? int(d) : 0;
}

} // namespace

LoanRules LoanRules::unlimitedRules() {
    LoanRules r;
    r.unlimited = true;
    // The chained assignment sets all four limits to 1000.
    r.maxItems = r.loanDays = r.renewals = r.renewalDays = Unlimited;
    return r;
}

LoanRules loanRules(const Database& db, const QString& typeName, const ReaderRuleColumns& c) {
    if (c.none())
        return LoanRules::unlimitedRules();
    return loanRulesFromRow(
        db.row(QStringLiteral("select * from [读者类型] where [类型名称]=?"), {typeName}), c);
}

LoanRules loanRulesFromRow(const std::optional<QSqlRecord>& row, const ReaderRuleColumns& c,
                           const QString& unlimitedColumn) {
    if (c.none() || !row)
        return LoanRules::unlimitedRules();
    LoanRules r;
    r.typeFound = true;
    // Rates are read before the unlimited test, so an unlimited type still charges its rent and
    // fine.
    r.dailyRent = Money::fromVariant(row->value(c.rent));
    r.overdueFine = Money::fromVariant(row->value(c.fine));
    if (row->value(unlimitedColumn).toString() == QStringLiteral("是")) {
        r.unlimited = true;
        r.maxItems = r.loanDays = r.renewals = r.renewalDays = LoanRules::Unlimited;
        return r;
    }
    r.maxItems = wholeNumber(*row, c.maxItems);
    r.loanDays = wholeNumber(*row, c.loanDays);
    r.renewals = wholeNumber(*row, c.renewals);
    r.renewalDays = wholeNumber(*row, c.renewalDays);
    return r;
}

} // namespace cangshu
