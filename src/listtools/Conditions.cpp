/*
 * Builds and stores query conditions. buildTerm checks a column, comparison and value against the
 * column's kind and returns a bracket-quoted SQL fragment; joinTerms and orderedCondition assemble
 * the fragments into a where clause with an optional order by. columnKinds and builderColumns work
 * out which columns a condition builder offers and of what kind, and saved conditions live in the
 * 查询条件 table, keyed by table list and name. makeTerm and makeFieldTerm differ only in their
 * refusal messages.
 */
#include "Conditions.h"

#include "CellText.h"

#include <QSqlField>

namespace cangshu {

const QString kFuzzyMatch = QStringLiteral("模糊匹配");
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");
const QString kEmptyCondition = QStringLiteral("查询条件不能为空！");

// Text and Other columns get fuzzy match, = and <>; numbers and dates get the six ordering
// comparisons.
QStringList comparisonsFor(ColumnKind kind) {
    if (kind == ColumnKind::Text || kind == ColumnKind::Other)
        return {kFuzzyMatch, QStringLiteral("="), QStringLiteral("<>")};
    return {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<"),  QStringLiteral("<=")};
}

// Doubles each single quote, so O'Neil becomes 'O''Neil'.
QString sqlLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

namespace {

struct Messages {
    QString noColumn, noComparison, noValue;
};

// Rejects blank names and any bracket, because names are wrapped in [ ] and a bracket would end
// that quoting.
bool validIdentifier(const QString& name) {
    return !name.trimmed().isEmpty() && !name.contains(u'[') && !name.contains(u']');
}

TermOutcome buildTerm(const Messages& m, ColumnKind kind, const QString& column,
                      const QString& comparison, const QString& value, const QDate& date,
                      const QString& relation, const QString& likeOperator) {
    TermOutcome out;
    // Every refusal uses Reason::EmptyField and names the input that failed.
    const auto refused = [&out](const QString& message, const QString& field) {
        out.refuse(message, Reason::EmptyField, field);
        return out;
    };
    const QString col = column.trimmed();
    if (!validIdentifier(col))
        return refused(m.noColumn, QStringLiteral("column"));
    const QStringList allowed = comparisonsFor(kind);
    // The comparison must be one that comparisonsFor(kind) offers, so ">" on a text column is
    // refused.
    if (comparison.isEmpty() || !allowed.contains(comparison))
        return refused(m.noComparison, QStringLiteral("comparison"));
    const QString name = QStringLiteral("[%1]").arg(col);
    QString sql, shown;
    if (kind == ColumnKind::Date) {
        if (!date.isValid())
            return refused(m.noValue, QStringLiteral("value"));
        // Dates are compared as 'yyyy-MM-dd' string literals.
        shown = date.toString(QStringLiteral("yyyy-MM-dd"));
        sql = name + comparison + sqlLiteral(shown);
    } else if (kind == ColumnKind::Number) {
        bool ok = false;
        // The number is rewritten through numberText, so " 2.50" with ">=" on [价格] gives
        // "[价格]>=2.5".
        const double number = value.trimmed().toDouble(&ok);
        if (value.trimmed().isEmpty() || !ok)
            return refused(m.noValue, QStringLiteral("value"));
        shown = numberText(number);
        sql = name + comparison + shown;
    } else {
        if (value.isEmpty())
            return refused(m.noValue, QStringLiteral("value"));
        shown = value;
        // Fuzzy match wraps the untrimmed value in %, so "abc" becomes "[书名] like '%abc%'" when
        // likeOperator is "LIKE".
        if (comparison == kFuzzyMatch)
            sql = name + u' ' + likeOperator.toLower() + u' ' + sqlLiteral(u'%' + value + u'%');
        else
            sql = name + comparison + sqlLiteral(value);
    }
    // Any relation other than 或者 is stored as 并且.
    out.term = {col, comparison, shown, relation == kOr ? kOr : kAnd, sql};
    return out;
}

} // namespace

TermOutcome makeTerm(ColumnKind kind, const QString& column, const QString& comparison,
                     const QString& value, const QDate& date, const QString& relation,
                     const QString& likeOperator) {
    static const Messages m{QStringLiteral("请选择查询字段！"), QStringLiteral("请选择比较符！"),
                            QStringLiteral("请输入查询值！")};
    return buildTerm(m, kind, column, comparison, value, date, relation, likeOperator);
}

TermOutcome makeFieldTerm(ColumnKind kind, const QString& column, const QString& comparison,
                          const QString& value, const QDate& date, const QString& relation,
                          const QString& likeOperator) {
    static const Messages m{QStringLiteral("查询字段不能为空！"),
                            QStringLiteral("查询方法不能为空！"),
                            QStringLiteral("查询内容不能为空！")};
    return buildTerm(m, kind, column, comparison, value, date, relation, likeOperator);
}

QString joinTerms(const QList<ConditionTerm>& terms) {
    QString out;
    for (int i = 0; i < terms.size(); ++i) {
        out += terms.at(i).sql;
        // Term i's relation joins it to the next term, so the last term's relation is never used:
        // with terms A(或者), B(并且), C the result is "A or B and C".
        if (i + 1 < terms.size())
            out += terms.at(i).relation == kAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
    }
    return out;
}

QString sortTerm(const QString& column, bool descending) {
    return QStringLiteral("[%1]").arg(column) + (descending ? QStringLiteral(" desc") : QString());
}

QString orderedCondition(const QString& condition, const QStringList& sortTerms) {
    if (sortTerms.isEmpty())
        return condition;
    // For example, "[a]='x'" with "[b] desc" and "[c]" becomes "[a]='x' order by [b] desc,[c]".
    return condition + QStringLiteral(" order by ") + sortTerms.join(u',');
}

QHash<QString, ColumnKind> columnKinds(const Database& db, const QString& table) {
    QHash<QString, ColumnKind> kinds;
    if (db.isPostgres()) {
        // On PostgreSQL, a query that returns no rows still gives the driver's field types.
        const QSqlRecord r =
            db.run(QStringLiteral("select * from [%1] where 1=0").arg(table)).record();
        for (int i = 0; i < r.count(); ++i) {
            ColumnKind k = ColumnKind::Other;
            switch (r.field(i).metaType().id()) {
            case QMetaType::QString:
                k = ColumnKind::Text;
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                k = ColumnKind::Number;
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::QTime:
                k = ColumnKind::Date;
                break;
            default:
                break;
            }
            kinds.insert(r.fieldName(i), k);
        }
        return kinds;
    }
    // SQLite keeps the declared type only as text.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("pragma table_info(%1)").arg(sqlLiteral(table)))) {
        const QString type = r.value(QStringLiteral("type")).toString().toUpper();
        ColumnKind k = ColumnKind::Text;
        // Substrings are checked in order, so "DATETIME" is a Date before the INT test runs; a
        // declared type that matches none of them stays Text.
        if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
            k = ColumnKind::Date;
        else if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
                 type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DOUB")) ||
                 type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DEC")))
            k = ColumnKind::Number;
        else if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("BLOB")) ||
                 type.contains(QLatin1String("BYTEA")))
            k = ColumnKind::Other;
        kinds.insert(r.value(QStringLiteral("name")).toString(), k);
    }
    return kinds;
}

