// Several processes lend and return the same few copies at once, then the books and the
// open loans are checked against each other: no copy lent twice, and every title's shelf
// count equal to its stock less its open loans. Prints the throughput, the refused attempts
// (and where they were refused) and the desks' process switches a commit, the CPU time the
// desks (and on PostgreSQL their server sessions) used, the load average, the share of the
// cores a virtual machine's host took meanwhile, and on PostgreSQL how many of the copies'
// updates were made in place and where the desks' server sessions spent the run (sampled
// from pg_stat_activity).
//
// The desks are measured working, as a library's desks work all day: each process starts,
// connects and works for a second to warm its connection (statements prepared, the server
// session's caches filled), then all begin the measured seconds together on a signal. Commits,
// CPU time and switches count from that signal only.
//
//   bench_circulation_stress [--engine sqlite|postgresql] [--processes 4] [--seconds 30]
//                            [--readers shared|own] [--numbers 30] [--copies 1|3]
//
// With shared readers (the default, the hard case) every desk serves the same 12 readers, so
// desks queue for the same readers' rows as well as for the same copies; with own readers
// each desk serves three readers of its own, as desks of a library serve different people,
// and only the copies are shared. --numbers sets how many numbers (titles) the desks draw
// from: the default 30 makes every desk want the same few copies; a library's thousands of
// copies (say --numbers 3000) let desks meet on one only now and then. Each number stands for
// one copy and then for three; --copies runs one of the two only.
//
// PostgreSQL needs CANGSHU_BENCH_PG, a libpq connection string of a server where a scratch
// database may be created.
#include "circulation/LendingDesk.h"
#include "circulation/ReturnDesk.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "support/BenchHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

using namespace cangshu;
using cangshu::bench::openTarget;

