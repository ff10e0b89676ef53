#include "Z3950Client.h"

#include <yaz/zoom.h>

#include <limits>
#include <memory>

namespace cangshu {

namespace {

QString quotedTerm(QString text) {
    // PQF reads backslash escapes inside a quoted term.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

struct ConnectionDeleter {
    void operator()(ZOOM_connection c) const { ZOOM_connection_destroy(c); }
};
struct QueryDeleter {
    void operator()(ZOOM_query q) const { ZOOM_query_destroy(q); }
};
struct ResultSetDeleter {
    void operator()(ZOOM_resultset r) const { ZOOM_resultset_destroy(r); }
};
struct OptionsDeleter {
    void operator()(ZOOM_options o) const { ZOOM_options_destroy(o); }
};

// The connection's error as text; empty when there is none.
QString connectionError(ZOOM_connection c) {
    const char* message = nullptr;
    const char* addinfo = nullptr;
    if (ZOOM_connection_error(c, &message, &addinfo) == ZOOM_ERROR_NONE)
        return {};
    QString text = QString::fromUtf8(message ? message : "error");
    if (addinfo && *addinfo)
        text += QStringLiteral(" (") + QString::fromUtf8(addinfo) + u')';
    return text;
}

void setOption(ZOOM_options o, const char* name, const QString& value) {
    ZOOM_options_set(o, name, value.toUtf8().constData());
}

} // namespace

QString isbnQuery(const QString& isbn) {
    return QStringLiteral("@attr 1=7 ") + quotedTerm(isbn);
}

QString issnQuery(const QString& issn) {
    return QStringLiteral("@attr 1=8 ") + quotedTerm(issn);
}

Z3950Retrieval retrieveZ3950(const Z3950Target& target, const QString& pqf, int maxRecords,
                             ProgressSink& progress) {
    Z3950Retrieval out;
    progress.setLabel(kZ3950Caption + QStringLiteral(" :正在连接..."));

    // Every option is set before the connection is made: the search opens it.
    std::unique_ptr<ZOOM_options_p, OptionsDeleter> options(ZOOM_options_create());
    setOption(options.get(), "databaseName", target.database);
    setOption(options.get(), "preferredRecordSyntax", target.recordSyntax);
    setOption(options.get(), "elementSetName", target.elementSet);
    if (!target.user.isEmpty())
        setOption(options.get(), "user", target.user);
    if (!target.password.isEmpty())
        setOption(options.get(), "password", target.password);
    setOption(options.get(), "timeout", QString::number(qMax(1, target.timeoutSeconds)));
    // The search asks for the records it will show in one go: they come with its answer or in
    // one present request, not one round trip each.
    const int wanted = qMax(0, maxRecords);
    setOption(options.get(), "count", QString::number(wanted));
    setOption(options.get(), "presentChunk", QString::number(qMax(1, wanted)));

    std::unique_ptr<ZOOM_connection_p, ConnectionDeleter> connection(
        ZOOM_connection_create(options.get()));
    if (!connection) {
        out.error = QStringLiteral("cannot create the connection");
        return out;
    }
    const QByteArray host = target.host.toUtf8();
    ZOOM_connection_connect(connection.get(), host.constData(), target.port);
    if (QString e = connectionError(connection.get()); !e.isEmpty()) {
        out.error = e;
        return out;
    }

    std::unique_ptr<ZOOM_query_p, QueryDeleter> query(ZOOM_query_create());
    if (ZOOM_query_prefix(query.get(), pqf.toUtf8().constData()) != 0) {
        out.error = QStringLiteral("bad query: ") + pqf;
        return out;
    }
    if (progress.isCancelled()) {
        out.cancelled = true;
        return out;
    }
    std::unique_ptr<ZOOM_resultset_p, ResultSetDeleter> results(
        ZOOM_connection_search(connection.get(), query.get()));
    if (QString e = connectionError(connection.get()); !e.isEmpty() || !results) {
        out.error = e.isEmpty() ? QStringLiteral("search failed") : e;
        return out;
    }
    progress.setLabel(kZ3950Caption + QStringLiteral(" 连接成功"));

    const size_t size = ZOOM_resultset_size(results.get());
    out.hits = int(qMin<size_t>(size, size_t(std::numeric_limits<int>::max())));
    const int n = qMin(out.hits, qMax(0, maxRecords));
    progress.setRange(n);
    for (int i = 0; i < n; ++i) {
        if (progress.isCancelled()) {
            out.cancelled = true;
            break;
        }
        progress.setLabel(kZ3950Caption + QStringLiteral("%1 / %2").arg(i + 1).arg(out.hits));
        progress.setValue(i + 1);
        // Fetched with the search; a record the server did not send is asked for alone.
        ZOOM_record record = ZOOM_resultset_record(results.get(), size_t(i));
        if (QString e = connectionError(connection.get()); !e.isEmpty()) {
            // The connection is gone (a timeout, a closed socket): keep what came so far.
            out.error = e;
            return out;
        }
        int length = 0;
        const char* data = record ? ZOOM_record_get(record, "raw", &length) : nullptr;
        if (!data || length <= 0) {
            ++out.emptyRecords;
            continue;
        }
        out.records << QByteArray(data, length);
    }
    out.ok = true;
    return out;
}

} // namespace cangshu
