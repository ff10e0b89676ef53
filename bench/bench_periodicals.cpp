// The periodical window's listing through the logic layer on 1,000,000 periodical issues:
// showing the window (count, counters and the first page) and page steps, on SQLite or, with
// CANGSHU_BENCH_PG set to a server's connection string, on PostgreSQL. The library is made
// once by the generator and kept ($CANGSHU_BENCH_DIR, or a database of that server).
#include "support/BenchHome.h"

#include "catalogue/BookList.h"
#include "core/Config.h"
#include "core/Generate.h"
#include "core/Schema.h"
#include "core/Seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace cangshu;

namespace {

constexpr qint64 kIssues = 1'000'000;

void fill(Database& db) {
    std::fprintf(stderr, "making %lld periodical issues ...\n", kIssues);
    {
        Transaction tx(db);
        createSchema(db);
        seedNewDatabase(db);
        tx.commit();
    }
    GenerateOptions o;
    o.periodicals = kIssues;
    generateData(db, o, {});
}

std::unique_ptr<Database> sqliteLibrary() {
    QString base = qEnvironmentVariable("CANGSHU_BENCH_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp/cangshu-bench");
    const QString file = QStringLiteral("%1/qk%2/library.db").arg(base).arg(kIssues);
    QString error;
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString temp = file + QStringLiteral(".part");
        QFile::remove(temp);
        {
            auto db = Database::openSqlite(temp, true, &error);
            if (!db)
                throw DatabaseError(error, {});
            fill(*db);
            db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QFile::rename(temp, file);
    }
    auto db = Database::openSqlite(file, false, &error);
    if (!db)
        throw DatabaseError(error, {});
    bench::addMissingIndexes(*db);
    return db;
}

Database& db() {
    static std::unique_ptr<Database> library = [] {
        const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
        GenerateOptions o;
        o.periodicals = kIssues;
        return server.isEmpty() ? sqliteLibrary() : bench::postgresLibrary(server, o);
    }();
    static const bool closed = (bench::closeAtExit(library), true);
    Q_UNUSED(closed);
    return *library;
}

const ItemKind& kind() {
    return ItemKind::periodicals();
}

int pageSize() {
    return db().scalar(QStringLiteral("select [分页记录] from [参数设置]"), {}, 100).toInt();
}

// What the window does when it is shown: count, counters, first page.
void BM_ShowWindow(benchmark::State& state) {
    BookPager pager(db(), kind());
    for (auto _ : state) {
        pager.reset({}, pageSize());
        benchmark::DoNotOptimize(bookCounters(db(), {}, state.range(0) == 1, {}, kind()));
        benchmark::DoNotOptimize(pager.first());
    }
}
// Arg 1: one copy to a row (一对一), arg 0: counts per row.
BENCHMARK(BM_ShowWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state) {
    BookPager pager(db(), kind());
    pager.reset({}, pageSize());
    pager.go(pager.pages() / 2);
    for (auto _ : state) {
        if (pager.page() >= pager.pages() - 1) {
            state.PauseTiming();
            pager.go(pager.pages() / 2);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(pager.next());
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

void BM_PreviousPage(benchmark::State& state) {
    BookPager pager(db(), kind());
    pager.reset({}, pageSize());
    pager.go(pager.pages() / 2);
    for (auto _ : state) {
        if (pager.page() <= 2) {
            state.PauseTiming();
            pager.go(pager.pages() / 2);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(pager.previous());
    }
}
BENCHMARK(BM_PreviousPage)->Unit(benchmark::kMillisecond);

void BM_LastPage(benchmark::State& state) {
    BookPager pager(db(), kind());
    pager.reset({}, pageSize());
    for (auto _ : state)
        benchmark::DoNotOptimize(pager.last());
}
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond);

} // namespace
