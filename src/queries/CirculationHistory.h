#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/ListColumn.h"
#include "core/ListQuery.h"
#include "core/Outcome.h"

#include <QDate>

namespace cangshu {

// One of the history lists of a kind that is lent: its open loans, or its returns. What it
// shows is the kind's loanList or returnList; the item's tables and columns come from the
// kind.
struct HistoryList {
    const ItemKind* kind = nullptr;
    bool returns = false;

    static HistoryList loansOf(const ItemKind& k) { return {&k, false}; }
    static HistoryList returnsOf(const ItemKind& k) { return {&k, true}; }

    const HistoryView& view() const { return returns ? kind->returnList : kind->loanList; }
    // The kind's loan table, or its return history.
    QString table() const { return returns ? kind->historyTable : kind->loanTable; }
    // 借阅日期 of open loans, 归还日期 of returns.
    QString dateColumn() const;
    // "BookLendFind" / "BookReturnFind".
    QString windowKey() const { return kind->windowKey(returns ? "ReturnFind" : "LendFind"); }
    // "书籍资料,读者资料,书籍借阅清单": the condition builder's table list.
    QString tableList() const;
};

// The history lists of every kind that is lent: its loans, then its returns.
QList<HistoryList> historyLists();

namespace historyfocus {
inline const QString item = QStringLiteral("item");
inline const QString reader = QStringLiteral("reader");
} // namespace historyfocus

// One list to show, or the refusal.
struct HistoryQuery {
    Outcome outcome;
    ListQuery query;
};

// The statements of one history list. The join is wrapped so that every column the
// condition builder offers has one unambiguous name, and the list selects only the
// columns the grid shows.
class HistoryQueries {
public:
    HistoryQueries(const Database& db, HistoryList list);
    const HistoryView& view() const { return m_list.view(); }
    const HistoryList& list() const { return m_list; }

    // The search texts are used as typed: only the test for emptiness trims them.
    HistoryQuery byItemNumber(const QString& text) const;
    HistoryQuery byReaderNumber(const QString& text) const;
    // Every row, in the reader order that the history's reader index gives, with the
    // footer from the history grouped by item.
    HistoryQuery all() const;
    // Loans due before today; one due today is not yet overdue.
    HistoryQuery overdue() const;
    // A condition from the builder, kept inside the join by parentheses, in the order of
    // the sort terms (none: the list's own).
    HistoryQuery withCondition(const ListCondition& condition, const QStringList& order = {}) const;
    // The rows lent (or returned) today, for the day's lists.
    HistoryQuery today() const;
    QString todayTitle() const;

private:
    HistoryQuery make(const ListCondition& condition, const QStringList& order) const;
    QStringList readerOrder() const;

    const Database& m_db;
    HistoryList m_list;
    QString m_from; // "(select ... from the join) as h"
    QString m_columns;
    QString m_totals; // the footer of all()
};

} // namespace cangshu
