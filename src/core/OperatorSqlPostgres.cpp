// PostgreSQL's half of runOperatorSql. The text goes through the extended protocol, which
// takes one statement only, in a read-only transaction (or a savepoint of the caller's) that
// is always rolled back, under statement_timeout. Before it runs, the server's own plan of it
// is read: every table it scans must be the library's, every function it calls a pure one of
// the list, and no password column may appear. The plan is the server's rendering of the
// statement, so no quoting of the text can hide a call from it.
#include "OperatorSqlDetail.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlField>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace cangshu::operator_sql {

namespace {

struct Result {
    PGresult* r;
    explicit Result(PGresult* p) : r(p) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        const auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

QString errorOf(PGconn* conn, const Result& r, int timeLimitMs) {
    const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
    if (state && qstrcmp(state, "57014") == 0) // query_canceled: the time limit
        return timeLimitMessage(timeLimitMs);
    if (state && qstrcmp(state, "25006") == 0) // read_only_sql_transaction
        return notOneSelectMessage();
    const char* primary = PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY);
    if (primary &&
        qstrcmp(primary, "cannot insert multiple commands into a prepared statement") == 0)
        return notOneSelectMessage();
    return QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
}

void control(PGconn* conn, const char* sql) {
    Result r(PQexec(conn, sql));
    if (!r.ok())
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(),
                            QString::fromUtf8(sql));
}

