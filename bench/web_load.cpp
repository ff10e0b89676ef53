// Readers at the web catalogue, on loopback, for a fixed time: searchers looking up two-character
// terms and borrowers reserving, cancelling and renewing, all at once against one cangshu-web
// server in this process. Prints the latencies (p50, p95, p99) and checks afterwards that no copy
// was reserved twice and that every reserved copy is held by exactly one reservation.
//
//   bench_web_load [--engine postgresql|sqlite] [--seconds 60] [--searchers 100]
//                  [--borrowers 20] [--books 20000] [--think MS]
//
// Each client waits a random 0 to 2×MS milliseconds between requests (default 500: a reader
// reading the page); --think 0 sends as fast as the server answers. PostgreSQL needs
// CANGSHU_BENCH_PG, a libpq connection string of a server where a scratch database may be made.
#include "core/Generate.h"
#include "core/Password.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "support/BenchHome.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace cangshu;

namespace {

// Defaults for a run; main overwrites each one named on the command line, and a value that is not
// a number becomes 0 through QString::toInt.
struct Options {
    QString engine = QStringLiteral("postgresql");
    int seconds = 60;
    int searchers = 100;
    int borrowers = 20;
    int books = 20000;
    int thinkMs = 500;
};

// Latencies of one kind of request, gathered from every client.
class Samples {
public:
    // Every client thread of one kind adds to the same Samples, so each add takes the lock.
    void add(double ms) {
        std::lock_guard lock(m_mutex);
        m_ms.push_back(ms);
    }
    // Sorts the samples in place and takes the value at q × (n − 1), rounded down; with no samples
    // it says "none" rather than indexing an empty vector.
    QString summary() {
        std::lock_guard lock(m_mutex);
        if (m_ms.empty())
            return QStringLiteral("none");
        std::sort(m_ms.begin(), m_ms.end());
        // With 11 samples p50 is index 5, p95 is index int(9.5) = 9 and p99 index int(9.9) = 9:
        // few samples make p95 and p99 the same value.
        const auto at = [&](double q) { return m_ms[size_t(q * double(m_ms.size() - 1))]; };
        return QStringLiteral("%1 requests, p50 %2 ms, p95 %3 ms, p99 %4 ms")
            .arg(m_ms.size())
            .arg(at(0.50), 0, 'f', 1)
            .arg(at(0.95), 0, 'f', 1)
            .arg(at(0.99), 0, 'f', 1);
    }
    // The same rounded-down 95th percentile as summary(), but 0 when there are no samples.
    double p95() {
        std::lock_guard lock(m_mutex);
        std::sort(m_ms.begin(), m_ms.end());
        return m_ms.empty() ? 0 : m_ms[size_t(0.95 * double(m_ms.size() - 1))];
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_ms;
};

// Shared by every client thread, hence atomic: refused answers are expected under the library's
// rules, while errors make the run fail.
struct Counts {
    std::atomic<qint64> refused{0}; // the system said no (4xx): part of the work
    std::atomic<qint64> errors{0};  // 5xx or no answer
};

// The library: generated books and readers, the borrowers with a web password.
QStringList prepare(Database& db, const Options& o) {
    createSchema(db);
    seedNewDatabase(db);
    GenerateOptions size;
    size.books = o.books;
    // At least 200 readers are generated, so that the query below can pick its borrowers among
    // those with the normal status.
    size.readers = std::max(200, o.borrowers);
    // One book in twenty is lent, e.g. 1,000 loans for the default 20,000 books, so that borrowers
    // have loans to renew.
    size.loans = o.books / 20;
    // A fixed seed makes each run generate the same library.
    size.seed = 7;
    generateData(db, size);
    // Terms readers type: two characters out of the catalogue's titles.
    QStringList terms;
    // Terms come from the first 400 titles by ID, so at most 400 terms.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select [书籍名称] from [书籍资料] order by [ID] limit 400"))) {
        const QString title = r.value(0).toString();
        // The start is drawn from 0 to size − 2 so that two characters always fit: a
        // five-character title starts at 0, 1, 2 or 3.
        if (title.size() >= 2)
            terms << title.mid(int(QRandomGenerator::global()->bounded(title.size() - 1)), 2);
    }
    // Hashed once and shared by every borrower, which logs in with this same password.
    const QString hash = hashPassword(QStringLiteral("load-test"));
    const auto readers = db.rows(QStringLiteral("select [读者编号] from [读者资料] where "
                                                "[读者状态]='正常' order by [ID] limit ?"),
                                 {o.borrowers});
    for (const QSqlRecord& r : readers)
        db.execute(QStringLiteral("insert into [%1] ([读者编号], [密码]) values (?, ?)")
                       .arg(kReaderPasswordTable),
                   {r.value(0), hash});
    QStringList out;
    for (const QSqlRecord& r : readers)
        out << r.value(0).toString();
    std::printf("library: %d books, %lld readers, %d of them borrowing on the web\n", o.books,
                size.readers, int(out.size()));
    // The empty string is the separator main looks for with indexOf.
    return terms.isEmpty() ? QStringList{QStringLiteral("书")} : out << QString() << terms;
}

// Milliseconds since t, as a fraction, for the latency samples.
double since(const std::chrono::steady_clock::time_point& t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Waits a uniform 0 to 2 × ms milliseconds, bounds included, so the mean is ms: with 500, between
// 0 and 1,000 ms.
void think(QRandomGenerator& rng, int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(rng.bounded(2 * ms + 1)));
}

// No answer, or a body that is not a JSON object, gives an empty object, so later lookups yield
// empty strings, zeros and empty arrays.
QJsonObject jsonOf(const httplib::Result& r) {
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// Counts an answer: an error when the server failed or did not answer.
bool answered(const httplib::Result& r, Counts& c) {
    if (!r || r->status >= 500) {
        ++c.errors;
        if (r)
            std::fprintf(stderr, "server error %d: %s\n", r->status, r->body.c_str());
        return false;
    }
    if (r->status >= 400)
        ++c.refused;
    return true;
}

// Built once and copied by callers that add a cookie.
const httplib::Headers& json() {
    static const httplib::Headers h{{"Accept", "application/json"}};
    return h;
}

// Loops until the shared deadline, timing each search; a third of them (rng.bounded(3) == 0) also
// ask for copies on the shelf only.
void searcher(int port, const QStringList& terms, const Options& o, quint32 seed,
              const QDeadlineTimer& deadline, Samples& samples, Counts& counts) {
    QRandomGenerator rng(seed);
    httplib::Client client("127.0.0.1", port);
    // A request with no answer within 30 seconds comes back empty and answered() counts it as an
    // error.
    client.set_read_timeout(30);
    while (!deadline.hasExpired()) {
        const QString term = terms.at(int(rng.bounded(qsizetype(terms.size()))));
        std::string path = "/search?q=" + QUrl::toPercentEncoding(term).toStdString();
        if (rng.bounded(3) == 0)
            path += "&shelf=1";
        const auto t = std::chrono::steady_clock::now();
        const auto r = client.Get(path.c_str(), json());
        if (answered(r, counts))
            samples.add(since(t));
        think(rng, o.thinkMs);
    }
}

// Logs in once, then loops: reads its account, then renews, cancels or reserves, timing only those
// posts into samples.
void borrower(int port, const QString& reader, const QStringList& terms, const Options& o,
              quint32 seed, const QDeadlineTimer& deadline, Samples& samples, Counts& counts) {
    QRandomGenerator rng(seed);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30);
    std::string cookie;
    // Every request carries the session cookie once one has been received.
    const auto headers = [&] {
        httplib::Headers h = json();
        if (!cookie.empty())
            h.emplace("Cookie", "cangshu_session=" + cookie);
        return h;
    };
    // Keeps the text between the first '=' and the first ';' of Set-Cookie: "cangshu_session=abc;
    // Path=/" gives "abc".
    const auto keepCookie = [&](const httplib::Result& r) {
        if (r && r->has_header("Set-Cookie")) {
            const std::string set = r->get_header_value("Set-Cookie");
            cookie = set.substr(set.find('=') + 1, set.find(';') - set.find('=') - 1);
        }
    };
    const auto post = [&](const char* path, const std::string& body) {
        const auto t = std::chrono::steady_clock::now();
        const auto r = client.Post(path, headers(), body, "application/x-www-form-urlencoded");
        if (answered(r, counts))
            samples.add(since(t));
    };
    // The login page gives the session cookie and the form token that the login post must send
    // back.
    auto r = client.Get("/login", headers());
    keepCookie(r);
    std::string token = jsonOf(r).value(QStringLiteral("token")).toString().toStdString();
    r = client.Post("/login", headers(),
                    "token=" + token + "&reader=" + QUrl::toPercentEncoding(reader).toStdString() +
                        "&password=load-test",
                    "application/x-www-form-urlencoded");
    keepCookie(r);
    // Login is expected to answer with a 303 redirect; otherwise this borrower counts one error
    // and stops, and the run is reported inconsistent.
    if (!r || r->status != 303) {
        ++counts.errors;
        return;
    }
    while (!deadline.hasExpired()) {
        // Reading the account is neither timed nor counted; it refreshes the token that every post
        // must carry.
        const QJsonObject account = jsonOf(client.Get("/account", headers()));
        token = account.value(QStringLiteral("token")).toString().toStdString();
        const QJsonArray reservations = account.value(QStringLiteral("reservations")).toArray();
        const QJsonArray loans = account.value(QStringLiteral("loans")).toArray();
        QJsonObject renewable;
        // The last renewable loan in the list is the one renewed.
        for (const QJsonValue& l : loans)
            if (l.toObject().value(QStringLiteral("renewable")).toBool())
                renewable = l.toObject();
        // 0–1 renews (20 %), 2–4 cancels (30 %), the rest reserves; a choice with nothing to act
        // on falls through, e.g. 1 with no renewable loan cancels if there is a reservation, else
        // reserves.
        const int choice = int(rng.bounded(10));
        if (choice < 2 && !renewable.isEmpty()) {
            post("/renew", "token=" + token + "&kind=" +
                               renewable.value(QStringLiteral("kind")).toString().toStdString() +
                               "&loan=" +
                               QString::number(renewable.value(QStringLiteral("loan")).toInteger())
                                   .toStdString());
        } else if (choice < 5 && !reservations.isEmpty()) {
            const qint64 id = reservations.at(int(rng.bounded(qsizetype(reservations.size()))))
                                  .toObject()
                                  .value(QStringLiteral("id"))
                                  .toInteger();
            post("/reserve/cancel", "token=" + token + "&id=" + std::to_string(id));
        } else {
            // Reserve something on the shelf that a search finds (others may be quicker).
            const QString term = terms.at(int(rng.bounded(qsizetype(terms.size()))));
            // The search that finds something to reserve is not timed; another borrower may
            // reserve the same copy first, which is then refused.
            const QJsonArray items = jsonOf(client.Get(("/search?kind=book&shelf=1&q=" +
                                                        QUrl::toPercentEncoding(term).toStdString())
                                                           .c_str(),
                                                       headers()))
                                         .value(QStringLiteral("items"))
                                         .toArray();
            if (!items.isEmpty()) {
                const qint64 id = items.at(int(rng.bounded(qsizetype(items.size()))))
                                      .toObject()
                                      .value(QStringLiteral("id"))
                                      .toInteger();
                post("/reserve", "token=" + token + "&kind=book&id=" + std::to_string(id));
            }
        }
        think(rng, o.thinkMs);
    }
}

} // namespace

