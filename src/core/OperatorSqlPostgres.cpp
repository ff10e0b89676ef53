// PostgreSQL's half of runOperatorSql. The text runs under a login of its own that the server
// lets read only the library's tables (ServerRole.h), so that whatever a check here misses the
// server refuses; it goes through the extended protocol, which takes one statement only, in a
// read-only transaction that is always rolled back. Before it runs, the server's own plan of
// it is read: every table it scans must be the library's, every function it calls a pure one
// of the list, and no password column may appear. The plan is the server's rendering of the
// statement, so no quoting of the text can hide a call from it; a plan that cannot be read is
// refused. One deadline covers planning, running and reading the rows; the rows arrive one
// at a time into a RowStore, never all at once.
#include "OperatorSqlDetail.h"
#include "PostgresNative.h"
#include "ServerRole.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <cerrno>
#include <cstring>
#include <poll.h>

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

// The server's refusal in the operator's words where it has them.
QString errorOf(PGconn* conn, const PGresult* r, const Rules& rules, int timeLimitMs) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && qstrcmp(state, "57014") == 0) // query_canceled: the time limit
        return timeLimitMessage(timeLimitMs);
    if (state && qstrcmp(state, "25006") == 0) // read_only_sql_transaction
        return notOneSelectMessage();
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    if (text == u"cannot insert multiple commands into a prepared statement"_s)
        return notOneSelectMessage();
    if (state && qstrcmp(state, "42501") == 0) { // insufficient_privilege: the role's limits
        static const QRegularExpression table(
            u"^permission denied for (?:table|relation|view) (.+)$"_s);
        static const QRegularExpression column(u"^permission denied for column "_s);
        static const QRegularExpression function(
            u"^permission denied for (?:function|procedure) (.+)$"_s);
        // A library table the role may read was refused: the statement meant to write it.
        if (const auto m = table.match(text); m.hasMatch())
            return rules.tableAllowed(m.captured(1)) ? notOneSelectMessage()
                                                     : tableRefusedMessage(m.captured(1));
        if (column.match(text).hasMatch())
            return passwordRefusedMessage();
        if (const auto m = function.match(text); m.hasMatch())
            return functionRefusedMessage(m.captured(1));
        return u"查询语句没有权限：%1"_s.arg(text);
    }
    return text;
}

void control(PGconn* conn, const QByteArray& sql) {
    Result r(PQexec(conn, sql.constData()));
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

// --- the login of its own ---

QString notSetUpMessage() {
    return u"服务器上没有执行查询语句的数据库角色，请数据库所有者运行 cangshu-admin upgrade！"_s;
}

QString loginFailedMessage(const QString& why) {
    return u"无法以查询语句的数据库角色连接：%1"_s.arg(why.simplified());
}

// The connection of the operator-SQL role beside a library connection.
struct Session final : Database::Companion {
    PGconn* conn = nullptr;
    ~Session() override { drop(); }
    void drop() {
        if (conn)
            PQfinish(conn);
        conn = nullptr;
    }
};

// The stored login; set up now when there is none and this connection may do it (a superuser
// or the owner): on a connection of its own, so that the caller's transaction is untouched.
ServerLogin loginOf(const Database& db, const QString& sql) {
    if (auto login = storedServerLogin(db, kOperatorSqlPurpose))
        return *login;
    if (!maySetUpServerRoles(db))
        throw OperatorSqlRefused(notSetUpMessage(), sql);
    QString error;
    auto owner = db.clone(&error);
    if (!owner)
        throw OperatorSqlRefused(loginFailedMessage(error), sql);
    try {
        ServerLogin login;
        setUpOperatorSqlRole(*owner, &login);
        return login;
    } catch (const DatabaseError& e) {
        // Another workstation may have set it up meanwhile.
        if (auto login = storedServerLogin(*owner, kOperatorSqlPurpose))
            return *login;
        throw OperatorSqlRefused(loginFailedMessage(e.message()), sql);
    }
}

// The same server, database and connection options (timeouts) as the library connection: its
// connection string comes first, and the login's own settings after it override its user.
PGconn* connectAs(const Database& db, const ServerLogin& login, QString* error) {
    const QByteArray connection = db.connectionString().toUtf8(), user = login.role.toUtf8(),
                     password = login.password.toUtf8();
    const char* keys[] = {"dbname", "user", "password", "application_name", nullptr};
    const char* values[] = {connection.constData(), user.constData(), password.constData(),
                            "cangshu operator sql", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
    if (conn && PQstatus(conn) == CONNECTION_OK && PQsetClientEncoding(conn, "UTF8") == 0)
        return conn;
    *error = conn ? QString::fromUtf8(PQerrorMessage(conn)) : u"out of memory"_s;
    PQfinish(conn);
    return nullptr;
}

Session& sessionOf(const Database& db, const QString& sql) {
    auto* session = dynamic_cast<Session*>(db.operatorSqlCompanion());
    if (!session) {
        db.setOperatorSqlCompanion(std::make_unique<Session>());
        session = static_cast<Session*>(db.operatorSqlCompanion());
    }
    // A login the server ended (it restarted meanwhile) is opened again.
    if (session->conn && endedWhileIdle(session->conn))
        session->drop();
    if (!session->conn) {
        QString error;
        session->conn = connectAs(db, loginOf(db, sql), &error);
        if (!session->conn)
            throw OperatorSqlRefused(loginFailedMessage(error), sql);
    }
    return *session;
}

// --- one statement within the deadline ---

// Sends the statement and hands each result to the callback as it arrives (rows one at a time
// when singleRow), until the deadline. At the deadline the server is asked to cancel; a
// server that does not stop soon (a function that never looks up) loses the connection. So
// does any throw from the callback: nothing half-read stays on it.
template <typename F>
void execWithin(Session& session, const QByteArray& text, const Params& p, bool singleRow,
                const QDeadlineTimer& deadline, int timeLimitMs, const QString& sql, F&& onResult) {
    PGconn* conn = session.conn;
    if (!PQsendQueryParams(conn, text.constData(), int(p.values.size()), p.types.constData(),
                           p.values.constData(), p.lengths.constData(), p.formats.constData(), 0)) {
        const QString e = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        session.drop();
        throw DatabaseError(e, sql);
    }
    if (singleRow)
        PQsetSingleRowMode(conn);
    bool cancelled = false;
    QDeadlineTimer grace;
    try {
        for (;;) {
            while (PQisBusy(conn)) {
                const QDeadlineTimer& until = cancelled ? grace : deadline;
                const qint64 left = until.remainingTime();
                if (left == 0) {
                    if (cancelled)
                        throw DatabaseError(timeLimitMessage(timeLimitMs), sql);
                    if (PGcancel* c = PQgetCancel(conn)) {
                        char why[256];
                        PQcancel(c, why, sizeof why);
                        PQfreeCancel(c);
                    }
                    cancelled = true;
                    grace = QDeadlineTimer(2000);
                    continue;
                }
                pollfd pfd{PQsocket(conn), POLLIN, 0};
                const int ready = ::poll(&pfd, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1000)));
                if (ready < 0 && errno != EINTR)
                    throw DatabaseError(QString::fromLocal8Bit(std::strerror(errno)), sql);
                if (ready > 0 && !PQconsumeInput(conn))
                    throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), sql);
            }
            PGresult* r = PQgetResult(conn);
            if (!r)
                return;
            Result owned(r);
            onResult(r);
        }
    } catch (...) {
        session.drop();
        throw;
    }
}

} // namespace