// "?" placeholders outside literals and quoted names become $1, $2...
QString numberedPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    QChar closer;
    int n = 0;
    for (const QChar c : sql) {
        if (!closer.isNull()) {
            if (c == closer)
                closer = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            closer = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

struct Params {
    QList<QByteArray> text;
    QList<const char*> values;
    QList<int> lengths, formats;
    QList<Oid> types;
};

Params encode(const QVariantList& params) {
    Params p;
    for (const QVariant& v : params) {
        QByteArray t;
        int format = 0;
        Oid type = 0; // unknown: the server infers it from where the value stands
        if (!v.isNull()) {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                t = v.toBool() ? "true" : "false";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                t = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::QDate:
                t = v.toDate().toString(Qt::ISODate).toUtf8();
                break;
            case QMetaType::QDateTime:
                t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
                break;
            case QMetaType::QByteArray:
                t = v.toByteArray();
                format = 1;
                type = 17; // bytea
                break;
            default:
                t = v.toString().toUtf8();
            }
        }
        p.text.append(t);
        p.lengths.append(int(t.size()));
        p.formats.append(format);
        p.types.append(type);
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        p.values.append(params.at(i).isNull() ? nullptr : p.text.at(i).constData());
    return p;
}

// --- the plan check ---

struct PlanCheck {
    const Rules& rules;
    QString refusal;
    QString tableRefusal; // told first: it names what the operator reached for

    void refuse(const QString& message) {
        if (refusal.isEmpty())
            refusal = message;
    }

    static bool identStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; }
    static bool identPart(QChar c) {
        return identStart(c) || c.isDigit() || c == u'$' || c.unicode() >= 0x80;
    }

    // One name at i, bare or "quoted"; i moves past it.
    static QString name(const QString& s, qsizetype& i) {
        QString out;
        if (s.at(i) == u'"') {
            for (++i; i < s.size(); ++i) {
                if (s.at(i) == u'"') {
                    if (i + 1 < s.size() && s.at(i + 1) == u'"') {
                        out += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += s.at(i);
            }
            return out;
        }
        while (i < s.size() && identPart(s.at(i)))
            out += s.at(i++);
        return out;
    }

    static bool startsName(const QString& s, qsizetype i) {
        return i < s.size() && (s.at(i) == u'"' || identStart(s.at(i)));
    }

    // The type after "::" as the server writes it: names (a fixed few of several words),
    // a modifier of digits and "[]". Anything else is left to the expression scan.
    static void skipType(const QString& s, qsizetype& i) {
        static const QStringList tails = {u" precision"_s, u" varying"_s, u" with time zone"_s,
                                          u" without time zone"_s};
        auto skipTails = [&] {
            for (const QString& t : tails)
                if (s.mid(i, t.size()) == t)
                    i += t.size();
        };
        while (startsName(s, i)) {
            name(s, i);
            if (i < s.size() && s.at(i) == u'.')
                ++i;
            else
                break;
        }
        skipTails();
        if (i < s.size() && s.at(i) == u'(') {
            qsizetype j = i + 1;
            while (j < s.size() && (s.at(j).isDigit() || s.at(j) == u',' || s.at(j) == u' '))
                ++j;
            if (j < s.size() && s.at(j) == u')')
                i = j + 1;
        }
        skipTails();
        while (s.mid(i, 2) == QLatin1String("[]"))
            i += 2;
    }

    void expression(const QString& s) {
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c == u'\'') { // a literal, '' inside
                for (++i; i < s.size(); ++i)
                    if (s.at(i) == u'\'') {
                        if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
                            ++i;
                            continue;
                        }
                        break;
                    }
                ++i;
            } else if (c == u':' && s.mid(i, 2) == QLatin1String("::")) {
                i += 2;
                skipType(s, i);
            } else if (c.isDigit() || c == u'$') {
                while (i < s.size() && (identPart(s.at(i)) || s.at(i) == u'.'))
                    ++i;
            } else if (startsName(s, i)) {
                if ((c == u'E' || c == u'e') && i + 1 < s.size() && s.at(i + 1) == u'\'') {
                    refuse(notOneSelectMessage()); // the server writes no escape strings
                    return;
                }
                QStringList parts{name(s, i)};
                while (i + 1 < s.size() && s.at(i) == u'.' && startsName(s, i + 1)) {
                    ++i;
                    parts << name(s, i);
                }
                if (i < s.size() && s.at(i) == u'(') {
                    const bool builtIn = parts.size() == 1 ||
                                         (parts.size() == 2 && parts.first() == u"pg_catalog"_s);
                    if (!builtIn || !Rules::functionAllowed(parts.last()))
                        refuse(functionRefusedMessage(parts.join(u'.')));
                } else if (Rules::isPasswordColumn(parts.last())) {
                    refuse(passwordRefusedMessage());
                }
            } else {
                ++i;
            }
        }
    }

    void node(const QJsonValue& v) {
        if (v.isArray()) {
            for (const QJsonValue& e : v.toArray())
                node(e);
            return;
        }
        if (v.isString()) {
            expression(v.toString());
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            if (key == u"Relation Name"_s) {
                if (o.value(u"Schema"_s).toString() != rules.schema ||
                    !rules.tableAllowed(it.value().toString()))
                    if (tableRefusal.isEmpty())
                        tableRefusal = tableRefusedMessage(it.value().toString());
            } else if (key == u"Function Name"_s) {
                if (!Rules::functionAllowed(it.value().toString()))
                    refuse(functionRefusedMessage(it.value().toString()));
            } else if (key == u"Alias"_s || key == u"CTE Name"_s || key == u"Subplan Name"_s ||
                       key == u"Index Name"_s || key == u"Schema"_s || key == u"Node Type"_s) {
                // names chosen by the text or the server, no expressions
            } else {
                node(it.value());
            }
        }
    }
};

