#include "Z3950Client.h"

#include <yaz/zoom.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <poll.h>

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

namespace {

QString overTimeMessage(int seconds) {
    return QStringLiteral("Z39.50检索超过 %1 秒未完成，已中止！").arg(seconds);
}

// How a wait for the connection's queued work ended.
enum class Wait { Done, OverTime, Stopped };

// Drives the connection's queued work (the options make it asynchronous) until it is done,
// waiting on its socket ourselves: the wait ends at the retrieval's deadline however steadily
// a slow server sends, and after the silence timeout when it sends nothing. `carryOn`, when
// given, is asked after every event the connection handled (a message read, a record cached)
// and ends the wait when it says no.
Wait workUntilDone(ZOOM_connection c, const QDeadlineTimer& deadline, int silenceSeconds,
                   const std::function<bool()>& carryOn = {}) {
    ZOOM_connection cs[] = {c};
    QDeadlineTimer silence(qint64(silenceSeconds) * 1000);
    for (;;) {
        while (ZOOM_event_nonblock(1, cs) > 0) {
            if (carryOn && !carryOn())
                return Wait::Stopped;
        }
        if (ZOOM_connection_is_idle(c))
            return Wait::Done;
        if (deadline.hasExpired())
            return Wait::OverTime;
        const int fd = ZOOM_connection_get_socket(c);
        const int mask = ZOOM_connection_get_mask(c);
        if (fd < 0 || mask == 0)
            return Wait::Done; // nothing left to wait for
        if (silence.hasExpired()) {
            ZOOM_connection_fire_event_timeout(c);
            continue;
        }
        pollfd p{fd, 0, 0};
        if (mask & ZOOM_SELECT_READ)
            p.events |= POLLIN;
        if (mask & ZOOM_SELECT_WRITE)
            p.events |= POLLOUT;
        if (mask & ZOOM_SELECT_EXCEPT)
            p.events |= POLLPRI;
        // Short waits, so that a cancel is seen while a slow server sends.
        const qint64 wait = qMin(deadline.remainingTime(), silence.remainingTime());
        const int ready = ::poll(&p, 1, int(std::clamp<qint64>(wait, 0, 200)));
        if (ready < 0 && errno != EINTR)
            return Wait::Done; // the connection reports it
        if (ready <= 0) {
            if (carryOn && !carryOn())
                return Wait::Stopped;
            continue;
        }
        int fired = 0;
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            fired |= ZOOM_SELECT_READ;
        if (p.revents & POLLOUT)
            fired |= ZOOM_SELECT_WRITE;
        if (p.revents & (POLLPRI | POLLERR))
            fired |= ZOOM_SELECT_EXCEPT;
        ZOOM_connection_fire_event_socket(c, fired);
        silence = QDeadlineTimer(qint64(silenceSeconds) * 1000);
    }
}

} // namespace

Z3950Retrieval retrieveZ3950(const Z3950Target& target, const QString& pqf, int maxRecords,
                             ProgressSink& progress) {
    Z3950Retrieval out;
    const int totalSeconds = qMax(1, target.totalSeconds);
    const QDeadlineTimer deadline(qint64(totalSeconds) * 1000);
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
    setOption(options.get(), "maximumRecordSize", QString::number(kZ3950MaxRecordBytes));
    setOption(options.get(), "preferredMessageSize", QString::number(kZ3950MaxMessageBytes));
    // Queued work, driven below under the deadline.
    setOption(options.get(), "async", QStringLiteral("1"));
    // The search itself brings no record; they are asked for afterwards in one present request
    // (the server may answer it in parts when they do not fit its message).
    setOption(options.get(), "count", QStringLiteral("0"));
    setOption(options.get(), "presentChunk", QString::number(qMax(1, maxRecords)));

    std::unique_ptr<ZOOM_connection_p, ConnectionDeleter> connection(
        ZOOM_connection_create(options.get()));
    if (!connection) {
        out.error = QStringLiteral("cannot create the connection");
        return out;
    }
    ZOOM_connection c = connection.get();
    const QByteArray host = target.host.toUtf8();
    ZOOM_connection_connect(c, host.constData(), target.port);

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
        ZOOM_connection_search(c, query.get()));
    if (workUntilDone(c, deadline, qMax(1, target.timeoutSeconds)) == Wait::OverTime) {
        out.error = overTimeMessage(totalSeconds);
        return out;
    }
    if (QString e = connectionError(c); !e.isEmpty() || !results) {
        out.error = e.isEmpty() ? QStringLiteral("search failed") : e;
        return out;
    }
    progress.setLabel(kZ3950Caption + QStringLiteral(" 连接成功"));

    const size_t size = ZOOM_resultset_size(results.get());
    out.hits = int(qMin<size_t>(size, size_t(std::numeric_limits<int>::max())));
    const int n = qMin(out.hits, qMax(0, maxRecords));
    progress.setRange(n);
    if (n == 0) {
        out.ok = true;
        return out;
    }

    // The records are taken in their order as the answers bring them. One past the size limit
    // ends the retrieval at once, before the connection reads on: no MARC record is that
    // large, and the server is not one to read on from.
    int taken = 0;
    bool oversized = false;
    // `answered`: the work is done, and a position still without a record never gets one.
    const auto take = [&](bool answered) {
        while (taken < n) {
            ZOOM_record record = ZOOM_resultset_record_immediate(results.get(), size_t(taken));
            if (!record && !answered)
                return true; // not here yet
            int length = 0;
            const char* data = record ? ZOOM_record_get(record, "raw", &length) : nullptr;
            if (length > kZ3950MaxRecordBytes) {
                out.error = QStringLiteral("Z39.50服务器发送的记录过大（%1 字节）").arg(length);
                oversized = true;
                return false;
            }
            if (progress.isCancelled()) {
                out.cancelled = true;
                return false;
            }
            progress.setLabel(kZ3950Caption +
                              QStringLiteral("%1 / %2").arg(taken + 1).arg(out.hits));
            progress.setValue(taken + 1);
            if (!data || length <= 0)
                ++out.emptyRecords;
            else
                out.records << QByteArray(data, length);
            ++taken;
        }
        return true;
    };
    const auto carryOn = [&]() {
        if (progress.isCancelled()) {
            out.cancelled = true;
            return false;
        }
        return take(false);
    };
    if (progress.isCancelled()) {
        out.cancelled = true;
        return out;
    }
    ZOOM_resultset_records(results.get(), nullptr, 0, size_t(n));
    const Wait waited = workUntilDone(c, deadline, qMax(1, target.timeoutSeconds), carryOn);
    if (oversized || out.cancelled)
        return out; // keeps the records before
    if (waited == Wait::OverTime) {
        out.error = overTimeMessage(totalSeconds); // keeps what came so far
        return out;
    }
    if (QString e = connectionError(c); !e.isEmpty()) {
        // The connection is gone (a timeout, a closed socket): keep what came so far.
        out.error = e;
        return out;
    }
    if (!take(true))
        return out;
    out.ok = true;
    return out;
}

} // namespace cangshu
