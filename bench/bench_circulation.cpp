// The circulation desk through the logic layer: reader lookup, adding a book by number, a
// five-item lending commit of each kind, and a list-all return with its commit (twenty books,
// five periodicals, five audio-visual items).
// Default library: 100,000 books, 20,000 readers, 15,000 open loans, 500,000 history rows;
// CANGSHU_BENCH_FULL=1 uses 1,000,000 / 200,000 / 150,000 / 5,000,000. Either has 1,000,000
// periodical issues and 200,000 audio-visual items. With CANGSHU_BENCH_PG
// (a libpq connection string) the library is a PostgreSQL database on that server, made
// once by the generator and kept for later runs.
#include "support/BenchHome.h"

#include "circulation/LendingDesk.h"
#include "circulation/ReturnDesk.h"
#include "core/Generate.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace cangshu;

namespace {

// Only the value 1 selects the full sizes; an unset, non-numeric or other value reads as anything
// but 1 and keeps the defaults.
bool full() {
    return qEnvironmentVariableIntValue("CANGSHU_BENCH_FULL") == 1;
}

// Readers, loans and history scale with full(), while periodicals and audio-visual items keep the
// same counts in both sizes. The same options feed both the PostgreSQL library and the SQLite
// home.
GenerateOptions size() {
    GenerateOptions o;
    o.books = full() ? 1'000'000 : 100'000;
    o.readers = full() ? 200'000 : 20'000;
    o.loans = full() ? 150'000 : 15'000;
    o.history = full() ? 5'000'000 : 500'000;
    o.periodicals = 1'000'000;
    o.audioVisual = 200'000;
    return o;
}

// The library is built on the first call and reused by every benchmark. A non-empty
// CANGSHU_BENCH_PG selects PostgreSQL; otherwise startUp opens a SQLite home. If the lambda
// throws, the static is not marked initialized, so a later call tries again. main calls this once
// before the benchmarks and turns a DatabaseError into exit code 1.
Database& db() {
    // pg owns the PostgreSQL library and s owns the SQLite one. library only points into whichever
    // was made, so both must be statics that outlive it.
    static std::unique_ptr<Database> pg;
    static StartupState s;
    static Database* library = [] {
        const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
        if (!server.isEmpty()) {
            pg = bench::postgresLibrary(server, size());
            bench::closeAtExit(pg);
            return pg.get();
        }
        const GenerateOptions o = size();
        s = startUp(bench::libraryHome(o));
        if (!s.library)
            throw DatabaseError(s.errors.join(u' '), {});
        bench::closeAtExit(s);
        return s.library.get();
    }();
    return *library;
}

// The settings are loaded anew from the database on each call, for the operator admin, so every
// desk made here starts from the stored settings.
DeskSettings settings() {
    return loadDeskSettings(db(), QStringLiteral("admin"));
}

// Returns the first column of every row as text, in the order the query gives them.
QStringList column(const QString& sql) {
    QStringList out;
    QSqlQuery q = db().run(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Readers who pass the desk's checks; those of an unlimited type can hold twenty books.
QStringList readers(bool unlimitedType) {
    // The reader must have normal status and either an unlimited flag or an end date not before
    // today. The date comes from the database's today() in ISO form, whose yyyy-MM-dd text
    // compares in date order.
    QString sql = QStringLiteral("select r.[读者编号] from [读者资料] r, [读者类型] t where "
                                 "r.[读者类型]=t.[类型名称] and r.[读者状态]='正常' and "
                                 "(r.[无限制]='是' or r.[截止日期]>='%1')")
                      .arg(db().today().toString(Qt::ISODate));
    if (unlimitedType)
        sql += QStringLiteral(" and t.[无限制]='是'");
    // Ordering by reader number keeps the picks, and the rotation over readers, the same from run
    // to run.
    return column(sql + QStringLiteral(" order by r.[读者编号]"));
}

// Table and column names come from the kind, so one query serves all three kinds. The newest items
// with status 在馆 come first, up to limit.
QStringList shelvedItems(const ItemKind& kind, int limit) {
    return column(QStringLiteral("select [%1] from [%2] where [%3]='在馆' order by [ID] desc "
                                 "limit %4")
                      .arg(kind.numberColumn, kind.itemTable, kind.statusColumn)
                      .arg(limit));
}

QStringList shelvedBooks(int limit) {
    return shelvedItems(ItemKind::books(), limit);
}

// The kind a benchmark's first argument names, by its place among the kinds: 0 books,
// 1 periodicals, 2 audio-visual items.
const ItemKind& kindOf(const benchmark::State& state) {
    // The argument is used as an index into ItemKind::all(), so the registered arguments 0 to 2
    // must stay within that list.
    return *ItemKind::all().at(state.range(0));
}

// Per-operation times, reported as p50/p95 counters in milliseconds.
class Latencies {
public:
    // Samples are kept in nanoseconds and converted to milliseconds only when reported.
    void add(qint64 nanos) { m_ns.push_back(nanos); }
    void report(benchmark::State& state, const std::string& prefix = {}) {
        if (m_ns.empty())
            return;
        std::sort(m_ns.begin(), m_ns.end());
        // Uses the nearest rank at or below the quantile. With 21 samples, p50 is index 10 and p95
        // is index int(0.95·20) = 19. The empty check above keeps size() - 1 from wrapping.
        auto at = [&](double q) { return m_ns[size_t(q * double(m_ns.size() - 1))] / 1e6; };
        state.counters[prefix + "p50_ms"] = at(0.50);
        state.counters[prefix + "p95_ms"] = at(0.95);
    }

private:
    std::vector<qint64> m_ns;
};

// Clears the reader's loans of this kind so the next lending starts from none. If the reader is
// not accepted, nothing is committed.
void returnAll(const QString& reader, const ItemKind& kind = ItemKind::books()) {
    ReturnDesk back(db(), kind, settings());
    if (back.identifyReader(reader).ok)
        back.commit();
}

void BM_ReaderLookup(benchmark::State& state) {
    const QStringList numbers = readers(false);
    LendingDesk desk(db(), ItemKind::books(), settings());
    QRandomGenerator rng(1);
    Latencies lat;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The generator is seeded with 1, so every run looks up the same sequence of readers.
        // SkipWithError marks the run but does not leave the loop.
        const Outcome o = desk.identifyReader(numbers[rng.bounded(numbers.size())]);
        lat.add(t.nsecsElapsed());
        if (!o.ok)
            state.SkipWithError(qPrintable(o.message));
    }
    lat.report(state);
}
BENCHMARK(BM_ReaderLookup)->Unit(benchmark::kMicrosecond);

void BM_AddBookByNumber(benchmark::State& state) {
    const QStringList books = shelvedBooks(5000);
    LendingDesk desk(db(), ItemKind::books(), settings());
    if (!desk.identifyReader(readers(true).first()).ok)
        state.SkipWithError("no reader");
    QRandomGenerator rng(2);
    Latencies lat;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto r = desk.addItem(ItemSearch::ByNumber, books[rng.bounded(books.size())]);
        lat.add(t.nsecsElapsed());
        if (!r.outcome.ok)
            state.SkipWithError(qPrintable(r.outcome.message));
        // Dropping the first pending line after each add keeps the desk's list from growing, so
        // each add meets the same list.
        desk.removePending(0);
    }
    lat.report(state);
}
BENCHMARK(BM_AddBookByNumber)->Unit(benchmark::kMicrosecond);

void BM_LendFiveCommit(benchmark::State& state) {
    const ItemKind& kind = kindOf(state);
    const QStringList people = readers(true);
    const QStringList items = shelvedItems(kind, 500);
    LendingDesk desk(db(), kind, settings());
    Latencies lat;
    int next = 0;
    for (auto _ : state) {
        // Everything up to ResumeTiming is untimed: emptying the reader's loans, identifying the
        // reader and adding five items.
        state.PauseTiming();
        const QString reader = people[next % people.size()];
        returnAll(reader, kind);
        desk.identifyReader(reader);
        for (int i = 0; i < 5; ++i)
            desk.addItem(ItemSearch::ByNumber, items[(next * 5 + i) % items.size()]);
        ++next;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Only the commit is timed, both by the benchmark's real-time clock and by lat.
        const Outcome o = desk.commit();
        lat.add(t.nsecsElapsed());
        state.PauseTiming();
        if (!o.ok)
            state.SkipWithError(qPrintable(o.message));
        // Returning right after the commit puts the items back to 在馆 before the index wraps onto
        // them again.
        returnAll(reader, kind); // the copies go back for the next round
        state.ResumeTiming();
    }
    lat.report(state);
}
BENCHMARK(BM_LendFiveCommit)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: the kind and how many loans the reader holds.
void BM_ReturnLoadAndCommit(benchmark::State& state) {
    const ItemKind& kind = kindOf(state);
    // next is increased before the items are chosen. With 20 loans the first round lends items
    // 20–39, and the 400 items last 20 rounds before wrapping.
    const int count = int(state.range(1));
    const QStringList people = readers(true);
    const QStringList items = shelvedItems(kind, 400);
    Latencies lat, commits;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString reader = people[next++ % people.size()];
        returnAll(reader, kind);
        LendingDesk lend(db(), kind, settings());
        lend.identifyReader(reader);
        for (int i = 0; i < count; ++i)
            lend.addItem(ItemSearch::ByNumber, items[(next * count + i) % items.size()]);
        const Outcome lent = lend.commit();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // The timed part covers making the return desk, listing the reader's loans and committing
        // their return. loaded marks the end of the listing, so commits gets the commit alone.
        ReturnDesk desk(db(), kind, settings());
        const Outcome listed = desk.identifyReader(reader);
        const int rows = int(desk.lines().size());
        const qint64 loaded = t.nsecsElapsed();
        const Outcome back = desk.commit();
        lat.add(t.nsecsElapsed());
        commits.add(t.nsecsElapsed() - loaded);
        // Because returnAll emptied the reader first, the listed rows must equal exactly the loans
        // just lent.
        if (!lent.ok || !listed.ok || !back.ok || rows != count)
            state.SkipWithError("the loans were not listed and returned");
    }
    lat.report(state);
    commits.report(state, "commit_");
}
BENCHMARK(BM_ReturnLoadAndCommit)
    ->ArgNames({"kind", "loans"})
    ->Args({0, 20})
    ->Args({1, 5})
    ->Args({2, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        // Calling db() here builds the library before any benchmark is timed. A DatabaseError from
        // building it ends the program with code 1.
        std::fprintf(stderr, "library on %s\n", db().isPostgres() ? "PostgreSQL" : "SQLite");
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "no library database: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
