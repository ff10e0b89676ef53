// Stocktaking on 1,000,000 books (20,000 readers, 50,000 of the books lent: the library the
// catalogue's benchmarks use): one scan answered in the scanning window, a collector's file of
// 100,000 lines, and the list of missing items of a stocktake of the whole library with 950,000
// copies counted. With CANGSHU_BENCH_PG (a libpq connection string) the library is a
// PostgreSQL database on that server.
#include "support/BenchHome.h"

#include "core/SchemaUpgrade.h"
#include "core/Startup.h"
#include "stocktake/CollectorFile.h"
#include "stocktake/StocktakeResults.h"
#include "stocktake/ui/StocktakeScanWindow.h"
#include "widgets/GridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace cangshu;
using namespace Qt::StringLiterals;

namespace {

GenerateOptions size() {
    return bench::catalogueLibrarySize();
}

Database& db() {
    static Database* library = [] {
        Database* d = &bench::library(size());
        // A library made before stocktakes gets their tables.
        upgradeSchema(*d, {});
        std::fprintf(stderr, "library on %s\n", d->isPostgres() ? "PostgreSQL" : "SQLite");
        return d;
    }();
    return *library;
}

// A stocktake of every book under this name, opened once and kept for later runs.
StocktakeInfo wholeLibrary(const QString& name) {
    const QVariant id = db().scalar(
        u"select max([ID]) from [馆藏清点] where [清点名称]=? and [结束日期] is null"_s, {name});
    if (!id.isNull())
        return *loadStocktake(db(), id.toLongLong());
    QElapsedTimer t;
    t.start();
    const OpenedStocktake opened =
        openStocktake(db(), name, {{&ItemKind::books()}, {}, {}, {}}, u"admin"_s);
    if (!opened.ok)
        throw DatabaseError(opened.message, {});
    if (db().isPostgres())
        db().execute(u"ANALYZE"_s);
    std::fprintf(stderr, "%s opened in %lld ms\n", qPrintable(name), t.elapsed());
    return *loadStocktake(db(), opened.id);
}

// Forgets the stocktake's scans, so that each run starts from none counted.
void startAfresh(const StocktakeInfo& s) {
    Transaction tx(db());
    db().execute(u"delete from [清点记录] where [清点ID]=?"_s, {s.id});
    db().execute(u"update [清点项目] set [已清点]=0 where [清点ID]=? and [已清点]<>0"_s, {s.id});
    db().execute(u"update [馆藏清点] set [已清点数]=0,[扫描次数]=0 where [ID]=?"_s, {s.id});
    tx.commit();
}

// About `count` distinct book numbers, shuffled: every n-th book from an offset.
QStringList bookNumbers(int count, quint32 seed) {
    const qint64 books = db().scalar(u"select count(*) from [书籍资料]"_s).toLongLong();
    const qint64 step = std::max<qint64>(1, books / (count + count / 10));
    QStringList all;
    QSqlQuery q =
        db().run(u"select [书籍编号] from [书籍资料] where [ID]%?=?"_s, {step, seed % step});
    while (q.next())
        all << q.value(0).toString();
    QRandomGenerator rng(seed);
    std::shuffle(all.begin(), all.end(), rng);
    return all.mid(0, count);
}

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Per-operation times, reported as p50/p95 counters in milliseconds (`prefix` names them).
void report(benchmark::State& state, std::vector<qint64>& ns, const std::string& prefix = {}) {
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return double(ns[size_t(q * double(ns.size() - 1))]) / 1e6; };
    state.counters[prefix + "p50_ms"] = at(0.50);
    state.counters[prefix + "p95_ms"] = at(0.95);
}

// A number typed into the scanning window and Enter, until its row is painted on top of the
// list and the counter shows it.
void BM_ScanAnswered(benchmark::State& state) {
    const StocktakeInfo s = wholeLibrary(u"bench-scan"_s);
    startAfresh(s);
    StocktakeScanWindow w(db(), Home(), s, u"bench"_s, u"admin"_s);
    w.show();
    QApplication::processEvents();
    const QStringList numbers = bookNumbers(20'000, 1);
    // Wall time, and this thread's CPU time (what the scan costs on a machine not shared).
    std::vector<qint64> ns, cpu;
    int next = 0;
    for (auto _ : state) {
        // One in twenty is a number no book has.
        const QString number =
            next % 20 == 19 ? u"X%1"_s.arg(next) : numbers.at(next % numbers.size());
        ++next;
        QElapsedTimer t;
        t.start();
        const qint64 cpuStart = threadCpuNs();
        w.numberField()->setText(number);
        w.scanEntered();
        w.scanList()->viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
        cpu.push_back(threadCpuNs() - cpuStart);
        if (w.scanList()->topLevelItem(0)->text(1) != number)
            state.SkipWithError("the scan was not listed");
    }
    report(state, ns);
    report(state, cpu, "cpu_");
}
BENCHMARK(BM_ScanAnswered)->Unit(benchmark::kMillisecond)->Iterations(2000);

// A collector's file of 100,000 lines (one in fifty a number no book has), read and loaded in
// one transaction.
void BM_CollectorFile100k(benchmark::State& state) {
    const StocktakeInfo s = wholeLibrary(u"bench-load"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"collector.txt"_s);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QStringList numbers = bookNumbers(100'000, 2);
        for (int i = 0; i < 100'000; ++i)
            f.write((i % 50 == 49 ? u"Y%1"_s.arg(i) : numbers.at(i % numbers.size())).toUtf8() +
                    "\r\n");
    }
    for (auto _ : state) {
        state.PauseTiming();
        startAfresh(s);
        StocktakeScanner scanner(db(), s, u"bench"_s, u"admin"_s);
        state.ResumeTiming();
        const CollectorLoad loaded = loadCollectorFile(scanner, db(), path);
        if (!loaded.ok)
            state.SkipWithError(qPrintable(loaded.message));
        state.counters["counted"] = loaded.counted;
    }
}
BENCHMARK(BM_CollectorFile100k)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// The list of missing items opened as its window opens it: the first rows and the footer's
// count and sums, with 950,000 of the 1,000,000 books counted (marked so directly, every
// twentieth left).
void BM_MissingListOpened(benchmark::State& state) {
    const StocktakeInfo s = wholeLibrary(u"bench-missing"_s);
    if (db().scalar(u"select [已清点数] from [馆藏清点] where [ID]=?"_s, {s.id}).toInt() == 0) {
        Transaction tx(db());
        db().execute(u"update [清点项目] set [已清点]=1 where [清点ID]=? and [ID]%20<>0"_s, {s.id});
        db().execute(u"update [馆藏清点] set [已清点数]=(select count(*) from [清点项目] where "
                     "[清点ID]=? and [已清点]=1) where [ID]=?"_s,
                     {s.id, s.id});
        tx.commit();
        // A stocktake's scans come over days, and autovacuum visits the rows they changed;
        // this one changed them at once.
        if (db().isPostgres())
            db().execute(u"VACUUM ANALYZE [清点项目]"_s);
    }
    const StocktakeList list = stocktakeList(s, StocktakeListKind::Missing);
    GridModel grid(db());
    grid.setColumns(list.columns);
    for (auto _ : state) {
        grid.load(list.query);
        const GridModel::Totals totals = grid.totals();
        if (grid.rowCount() == 0)
            state.SkipWithError("nothing missing");
        state.counters["missing"] = double(totals.rows);
    }
}
BENCHMARK(BM_MissingListOpened)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
