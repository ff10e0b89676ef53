/*
 * Builds the list of a kind's open loans (or returns) joined with the item and the reader,
 * narrowed to one item or one reader. Both public functions hand loanJoin a narrowing term with
 * exactly one placeholder and its value. loanJoin qualifies each field with its table, names the
 * three tables in from, and puts the join terms and the narrowing into the list's own where, so a
 * later search condition is and-ed after them.
 */
#include "LoanJoin.h"

namespace cangshu {

namespace {

ListQuery loanJoin(const ItemKind& kind, bool returned, const QStringList& fields,
                   const QString& narrowing, const QVariant& value) {
    // Fields named here come from the loan or history table, those starting with 读者 from 读者资料, all
    // others from the item table: 归还日期 with returned set becomes [historyTable].[归还日期].
    static const QStringList ofLoan{QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
                                    QStringLiteral("归还日期"), QStringLiteral("超期天数"),
                                    QStringLiteral("罚款金额"), QStringLiteral("租金金额"),
                                    QStringLiteral("操作员")};
    const QString item = kind.itemTable;
    const QString loan = returned ? kind.historyTable : kind.loanTable;
    QStringList selected;
    for (const QString& f : fields)
        selected << QStringLiteral("[%1].[%2]")
                        .arg(ofLoan.contains(f)                     ? loan
                             : f.startsWith(QStringLiteral("读者")) ? QStringLiteral("读者资料")
                                                                    : item,
                             f);
    ListQuery q;
    q.columns = selected.join(u',');
    q.from = QStringLiteral("[%1],[读者资料],[%2]").arg(item, loan);
    // The narrowing's single "?" is bound by the one value.
    q.where = {
        QStringLiteral("[%1].[%2]=[%3].[%4] and [读者资料].[读者编号]=[%3].[读者索引] and %5")
            .arg(item, kind.keyColumn, loan, kind.indexColumn, narrowing),
        {value}};
    return q;
}

} // namespace

ListQuery loansOfItem(const ItemKind& kind, bool returned, const QStringList& fields,
                      const QVariant& itemKey) {
    return loanJoin(kind, returned, fields,
                    QStringLiteral("[%1].[%2]=?").arg(kind.itemTable, kind.keyColumn), itemKey);
}

ListQuery loansOfReader(const ItemKind& kind, bool returned, const QStringList& fields,
                        const QString& readerNumber) {
    return loanJoin(kind, returned, fields, QStringLiteral("[读者资料].[读者编号]=?"),
                    readerNumber);
}

} // namespace cangshu