// Options come in name–value pairs; an unknown name is skipped along with its value.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString name = args[i], value = args[i + 1];
        if (name == QLatin1String("--engine"))
            o.engine = value;
        else if (name == QLatin1String("--seconds"))
            o.seconds = value.toInt();
        else if (name == QLatin1String("--searchers"))
            o.searchers = value.toInt();
        else if (name == QLatin1String("--borrowers"))
            o.borrowers = value.toInt();
        else if (name == QLatin1String("--books"))
            o.books = value.toInt();
        else if (name == QLatin1String("--think"))
            o.thinkMs = value.toInt();
    }
    // Declared outside the block below so that the database and server there are gone before its
    // destructor drops a PostgreSQL scratch database.
    std::unique_ptr<bench::ScratchLibrary> scratch;
    try {
        // The process ID in the name keeps concurrent runs on one server apart.
        scratch = std::make_unique<bench::ScratchLibrary>(
            o.engine, QStringLiteral("cangshu_web_load_%1").arg(app.applicationPid()));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    bool good = false;
    {
        auto db = bench::openTarget(o.engine, scratch->target());
        const QStringList prepared = prepare(*db, o);
        // prepare() put an empty string between the reader numbers and the terms.
        const qsizetype split = prepared.indexOf(QString());
        const QStringList readers = prepared.mid(0, split), terms = prepared.mid(split + 1);

        web::WebSettings settings;
        settings.libraryName = QStringLiteral("压力测试");
        const QString source = QStringLiteral(CANGSHU_SOURCE);
        settings.templateFolders = {source + QStringLiteral("/web/templates")};
        settings.staticFolder = source + QStringLiteral("/web/static");
        settings.threads = 16;
        web::WebServer server(*db, settings);
        QString error;
        // Port 0 lets the system choose a free port, which the clients read back through
        // server.port().
        if (!server.bind(QStringLiteral("127.0.0.1"), 0, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 3;
        }
        // run() blocks, so the server serves on its own thread until stop().
        std::thread serving([&] { server.run(); });

        Samples searches, writes;
        Counts counts;
        // One deadline for every client; each finishes its current request and think time before
        // it sees it has expired.
        const QDeadlineTimer deadline(qint64(o.seconds) * 1000);
        std::vector<std::thread> clients;
        // Seeds 100 + i for searchers and 500 + i for borrowers make each client's sequence of
        // choices repeatable.
        for (int i = 0; i < o.searchers; ++i)
            clients.emplace_back(searcher, server.port(), std::cref(terms), std::cref(o), 100 + i,
                                 std::cref(deadline), std::ref(searches), std::ref(counts));
        // One borrower per reader prepare() found, which can be fewer than --borrowers.
        for (int i = 0; i < int(readers.size()); ++i)
            clients.emplace_back(borrower, server.port(), readers.at(i), std::cref(terms),
                                 std::cref(o), 500 + i, std::cref(deadline), std::ref(writes),
                                 std::ref(counts));
        // All clients end before the server stops, so no request is cut off by the stop.
        for (std::thread& t : clients)
            t.join();
        server.stop();
        serving.join();

        // Copies that more than one reservation row points at.
        const int doubled = db->scalar(QStringLiteral("select count(*) from (select [书籍索引] "
                                                      "from [读者预定] group by [书籍索引] having "
                                                      "count(*)>1) d"),
                                       {}, 0)
                                .toInt();
        // Copies whose reserved status and the existence of a reservation row disagree: the two
        // truth values are compared with <>, so both directions count.
        const int unheld =
            db->scalar(QStringLiteral("select count(*) from [书籍资料] b where "
                                      "([在馆状态]='已被预定') <> exists (select 1 "
                                      "from [读者预定] x where x.[书籍索引]=b.[ID])"),
                       {}, 0)
                .toInt();
        const int held =
            db->scalar(QStringLiteral("select count(*) from [读者预定]"), {}, 0).toInt();
        // Refusals do not spoil a run; server errors, missing answers or an inconsistent end state
        // do.
        good = counts.errors == 0 && doubled == 0 && unheld == 0;
        std::printf("%s, %d s, %d searchers and %d borrowers, think time 0-%d ms:\n"
                    "  searches: %s\n  reserve/cancel/renew: %s\n"
                    "  refused by the rules: %lld, errors: %lld; reservations held at the end: "
                    "%d, copies reserved twice: %d, reserved copies without (or free copies "
                    "with) a reservation: %d -> %s\n",
                    qPrintable(o.engine), o.seconds, o.searchers, int(readers.size()),
                    2 * o.thinkMs, qPrintable(searches.summary()), qPrintable(writes.summary()),
                    counts.refused.load(), counts.errors.load(), held, doubled, unheld,
                    good ? "consistent" : "INCONSISTENT");
        // The report is on stdout before the server and database are torn down at the end of the
        // block.
        std::fflush(stdout);
    }
    // Exit 0 when consistent, 1 when not; 2 and 3 above mean the scratch library or the server
    // could not be made.
    return good ? 0 : 1;
}
