/*
 * Checks that a book number range was entered and reads the books in that range from 书籍资料. The
 * read can be limited to a column list, which is checked against the table first.
 */
#include "NumberRange.h"

#include "report/PrintJob.h"

namespace cangshu::report {

Outcome checkNumberRange(const QString& from, const QString& to) {
    // When both ends are empty, the focus goes to "from".
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("请输入编号范围！"),
                                from.trimmed().isEmpty() ? QStringLiteral("from")
                                                         : QStringLiteral("to"),
                                Reason::EmptyField);
    return Outcome::done();
}

QList<QVariantMap> booksInNumberRange(const Database& db, const QString& from, const QString& to,
                                      const QStringList& columns) {
    const QString table = QStringLiteral("书籍资料");
    QStringList selected;
    const QStringList real = db.columns(table);
    for (const QString& column : columns) {
        const auto found = std::find_if(real.cbegin(), real.cend(), [&](const QString& r) {
            return r.compare(column, Qt::CaseInsensitive) == 0;
        });
        // An unknown column throws before any query runs; a known one is used in the caller's
        // spelling.
        if (found == real.cend())
            throw DatabaseError(QStringLiteral("书籍资料没有列“%1”。").arg(column), {});
        selected.append(u'[' + column + u']');
    }
    // Both ends are trimmed and both are included, as between is inclusive.
    QSqlQuery query =
        db.run(QStringLiteral("select %1 from [书籍资料] where [书籍编号] between ? and ? "
                              "order by [书籍编号]")
                   .arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(u',')),
               {from.trimmed(), to.trimmed()});
    return rowsOf(query);
}

} // namespace cangshu::report
