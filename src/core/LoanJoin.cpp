#include "LoanJoin.h"

namespace cangshu {

namespace {

QString loanJoin(const ItemKind& kind, bool returned, const QStringList& fields,
                 const QString& narrowing) {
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
    return QStringLiteral("select %1 from [%2],[读者资料],[%3] where [%2].[%4]=[%3].[%5] and "
                          "[读者资料].[读者编号]=[%3].[读者索引] and %6")
        .arg(selected.join(u','), item, loan, kind.keyColumn, kind.indexColumn, narrowing);
}

} // namespace

QString loansOfItem(const ItemKind& kind, bool returned, const QStringList& fields) {
    return loanJoin(kind, returned, fields,
                    QStringLiteral("[%1].[%2]=?").arg(kind.itemTable, kind.keyColumn));
}

QString loansOfReader(const ItemKind& kind, bool returned, const QStringList& fields) {
    return loanJoin(kind, returned, fields, QStringLiteral("[读者资料].[读者编号]=?"));
}

} // namespace cangshu