Rows runPostgres(const Database& db, const QString& sql, const QVariantList& params,
                 const Rules& rules, int timeLimitMs) {
    const QDeadlineTimer deadline(std::max(timeLimitMs, 1));
    Session& session = sessionOf(db, sql);
    PGconn* conn = session.conn;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) {
        session.drop();
        throw DatabaseError(u"the connection is not ready for a query"_s, sql);
    }
    control(conn, "BEGIN READ ONLY");
    struct End {
        Session& session;
        ~End() {
            if (session.conn && PQtransactionStatus(session.conn) != PQTRANS_IDLE)
                PQclear(PQexec(session.conn, "ROLLBACK"));
        }
    } end{session};
    // The server's own limit too, on what is left of the time: it stops work we no longer
    // wait for.
    auto limitLeft = [&] {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            throw OperatorSqlRefused(timeLimitMessage(timeLimitMs), sql);
        control(session.conn,
                "SET LOCAL statement_timeout = " + QByteArray::number(std::max<qint64>(left, 1)));
    };
    limitLeft();

    const QByteArray text = numberedPlaceholders(db.dialect().rewrite(sql)).toUtf8();
    const Params p = encode(params);

    // The plan: refused when the server refuses it or it cannot be read whole.
    QByteArray planText;
    QString planError;
    execWithin(session, "EXPLAIN (VERBOSE, FORMAT JSON) " + text, p, false, deadline, timeLimitMs,
               sql, [&](const PGresult* r) {
                   if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
                       planText = QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
                   else if (PQresultStatus(r) != PGRES_TUPLES_OK && planError.isEmpty())
                       planError = errorOf(session.conn, r, rules, timeLimitMs);
               });
    if (!planError.isEmpty())
        throw OperatorSqlRefused(planError, sql);
    QJsonParseError parse{};
    const QJsonDocument plan = QJsonDocument::fromJson(planText, &parse);
    if (parse.error != QJsonParseError::NoError || !plan.isArray() || plan.array().isEmpty())
        throw OperatorSqlRefused(u"查询语句过于复杂，无法检查，已拒绝执行！"_s, sql);
    PlanCheck check{rules, {}, {}};
    check.node(plan.array());
    if (!check.tableRefusal.isEmpty() || !check.refusal.isEmpty())
        throw OperatorSqlRefused(check.tableRefusal.isEmpty() ? check.refusal : check.tableRefusal,
                                 sql);

    limitLeft();
    Rows rows;
    QList<QMetaType::Type> types;
    QString runError;
    bool described = false, tuples = false;
    const bool highPrecision = db.handle().numericalPrecisionPolicy() == QSql::HighPrecision;
    execWithin(session, text, p, true, deadline, timeLimitMs, sql, [&](const PGresult* r) {
        const auto status = PQresultStatus(r);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            if (runError.isEmpty())
                runError = status == PGRES_COMMAND_OK
                               ? notOneSelectMessage()
                               : errorOf(session.conn, r, rules, timeLimitMs);
            return;
        }
        tuples = true;
        if (!described) {
            described = true;
            for (int c = 0; c < PQnfields(r); ++c) {
                types.append(fieldType(PQftype(r, c)));
                rows.record.append(
                    QSqlField(QString::fromUtf8(PQfname(r, c)), QMetaType(types.last())));
            }
        }
        for (int t = 0; t < PQntuples(r); ++t) {
            QList<QVariant> row;
            row.reserve(types.size());
            for (int c = 0; c < types.size(); ++c)
                row.append(value(r, t, c, types.at(c), highPrecision));
            rows.values.append(std::move(row));
        }
    });
    if (!runError.isEmpty()) {
        if (runError == notOneSelectMessage())
            throw OperatorSqlRefused(runError, sql);
        throw DatabaseError(runError, sql);
    }
    if (!tuples)
        throw OperatorSqlRefused(notOneSelectMessage(), sql);
    return rows;
}

} // namespace cangshu::operator_sql
