// The Z39.50 retrieval against a server of our own that misbehaves: records far larger than
// any MARC record, and answers sent a byte at a time. It speaks just enough of the protocol
// (init, search, present), encoded with the toolkit's own codec.
#include "LookupTestSupport.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <yaz/comstack.h>
#include <yaz/odr.h>
#include <yaz/oid_std.h>
#include <yaz/proto.h>

namespace cangshu::test {

namespace {

// HugeRecords: one record per present answer, each recordBytes long. Dribble: answers a byte at
// a time. WholeAnswers: every present answered whole, its records recordBytes long but the
// one at hugeAt, which is past the client's limit.
enum class Misbehaviour { HugeRecords, Dribble, WholeAnswers };

class HostileServer {
public:
    HostileServer(Misbehaviour how, int recordBytes = 0, int hugeAt = -1)
        : m_how(how), m_recordBytes(recordBytes), m_hugeAt(hugeAt) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 4);
        socklen_t n = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    Z3950Target target() const {
        Z3950Target t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = m_port;
        t.database = QStringLiteral("Default");
        return t;
    }
    std::atomic<qint64> sent{0};
    std::atomic<int> presents{0};

private:
    void serve() {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray in;
        char buf[4096];
        while (!m_stop) {
            const int complete = cs_complete_auto(in.constData(), int(in.size()));
            if (complete > 0) {
                const QByteArray pdu = in.left(complete);
                in.remove(0, complete);
                if (!answer(client, pdu))
                    break;
                continue;
            }
            const ssize_t got = ::recv(client, buf, sizeof buf, 0);
            if (got <= 0)
                break;
            in.append(buf, got);
        }
        ::close(client);
    }

    bool send(int client, const QByteArray& bytes) {
        if (m_how == Misbehaviour::Dribble) {
            for (char c : bytes) {
                if (m_stop || ::send(client, &c, 1, MSG_NOSIGNAL) != 1)
                    return false;
                ++sent;
                ::usleep(100 * 1000);
            }
            return true;
        }
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n =
                ::send(client, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0 || m_stop)
                return false;
            at += n;
            sent += n;
        }
        return true;
    }

    bool answer(int client, const QByteArray& pdu) {
        ODR in = odr_createmem(ODR_DECODE), out = odr_createmem(ODR_ENCODE);
        odr_setbuf(in, const_cast<char*>(pdu.constData()), int(pdu.size()), 0);
        Z_APDU* request = nullptr;
        bool ok = z_APDU(in, &request, 0, nullptr);
        Z_APDU* reply = nullptr;
        QList<QByteArray> records;
        if (ok && request->which == Z_APDU_initRequest) {
            reply = zget_APDU(out, Z_APDU_initResponse);
        } else if (ok && request->which == Z_APDU_searchRequest) {
            reply = zget_APDU(out, Z_APDU_searchResponse);
            *reply->u.searchResponse->resultCount = 30;
        } else if (ok && request->which == Z_APDU_presentRequest) {
            reply = zget_APDU(out, Z_APDU_presentResponse);
            ++presents;
            const Z_PresentRequest* asked = request->u.presentRequest;
            const int first = int(*asked->resultSetStartPoint);
            const int count =
                m_how == Misbehaviour::WholeAnswers ? int(*asked->numberOfRecordsRequested) : 1;
            Z_PresentResponse* p = reply->u.presentResponse;
            *p->numberOfRecordsReturned = count;
            *p->nextResultSetPosition = first + count;
            auto* list =
                static_cast<Z_NamePlusRecordList*>(odr_malloc(out, sizeof(Z_NamePlusRecordList)));
            list->num_records = count;
            list->records =
                static_cast<Z_NamePlusRecord**>(odr_malloc(out, sizeof(Z_NamePlusRecord*) * count));
            for (int i = 0; i < count; ++i) {
                const bool huge = first - 1 + i == m_hugeAt;
                records << QByteArray(huge ? kZ3950MaxRecordBytes + 1 : m_recordBytes, 'x');
                auto* npr =
                    static_cast<Z_NamePlusRecord*>(odr_malloc(out, sizeof(Z_NamePlusRecord)));
                npr->databaseName = nullptr;
                npr->which = Z_NamePlusRecord_databaseRecord;
                npr->u.databaseRecord =
                    z_ext_record_oid(out, yaz_oid_recsyn_usmarc, records.last().constData(),
                                     int(records.last().size()));
                list->records[i] = npr;
            }
            auto* answered = static_cast<Z_Records*>(odr_malloc(out, sizeof(Z_Records)));
            answered->which = Z_Records_DBOSD;
            answered->u.databaseOrSurDiagnostics = list;
            p->records = answered;
        } else {
            ok = false;
        }
        if (ok)
            ok = z_APDU(out, &reply, 0, nullptr);
        QByteArray bytes;
        if (ok) {
            int length = 0;
            const char* b = odr_getbuf(out, &length, nullptr);
            bytes = QByteArray(b, length);
        }
        odr_destroy(in);
        odr_destroy(out);
        return ok && send(client, bytes);
    }

    Misbehaviour m_how;
    int m_recordBytes;
    int m_hugeAt;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// Records of 16 MB each: none is taken, and the client stops reading instead of piling them up
// (30 such records were enough to end the program).
TEST(Z3950HostileTest, RecordsPastTheLimitAreRefused) {
    HostileServer server(Misbehaviour::HugeRecords, 16 << 20);
    RecordingProgress progress;
    const Z3950Retrieval r =
        retrieveZ3950(server.target(), isbnQuery(QStringLiteral("1")), 30, progress);
    for (const QByteArray& record : r.records)
        EXPECT_LE(record.size(), kZ3950MaxRecordBytes);
    EXPECT_TRUE(r.records.isEmpty());
    EXPECT_FALSE(r.ok && r.emptyRecords == 0);
    // At most a couple of records' worth crossed the wire before the client gave up.
    EXPECT_LT(server.sent.load(), qint64(3) * (16 << 20));
}

// The records come in one present request; one past the limit among them ends the retrieval
// there, keeping those before it.
TEST(Z3950HostileTest, RecordsComeInOnePresentAndOnePastTheLimitEndsThem) {
    struct Case {
        const char* name;
        int hugeAt;
        int records;
    };
    for (const Case& c : {Case{"all small", -1, 30}, Case{"the fourth too large", 3, 3}}) {
        SCOPED_TRACE(c.name);
        HostileServer server(Misbehaviour::WholeAnswers, 1000, c.hugeAt);
        RecordingProgress progress;
        const Z3950Retrieval r =
            retrieveZ3950(server.target(), isbnQuery(QStringLiteral("1")), 30, progress);
        EXPECT_EQ(server.presents.load(), 1);
        EXPECT_EQ(r.records.size(), c.records);
        EXPECT_EQ(r.ok, c.hugeAt < 0) << r.error.toStdString();
        EXPECT_EQ(r.error.isEmpty(), c.hugeAt < 0);
    }
}

// A byte every tenth of a second never lets the silence timeout fire: the retrieval's one
// deadline ends it.
TEST(Z3950HostileTest, ADribblingServerEndsAtTheDeadline) {
    HostileServer server(Misbehaviour::Dribble);
    Z3950Target target = server.target();
    target.timeoutSeconds = 5;
    target.totalSeconds = 2;
    RecordingProgress progress;
    QElapsedTimer clock;
    clock.start();
    const Z3950Retrieval r = retrieveZ3950(target, isbnQuery(QStringLiteral("1")), 30, progress);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

} // namespace cangshu::test
