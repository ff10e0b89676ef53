/*
 * The single entry point for SQL typed by an operator. It first refuses any text that does not
 * begin with select or with. It then builds Rules from the database's tables (and, on PostgreSQL,
 * the current schema) and hands the text to the engine's own runner. The runner's Rows come back
 * wrapped in RowsResult, a QSqlResult that serves the rows from a RowStore, so callers get an
 * ordinary scrollable QSqlQuery. The table, column and function allow rules and the
 * operator-facing messages used by both engines are defined here too.
 */
#include "OperatorSql.h"

#include "OperatorSqlDetail.h"
#include "ServerRole.h"

#include <QSqlDriver>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace cangshu {

namespace operator_sql {

namespace {

// The rows of a finished statement, as QSqlQuery reads any driver's.
class RowsResult final : public QSqlResult {
public:
    // The result is marked as an active select positioned before the first row, so QSqlQuery::next
    // starts at row 0 without any exec.
    RowsResult(const QSqlDriver* driver, Rows rows) : QSqlResult(driver), m_rows(std::move(rows)) {
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int i) override { return m_row.value(i); }
    bool isNull(int i) override { return m_row.value(i).isNull(); }
    // Returning false means the result cannot run a statement: its rows are fixed at construction.
    bool reset(const QString&) override { return false; }
    // Any index within range can be fetched, which lets the query scroll. RowStore::at returns an
    // empty list when the file cannot be read back. If the record has columns, that case is
    // reported as an error rather than served as a row of nulls.
    bool fetch(int i) override {
        if (i < 0 || i >= m_rows.values.size())
            return false;
        m_row = m_rows.values.at(i);
        if (m_row.isEmpty() && m_rows.record.count() > 0) {
            setLastError(QSqlError(QStringLiteral("cannot read the result back"), {},
                                   QSqlError::StatementError));
            return false;
        }
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // When there are no rows this asks for row -1, which fetch rejects.
    bool fetchLast() override { return fetch(int(m_rows.values.size()) - 1); }
    int size() override { return int(m_rows.values.size()); }
    int numRowsAffected() override { return 0; }
    QSqlRecord record() const override { return m_rows.record; }

private:
    Rows m_rows;
    QList<QVariant> m_row;
};

} // namespace

QSqlQuery toQuery(const Database& db, Rows rows) {
    return QSqlQuery(new RowsResult(db.handle().driver(), std::move(rows)));
}

// Names are compared in lower case. A table passes only if it was listed in rulesFor's snapshot
// and is not one of the three never-allowed tables.
bool Rules::tableAllowed(const QString& table) const {
    // The operators' own tables and the server's logins are never the library's data.
    static const QSet<QString> never = {u"管理员"_s, u"userlogin"_s, kServerLoginsTable.toLower()};
    const QString t = table.toLower();
    return tables.contains(t) && !never.contains(t);
}

// This is a substring test, so names such as "oldpassword" or "新密码" also count as password
// columns.
bool Rules::isPasswordColumn(const QString& column) {
    const QString c = column.toLower();
    return c.contains(QStringLiteral("密码")) || c.contains(QLatin1String("password")) ||
           c.contains(QLatin1String("userpass")) || c.contains(QLatin1String("passwd"));
}

bool Rules::functionAllowed(const QString& name) {
    // Pure functions of either engine that conditions and lists use, and the SQL forms
    // PostgreSQL writes like calls when it shows a plan.
    static const QSet<QString> allowed = {
        // aggregates and windows
        u"count"_s, u"sum"_s, u"avg"_s, u"min"_s, u"max"_s, u"total"_s, u"group_concat"_s,
        u"string_agg"_s, u"array_agg"_s, u"bool_and"_s, u"bool_or"_s, u"every"_s, u"row_number"_s,
        u"rank"_s, u"dense_rank"_s, u"ntile"_s, u"lag"_s, u"lead"_s, u"first_value"_s,
        u"last_value"_s,
        // text
        u"lower"_s, u"upper"_s, u"length"_s, u"char_length"_s, u"character_length"_s,
        u"octet_length"_s, u"substr"_s, u"substring"_s, u"trim"_s, u"ltrim"_s, u"rtrim"_s,
        u"btrim"_s, u"replace"_s, u"position"_s, u"strpos"_s, u"instr"_s, u"left"_s, u"right"_s,
        u"lpad"_s, u"rpad"_s, u"concat"_s, u"concat_ws"_s, u"reverse"_s, u"initcap"_s,
        u"split_part"_s, u"translate"_s, u"repeat"_s, u"unicode"_s, u"char"_s, u"chr"_s, u"ascii"_s,
        u"hex"_s, u"like"_s, u"glob"_s, u"textlike"_s, u"texticlike"_s,
        // nulls and comparisons
        u"coalesce"_s, u"ifnull"_s, u"nullif"_s, u"iif"_s, u"greatest"_s, u"least"_s,
        // numbers
        u"abs"_s, u"round"_s, u"trunc"_s, u"floor"_s, u"ceil"_s, u"ceiling"_s, u"mod"_s, u"sign"_s,
        u"power"_s, u"sqrt"_s,
        // dates
        u"date"_s, u"time"_s, u"datetime"_s, u"julianday"_s, u"strftime"_s, u"date_part"_s,
        u"date_trunc"_s, u"extract"_s, u"to_char"_s, u"to_date"_s, u"to_number"_s, u"age"_s,
        u"make_date"_s,
        // types and SQL forms
        u"typeof"_s, u"cast"_s, u"row"_s, u"array"_s, u"exists"_s, u"any"_s, u"all"_s, u"overlay"_s,
        u"normalize"_s, u"grouping"_s};
    return allowed.contains(name.toLower());
}

Rules rulesFor(const Database& db) {
    Rules r;
    for (const QString& t : db.tables())
        r.tables.insert(t.toLower());
    // The schema is set only on PostgreSQL; elsewhere it stays empty. The plan check compares each
    // scanned table's schema with it.
    if (db.isPostgres())
        r.schema = db.scalar(u"select current_schema()"_s).toString();
    return r;
}

QString notOneSelectMessage() {
    return QStringLiteral("只能执行一条只读的 SELECT 查询语句！");
}

QString tableRefusedMessage(const QString& table) {
    return QStringLiteral("查询语句不能读取表“%1”！").arg(table);
}

QString passwordRefusedMessage() {
    return QStringLiteral("查询语句不能读取密码！");
}

QString functionRefusedMessage(const QString& function) {
    return QStringLiteral("查询语句不能调用函数 %1！").arg(function);
}

QString timeLimitMessage(int milliseconds) {
    // The limit is rounded up to whole seconds: 30000 gives 30, 1500 gives 2 and 1 gives 1.
    return QStringLiteral("查询超过 %1 秒未完成，已中止！").arg((milliseconds + 999) / 1000);
}

QString resultTooBigMessage() {
    return QStringLiteral("查询结果超过 %1 MB，已中止！请缩小查询范围。")
        .arg(std::max<qint64>(1, RowStore::maxBytes >> 20));
}

} // namespace operator_sql

QSqlQuery runOperatorSql(const Database& db, const QString& sql, const QVariantList& params,
                         int timeLimitMs) {
    using namespace operator_sql;
    // The engines run the trimmed text, while errors quote the text exactly as the operator typed
    // it.
    const QString trimmed = sql.trimmed();
    // The engines prove the rest; this only gives an early, plain refusal.
    if (!trimmed.startsWith(QLatin1String("select"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QLatin1String("with"), Qt::CaseInsensitive))
        throw OperatorSqlRefused(notOneSelectMessage(), sql);
    // Rules are rebuilt on every call, so they follow the current table list.
    const Rules rules = rulesFor(db);
    Rows rows = db.isPostgres() ? runPostgres(db, trimmed, params, rules, timeLimitMs)
                                : runSqlite(db, trimmed, params, rules, timeLimitMs);
    return toQuery(db, std::move(rows));
}

} // namespace cangshu