BuilderColumns builderColumns(const Database& db, const QString& tableList) {
    static const QStringList hidden{QStringLiteral("ID"),        QStringLiteral("密码"),
                                    QStringLiteral("选中"),      QStringLiteral("电子照片"),
                                    QStringLiteral("图片"),      QStringLiteral("大图片"),
                                    QStringLiteral("照片"),      QStringLiteral("image"),
                                    QStringLiteral("bookimage"), QStringLiteral("qkimage")};
    BuilderColumns out;
    const QStringList tables = tableList.split(u',', Qt::SkipEmptyParts);
    // Tables are walked from last to first and the first name seen wins, so a column found in
    // several tables belongs to the last-listed one. Hidden columns are skipped whatever their
    // case, and a column with no known kind counts as Text.
    for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
        const QString table = it->trimmed();
        const QHash<QString, ColumnKind> kinds = columnKinds(db, table);
        for (const QString& column : db.columns(table)) {
            if (hidden.contains(column, Qt::CaseInsensitive) || out.kinds.contains(column))
                continue;
            out.names << column;
            out.kinds.insert(column, kinds.value(column, ColumnKind::Text));
            out.owner.insert(column, table);
        }
    }
    return out;
}

QStringList distinctValues(const Database& db, const QString& table, const QString& column) {
    // Returns an empty list, without querying, when the column does not exist; the values come
    // back sorted and rendered with cellText.
    if (!db.hasColumn(table, column))
        return {};
    QStringList out;
    QSqlQuery q =
        db.run(QStringLiteral("select distinct [%1] from [%2] where [%1] is not null order by 1")
                   .arg(column, table));
    while (q.next())
        out << cellText(q.value(0));
    return out;
}

Outcome saveCondition(const Database& db, const QString& tableList, const QString& name,
                      const QString& condition) {
    // An empty condition is refused with a message and an empty name without one; a name already
    // saved for the same table list is refused as Duplicate.
    if (condition.trimmed().isEmpty())
        return Outcome::refused(kEmptyCondition, {}, Reason::EmptyField);
    if (name.isEmpty())
        return Outcome::refused({}, {}, Reason::EmptyField);
    const int existing =
        db.scalar(
              QStringLiteral("select count(*) from [查询条件] where [条件名称]=? and [表名称]=?"),
              {name, tableList}, 0)
            .toInt();
    if (existing > 0)
        return Outcome::refused(QStringLiteral("此名称已经存在！请保存为其他名称！"), {},
                                Reason::Duplicate);
    db.execute(
        QStringLiteral("insert into [查询条件] ([表名称],[条件名称],[条件内容]) values (?,?,?)"),
        {tableList, name, condition});
    return Outcome::done(QStringLiteral("查询条件保存成功！"));
}

QList<SavedCondition> savedConditions(const Database& db, const QString& tableList) {
    QList<SavedCondition> out;
    // Lists only the conditions of this table list, sorted by name.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select [条件名称],[条件内容] from [查询条件] where [表名称]=? "
                                "order by [条件名称]"),
                 {tableList}))
        out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

void deleteSavedCondition(const Database& db, const QString& tableList, const QString& name) {
    // Deletes by table list and name; when nothing matches, nothing is deleted.
    db.execute(QStringLiteral("delete from [查询条件] where [表名称]=? and [条件名称]=?"),
               {tableList, name});
}

} // namespace cangshu