namespace {

constexpr int kReaders = 12;
constexpr int kStock = 3;      // copies of each title when one number stands for several copies
constexpr int kOwnReaders = 3; // readers of each desk when desks serve their own

QString readerNumber(int i) {
    return QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
}
// The readers a desk serves: the shared ones, or its own (desk >= 0).
QString readerOf(int desk, int i) {
    return desk < 0 ? readerNumber(i) : QStringLiteral("D%1-%2").arg(desk).arg(i);
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The CPU time a process has used so far (another's, read from /proc); 0 when unreadable.
double processCpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString stat = QString::fromLatin1(f.readAll());
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QStringList f2 = stat.mid(stat.lastIndexOf(u')') + 2).split(u' ');
    if (f2.size() < 13)
        return 0;
    return double(f2[11].toLongLong() + f2[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The machine's CPU time so far and the part of it its host took (steal), in clock ticks, from
// /proc/stat; zeros when unreadable. On a virtual machine the host's share swings the figures.
std::pair<qint64, qint64> machineTicks() {
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    const QStringList cpu = QString::fromLatin1(f.readLine()).simplified().split(u' ');
    if (cpu.size() < 9 || cpu[0] != QLatin1String("cpu"))
        return {0, 0};
    qint64 total = 0;
    for (int i = 1; i <= 8; ++i) // user nice system idle iowait irq softirq steal
        total += cpu[i].toLongLong();
    return {total, cpu[8].toLongLong()};
}

QString bookNumber(int i) {
    return QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
}

void prepare(Database& db, bool oneToOne, int ownReaderDesks, int books) {
    Transaction tx(db);
    createSchema(db);
    seedNewDatabase(db);
    db.execute(QStringLiteral("update [参数设置] set [一对一]=?"), {oneToOne ? 1 : 0});
    db.execute(QStringLiteral("insert into [读者类型] ([类型名称], [书籍每日租金], [书籍超期罚款], "
                              "[无限制]) values ('压力', 0.1, 0.2, '是')"));
    QStringList readers;
    for (int i = 0; i < kReaders; ++i)
        readers << readerNumber(i);
    for (int d = 0; d < ownReaderDesks; ++d)
        for (int i = 0; i < kOwnReaders; ++i)
            readers << readerOf(d, i);
    for (const QString& r : std::as_const(readers))
        db.execute(QStringLiteral("insert into [读者资料] ([读者编号], [读者姓名], [读者类型], "
                                  "[借阅次数]) values (?, '读者', '压力', 0)"),
                   {r});
    const int stock = oneToOne ? 1 : kStock;
    for (int i = 0; i < books; ++i)
        db.execute(
            QStringLiteral("insert into [书籍资料] ([书籍编号], [书籍名称], [在馆状态], "
                           "[馆内剩余], [藏书总量], [借出次数]) values (?, '书', '在馆', ?, ?, 0)"),
            {bookNumber(i), stock, stock});
    tx.commit();
}

// Where an attempt was refused: when the desk looked (nothing left to lend to the reader, or
// nothing on loan to take back), or at the commit (another desk took a copy or brought back a
// loan meanwhile).
enum Refusal { LendLooked, LendCommitted, ReturnLooked, ReturnCommitted, kRefusals };

struct DeskCounts {
    qint64 lends = 0, returns = 0, errors = 0;
    qint64 refused[kRefusals] = {};
    qint64 refusedInAll() const {
        return std::accumulate(std::begin(refused), std::end(refused), qint64(0));
    }
};

// One workstation until the deadline: lends one to three random copies or takes back a
// reader's loans. A desk number >= 0 serves that desk's own readers.
DeskCounts workAtDesk(Database& db, const DeskSettings& settings, QRandomGenerator& rng,
                      int deskNumber, int books, const QDeadlineTimer& deadline) {
    DeskCounts c;
    while (!deadline.hasExpired()) {
        const QString reader =
            readerOf(deskNumber, rng.bounded(deskNumber < 0 ? kReaders : kOwnReaders));
        try {
            if (rng.bounded(100) < 60) {
                LendingDesk desk(db, ItemKind::books(), settings);
                if (!desk.identifyReader(reader).ok)
                    continue;
                const int n = 1 + rng.bounded(3);
                for (int i = 0; i < n; ++i)
                    desk.addItem(ItemSearch::ByNumber, bookNumber(rng.bounded(books)));
                if (desk.pending().isEmpty())
                    ++c.refused[LendLooked];
                else if (desk.commit().ok)
                    ++c.lends;
                else
                    ++c.refused[LendCommitted];
            } else {
                ReturnDesk desk(db, ItemKind::books(), settings);
                if (!desk.identifyReader(reader).ok)
                    ++c.refused[ReturnLooked];
                else if (desk.commit().ok)
                    ++c.returns;
                else
                    ++c.refused[ReturnCommitted];
            }
        } catch (const DatabaseError& e) {
            ++c.errors;
            std::fprintf(stderr, "worker error: %s\n", qPrintable(e.message()));
        }
    }
    return c;
}

constexpr int kWarmUpMs = 1000;

// This process's CPU seconds and switches so far.
std::pair<double, qint64> ownUsage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            qint64(u.ru_nvcsw) + qint64(u.ru_nivcsw)};
}

bool awaitLine(const char* expected) {
    char line[64];
    return std::fgets(line, sizeof line, stdin) &&
           std::strncmp(line, expected, std::strlen(expected)) == 0;
}

// A desk process: warms up, says "ready <server pid>", waits for "go", works the measured
// seconds, prints its counts, CPU and switches, and keeps its connection until "quit" so that
// its server session can still be read.
int worker(const QString& engine, const QString& target, int seconds, quint32 seed, int desk,
           int books) {
    auto db = openTarget(engine, target);
    const DeskSettings settings = loadDeskSettings(*db, QStringLiteral("admin"));
    QRandomGenerator rng(seed);
    workAtDesk(*db, settings, rng, desk, books, QDeadlineTimer(kWarmUpMs));
    const qint64 serverPid =
        db->isPostgres() ? db->scalar(QStringLiteral("select pg_backend_pid()"), {}, 0).toLongLong()
                         : 0;
    std::printf("ready %lld\n", serverPid);
    std::fflush(stdout);
    if (!awaitLine("go"))
        return 1;
    const auto [cpuBefore, switchesBefore] = ownUsage();
    const DeskCounts c =
        workAtDesk(*db, settings, rng, desk, books, QDeadlineTimer(seconds * 1000));
    const auto [cpuAfter, switchesAfter] = ownUsage();
    std::printf("%lld %lld %lld %lld %lld %lld %lld %.6f %lld\n", c.lends, c.returns,
                c.refused[LendLooked], c.refused[LendCommitted], c.refused[ReturnLooked],
                c.refused[ReturnCommitted], c.errors, cpuAfter - cpuBefore,
                switchesAfter - switchesBefore);
    std::fflush(stdout);
    awaitLine("quit");
    return 0;
}

// A line the process prints, without its end; empty when it ends or says nothing for a minute.
QString lineFrom(QProcess* p) {
    while (!p->canReadLine())
        if (!p->waitForReadyRead(60000))
            return {};
    return QString::fromUtf8(p->readLine()).trimmed();
}

bool runMode(const QString& engine, int processes, int seconds, bool oneToOne, bool ownReaders,
             int books) {
    const bench::ScratchLibrary scratch(
        engine, QStringLiteral("cangshu_stress_%1").arg(QCoreApplication::applicationPid()));
    const QString target = scratch.target();
    bool good = true;
    {
        auto db = openTarget(engine, target);
        prepare(*db, oneToOne, ownReaders ? processes : 0, books);
        QList<QProcess*> workers;
        for (int i = 0; i < processes; ++i) {
            auto* p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), engine, target, QString::number(seconds),
                      QString::number(1000 + i), QString::number(ownReaders ? i : -1),
                      QString::number(books)});
            workers << p;
        }
        DeskCounts t;
        // The desks' server processes and the CPU time they had used when the desks began.
        QMap<qint64, double> serverCpu;
        QList<QProcess*> working;
        for (QProcess* p : std::as_const(workers)) {
            const QString ready = lineFrom(p);
            if (!ready.startsWith(QLatin1String("ready "))) {
                ++t.errors;
                continue;
            }
            working << p;
            if (const qint64 pid = ready.mid(6).toLongLong(); pid > 0)
                serverCpu[pid] = 0;
        }
        for (auto it = serverCpu.begin(); it != serverCpu.end(); ++it)
            it.value() = processCpuSeconds(it.key());
        const QString loadBefore = loadAverage();
        const auto [ticksBefore, stealBefore] = machineTicks();
        // Written at once: a QProcess otherwise sends what it was given only from an event loop.
        for (QProcess* p : std::as_const(working)) {
            p->write("go\n");
            p->waitForBytesWritten(-1);
        }
        // Where the desks' server sessions are while they work: sampled four times a second.
        QMap<QString, qint64> where;
        QMap<QString, qint64>
            waitingOn; // sessions waiting for a row lock, by the row's table's oid
        qint64 samples = 0;
        if (Database* admin = scratch.admin()) {
            // Adds a sample's count per first column to `into`.
            const auto add = [&](const QString& sql, QMap<QString, qint64>& into) {
                for (const QSqlRecord& r : admin->rows(sql, {scratch.name()}))
                    into[r.value(0).toString()] += r.value(1).toLongLong();
            };
            QDeadlineTimer sampling(seconds * 1000);
            while (!sampling.hasExpired()) {
                try {
                    add(QStringLiteral("select state || coalesce(' ' || wait_event_type || ':' || "
                                       "wait_event, ''), count(*) from pg_stat_activity where "
                                       "datname = ? and pid <> pg_backend_pid() and "
                                       "backend_type = 'client backend' group by 1"),
                        where);
                    // A session waiting for a row holds or awaits the lock of that row's tuple.
                    add(QStringLiteral("select l.relation, count(distinct l.pid) from pg_locks l "
                                       "join pg_stat_activity a on a.pid = l.pid where "
                                       "l.locktype = 'tuple' and a.datname = ? and "
                                       "a.wait_event_type = 'Lock' group by 1"),
                        waitingOn);
                    ++samples;
                } catch (const DatabaseError&) {
                    // The server went away (restarted during the run): no sample this time.
                }
                QThread::msleep(250);
            }
        }
        double deskCpu = 0;
        qint64 switches = 0;
        for (QProcess* p : std::as_const(working)) {
            const QStringList f = lineFrom(p).split(u' ');
            if (f.size() == 9) {
                t.lends += f[0].toLongLong();
                t.returns += f[1].toLongLong();
                for (int r = 0; r < kRefusals; ++r)
                    t.refused[r] += f[2 + r].toLongLong();
                t.errors += f[6].toLongLong();
                deskCpu += f[7].toDouble();
                switches += f[8].toLongLong();
            } else {
                ++t.errors;
            }
        }
        const auto [ticksAfter, stealAfter] = machineTicks();
        double sessionsCpu = 0;
        for (auto it = serverCpu.cbegin(); it != serverCpu.cend(); ++it)
            sessionsCpu += processCpuSeconds(it.key()) - it.value();
        for (QProcess* p : std::as_const(workers)) {
            p->write("quit\n");
            p->waitForBytesWritten(-1);
            p->waitForFinished(-1);
            delete p;
        }

        const int doubled =
            db->scalar(QStringLiteral("select count(*) from (select [书籍索引] from [书籍借阅清单] "
                                      "group by [书籍索引] having count(*)>1) d"),
                       {}, 0)
                .toInt();
        const int statusWrong =
            db->scalar(QStringLiteral(
                           "select count(*) from [书籍资料] b where ([在馆状态]='借出') <> "
                           "exists (select 1 from [书籍借阅清单] l where l.[书籍索引]=b.[ID])"),
                       {}, 0)
                .toInt();
        const int stockWrong =
            db->scalar(QStringLiteral("select count(*) from [书籍资料] b where [馆内剩余] < 0 or "
                                      "[馆内剩余] + (select count(*) from [书籍借阅清单] l where "
                                      "l.[书籍索引]=b.[ID]) <> [藏书总量]"),
                       {}, 0)
                .toInt();
        const int open =
            db->scalar(QStringLiteral("select count(*) from [书籍借阅清单]"), {}, 0).toInt();
        const bool consistent = oneToOne ? doubled == 0 && statusWrong == 0 : stockWrong == 0;
        good = consistent && t.errors == 0;
        std::printf("%s %s, %s readers, %d numbers, %d processes, %d s: %lld lending commits, "
                    "%lld return commits (%.1f commits/s), %lld refused, %lld database errors, %d "
                    "loans open; copies lent twice: %d, wrong status: %d, wrong shelf counts: %d "
                    "-> %s\n",
                    qPrintable(engine), oneToOne ? "one-to-one" : "one-to-many",
                    ownReaders ? "own" : "shared", books, processes, seconds, t.lends, t.returns,
                    double(t.lends + t.returns) / seconds, t.refusedInAll(), t.errors, open,
                    oneToOne ? doubled : 0, oneToOne ? statusWrong : 0, oneToOne ? 0 : stockWrong,
                    good ? "consistent" : "INCONSISTENT");
        const qint64 commits = std::max<qint64>(1, t.lends + t.returns);
        std::printf("  per commit: %.2f refused attempts, %.1f switches of a desk's process\n",
                    double(t.refusedInAll()) / commits, double(switches) / commits);
        std::printf("  refused: %lld lends with no copy left on the shelf when the desk looked, "
                    "%lld at the commit (a copy taken meanwhile); %lld returns with nothing on "
                    "loan, %lld at the commit (brought back meanwhile)\n",
                    t.refused[LendLooked], t.refused[LendCommitted], t.refused[ReturnLooked],
                    t.refused[ReturnCommitted]);
        std::printf("  CPU: desks %.1f s (%.2f ms a commit)", deskCpu, deskCpu * 1000 / commits);
        if (!serverCpu.isEmpty())
            std::printf(", their server sessions %.1f s (%.2f ms a commit)", sessionsCpu,
                        sessionsCpu * 1000 / commits);
        std::printf("; load average %s before, %s after", qPrintable(loadBefore),
                    qPrintable(loadAverage()));
        if (ticksAfter > ticksBefore)
            std::printf("; the host took %.0f %% of the cores",
                        100.0 * double(stealAfter - stealBefore) /
                            double(ticksAfter - ticksBefore));
        std::printf("\n");
        if (db->isPostgres()) {
            // An update that changes an indexed column writes a new entry into every index of
            // the table; only one that changes none stays on its page (a HOT update).
            const std::optional<QSqlRecord> u = db->row(
                QStringLiteral("select n_tup_upd, n_tup_hot_upd from pg_stat_user_tables where "
                               "relname = ?"),
                {ItemKind::books().itemTable});
            if (u)
                std::printf("  updates of the copies' rows: %lld, of them without new index "
                            "entries (HOT): %lld\n",
                            u->value(0).toLongLong(), u->value(1).toLongLong());
        }
        if (samples > 0) {
            // Sessions per sample in each state: "idle in transaction" is a desk working (or
            // waiting for a core) between its statements, "active" with a wait is the server
            // waiting for a lock or I/O, "idle" a desk between commands.
            QList<std::pair<qint64, QString>> shares;
            for (auto it = where.cbegin(); it != where.cend(); ++it)
                shares.append({it.value(), it.key()});
            std::sort(shares.rbegin(), shares.rend());
            std::printf("  sessions by state (mean of %lld samples):", samples);
            for (const auto& [n, state] : std::as_const(shares))
                std::printf(" %s %.2f;", qPrintable(state), double(n) / samples);
            std::printf("\n  sessions waiting for a row lock, by table:");
            for (auto it = waitingOn.cbegin(); it != waitingOn.cend(); ++it)
                std::printf(" %s %.2f;",
                            qPrintable(db->scalar(QStringLiteral("select relname from pg_class "
                                                                 "where oid = ?::oid"),
                                                  {it.key()})
                                           .toString()),
                            double(it.value()) / samples);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return good;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 7 && args[0] == QLatin1String("--worker"))
            return worker(args[1], args[2], args[3].toInt(), args[4].toUInt(), args[5].toInt(),
                          args[6].toInt());
        QString engine = QStringLiteral("sqlite");
        bool ownReaders = false;
        int processes = 4, seconds = 30, books = 30;
        QList<bool> modes{true, false}; // one copy a number, then three
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--engine"))
                engine = args[i + 1];
            else if (args[i] == QLatin1String("--processes"))
                processes = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--seconds"))
                seconds = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--readers"))
                ownReaders = args[i + 1] == QLatin1String("own");
            else if (args[i] == QLatin1String("--copies"))
                modes = {args[i + 1] == QLatin1String("1")};
            else if (args[i] == QLatin1String("--numbers"))
                books = std::max(1, args[i + 1].toInt());
        }
        bool good = true;
        for (bool oneToOne : std::as_const(modes))
            good = runMode(engine, processes, seconds, oneToOne, ownReaders, books) && good;
        return good ? 0 : 1;
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 3;
    }
}