QMetaType::Type fieldType(Oid oid) {
    switch (oid) {
    case 16:
        return QMetaType::Bool;
    case 20:
        return QMetaType::LongLong;
    case 21:
    case 23:
    case 26:
        return QMetaType::Int;
    case 700:
    case 701:
    case 1700:
        return QMetaType::Double;
    case 1082:
        return QMetaType::QDate;
    case 1083:
    case 1266:
        return QMetaType::QTime;
    case 1114:
    case 1184:
        return QMetaType::QDateTime;
    case 17:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QVariant value(const PGresult* r, int row, int col, QMetaType::Type type, bool highPrecision) {
    if (PQgetisnull(r, row, col))
        return QVariant(QMetaType(type));
    const char* raw = PQgetvalue(r, row, col);
    const QString text = QString::fromUtf8(raw, PQgetlength(r, row, col));
    switch (type) {
    case QMetaType::Bool:
        return text == u"t"_s;
    case QMetaType::LongLong:
        return text.toLongLong();
    case QMetaType::Int:
        return text.toInt();
    case QMetaType::Double:
        if (highPrecision && PQftype(r, col) == 1700)
            return text;
        return text.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(text, Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(text.left(12), Qt::ISODateWithMs);
    case QMetaType::QDateTime: {
        QString t = text;
        t.replace(10, 1, u'T');
        if (QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs); d.isValid())
            return d;
        return QDateTime::fromString(t + u":00"_s, Qt::ISODateWithMs);
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &length);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return text;
    }
}

} // namespace

Rows runPostgres(const Database& db, const QString& sql, const QVariantList& params,
                 const Rules& rules, int timeLimitMs) {
    const QSqlDatabase handle = db.handle();
    const QVariant native = handle.driver()->handle();
    if (qstrcmp(native.typeName(), "PGconn*") != 0 && qstrcmp(native.typeName(), "pg_conn*") != 0)
        throw DatabaseError(QStringLiteral("no PostgreSQL connection"), sql);
    PGconn* conn = *static_cast<PGconn* const*>(native.constData());

    const auto state = PQtransactionStatus(conn);
    if (state != PQTRANS_IDLE && state != PQTRANS_INTRANS)
        throw DatabaseError(QStringLiteral("the connection is not ready for a query"), sql);
    // Inside the caller's transaction a savepoint holds the read-only mode and the time
    // limit, and rolling back to it undoes whatever the statement set or failed.
    const bool own = state == PQTRANS_IDLE;
    if (own) {
        control(conn, "BEGIN READ ONLY");
    } else {
        control(conn, "SAVEPOINT cangshu_operator_sql");
    }
    struct End {
        PGconn* conn;
        bool own;
        ~End() {
            if (own) {
                PQclear(PQexec(conn, "ROLLBACK"));
            } else {
                PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT cangshu_operator_sql"));
                PQclear(PQexec(conn, "RELEASE SAVEPOINT cangshu_operator_sql"));
            }
        }
    } end{conn, own};
    if (!own)
        control(conn, "SET LOCAL transaction_read_only = on");
    control(conn, QStringLiteral("SET LOCAL statement_timeout = %1")
                      .arg(std::max(timeLimitMs, 1))
                      .toLatin1()
                      .constData());

    const QByteArray text = numberedPlaceholders(db.dialect().rewrite(sql)).toUtf8();
    const Params p = encode(params);
    auto exec = [&](const QByteArray& statement) {
        return PQexecParams(conn, statement.constData(), int(p.values.size()), p.types.constData(),
                            p.values.constData(), p.lengths.constData(), p.formats.constData(), 0);
    };

    Result plan(exec("EXPLAIN (VERBOSE, FORMAT JSON) " + text));
    if (!plan.ok())
        throw OperatorSqlRefused(errorOf(conn, plan, timeLimitMs), sql);
    PlanCheck check{rules, {}};
    check.node(QJsonDocument::fromJson(PQgetvalue(plan.r, 0, 0)).array());
    if (!check.tableRefusal.isEmpty() || !check.refusal.isEmpty())
        throw OperatorSqlRefused(check.tableRefusal.isEmpty() ? check.refusal : check.tableRefusal,
                                 sql);

    Result result(exec(text));
    if (PQresultStatus(result.r) != PGRES_TUPLES_OK) {
        if (result.ok()) // ran, but returned no rows: not a SELECT
            throw OperatorSqlRefused(notOneSelectMessage(), sql);
        throw DatabaseError(errorOf(conn, result, timeLimitMs), sql);
    }
    Rows rows;
    const int columns = PQnfields(result.r), count = PQntuples(result.r);
    const bool highPrecision = handle.numericalPrecisionPolicy() == QSql::HighPrecision;
    QList<QMetaType::Type> types;
    for (int c = 0; c < columns; ++c) {
        types.append(fieldType(PQftype(result.r, c)));
        rows.record.append(
            QSqlField(QString::fromUtf8(PQfname(result.r, c)), QMetaType(types.last())));
    }
    rows.values.reserve(count);
    for (int r = 0; r < count; ++r) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(value(result.r, r, c, types.at(c), highPrecision));
        rows.values.append(std::move(row));
    }
    return rows;
}

} // namespace cangshu::operator_sql
