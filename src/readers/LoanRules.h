#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Money.h"

#include <QString>

namespace cangshu {

// What a reader type allows for one item kind, as every circulation window applies it.
struct LoanRules {
    // Used for every limit of an unlimited type, of a reader whose type row is missing, and
    // of item kinds that consult no types.
    static constexpr int Unlimited = 1000;

    bool typeFound = false; // a row of 读者类型 has the reader's type name
    bool unlimited = false; // its 无限制 is "是" (or no row, or no rules consulted)
    int maxItems = 0;       // items on loan at once
    int loanDays = 0;       // loan period
    int renewals = 0;       // renewals granted per loan
    int renewalDays = 0;    // renewal period
    Money dailyRent;        // per day lent; 0 when missing
    Money overdueFine;      // per overdue day; 0 when missing

    static LoanRules unlimitedRules();
};

// The rules of the named type for one item kind, by the kind's columns of 读者类型 (its
// `rules`). The four limits are 1000 when the type is unlimited or missing; a limit that is
// null or not a number reads as 0, so nothing is lent on it; rates read as 0 when the row is
// missing or the value null. A kind without rule columns consults no types.
LoanRules loanRules(const Database& db, const QString& typeName, const ReaderRuleColumns& columns);
// The same rules from a row already read that holds the type's columns of the kind, its
// 无限制 under `unlimitedColumn`; no row (a type name no row has) gives the unlimited rules.
LoanRules loanRulesFromRow(const std::optional<QSqlRecord>& row, const ReaderRuleColumns& columns,
                           const QString& unlimitedColumn = QStringLiteral("无限制"));

} // namespace cangshu
