// The catalogue's text index at full size, on both engines in alternating rounds: the readers'
// search of a two-character Chinese term (its count and first page of 20), and the book
// window opened (count, counters, first page) and searched by a title or number fragment.
// Library: 1,000,000 books (the full library of bench_catalogue: 20,000 readers, 50,000 open
// loans, 200,000 returns), SQLite, and with CANGSHU_BENCH_PG (a libpq connection string) the
// same on that PostgreSQL server; each made once by the generator and kept. Every round runs
// each engine once in turn; a figure is the median over the rounds (CANGSHU_BENCH_ROUNDS,
// default 7) of that round's percentile, with the rounds' least and greatest.
#include "support/BenchHome.h"

#include "catalogue/BookList.h"
#include "core/CatalogueSearch.h"
#include "core/Startup.h"
#include "listtools/QuickSearch.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>

using namespace cangshu;

namespace {

const QString kKinds = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");

GenerateOptions size() {
    return bench::catalogueLibrarySize();
}

struct Library {
    std::string name;
    Database* db;
};

QList<Library>& libraries() {
    static StartupState sqlite;
    static std::unique_ptr<Database> pg;
    static QList<Library> list = [] {
        QList<Library> out;
        sqlite = startUp(bench::libraryHome(size()));
        if (!sqlite.library)
            throw DatabaseError(sqlite.errors.join(u' '), {});
        bench::closeAtExit(sqlite);
        out.append({"sqlite", sqlite.library.get()});
        const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
        if (!server.isEmpty()) {
            pg = bench::postgresLibrary(server, size());
            bench::closeAtExit(pg);
            out.append({"pg", pg.get()});
        }
        return out;
    }();
    return list;
}

int rounds() {
    const int n = qEnvironmentVariableIntValue("CANGSHU_BENCH_ROUNDS");
    return n > 0 ? n : 7;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

QStringList sample(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.run(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// CPU time of this process (the bench's own work and, on SQLite, the engine's), milliseconds.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs the operation on every input, each engine in turn per round, and reports per engine
// the median over the rounds of each round's percentiles (p50 and p95, milliseconds) and the
// process's CPU per operation.
// `untimed`, where given, runs on each input just before the operation, outside its time.
void alternate(benchmark::State& state, const std::function<QStringList(Database&)>& inputs,
               const std::function<void(Database&, const QString&)>& operation,
               const std::function<void(Database&, const QString&)>& untimed = {}) {
    QList<QStringList> in;
    for (Library& l : libraries()) {
        in << inputs(*l.db);
        for (const QString& i : in.last()) { // caches warm, as on a library in use
            if (untimed)
                untimed(*l.db, i);
            operation(*l.db, i);
        }
    }
    for (auto _ : state) {
        std::vector<std::vector<double>> p50(libraries().size()), p95(libraries().size());
        std::vector<double> cpu(size_t(libraries().size())), runs(size_t(libraries().size()));
        for (int r = 0; r < rounds(); ++r) {
            for (qsizetype e = 0; e < libraries().size(); ++e) {
                std::vector<double> ms;
                const double cpuBefore = processCpuMs();
                for (const QString& i : in[e]) {
                    if (untimed) { // its CPU left out too
                        const double before = processCpuMs();
                        untimed(*libraries()[e].db, i);
                        cpu[size_t(e)] -= processCpuMs() - before;
                    }
                    QElapsedTimer t;
                    t.start();
                    operation(*libraries()[e].db, i);
                    ms.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                cpu[size_t(e)] += processCpuMs() - cpuBefore;
                runs[size_t(e)] += double(ms.size());
                p50[size_t(e)].push_back(percentile(ms, 0.5));
                p95[size_t(e)].push_back(percentile(ms, 0.95));
            }
        }
        for (qsizetype e = 0; e < libraries().size(); ++e) {
            const std::string n = libraries()[e].name;
            const auto& rounds95 = p95[size_t(e)];
            state.counters[n + "_p50_ms"] = percentile(p50[size_t(e)], 0.5);
            state.counters[n + "_p95_ms"] = percentile(rounds95, 0.5);
            state.counters[n + "_p95_min"] = *std::min_element(rounds95.begin(), rounds95.end());
            state.counters[n + "_p95_max"] = *std::max_element(rounds95.begin(), rounds95.end());
            state.counters[n + "_cpu_ms"] = cpu[size_t(e)] / std::max(runs[size_t(e)], 1.0);
        }
    }
}

// The readers' search: how many books the term finds and the first page of them, both from
// the index's keys.
void search(Database& db, const QString& term) {
    const SqlWithParams keys = catalogueSearchKeys(db, ItemKind::books(), term);
    benchmark::DoNotOptimize(
        db.scalar(QStringLiteral("select count(*) from (%1) [k]").arg(keys.sql), keys.params));
    benchmark::DoNotOptimize(db.rows(QStringLiteral("select [ID],[书籍编号],[书籍名称],[作者信息],"
                                                    "[出版社名],[出版日期],[索书号],[存放位置],"
                                                    "[在馆状态] from [书籍资料] where [ID] in (%1 "
                                                    "order by [ID] limit 20) order by [ID]")
                                         .arg(keys.sql),
                                     keys.params));
}

// Two-character Chinese terms: the first two characters of titles (a word of the generator's
// vocabulary, each in about one title in twenty-five).
QStringList twoCharacterTerms(Database& db) {
    QStringList terms;
    for (const QString& t : sample(db, QStringLiteral("select [书籍名称] from [书籍资料] where "
                                                      "[ID] % 997 = 0 limit 400")))
        terms << t.left(2);
    terms.removeDuplicates();
    return terms;
}

void BM_ReadersSearchTwoCharacters(benchmark::State& state) {
    alternate(state, twoCharacterTerms, search);
}
BENCHMARK(BM_ReadersSearchTwoCharacters)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the book window does for a new condition: count, counters, first page.
void listUnder(Database& db, const ListCondition& c) {
    // As the window lists: the counters first, their count of rows given to the pager.
    BookPager pager(db, ItemKind::books());
    const BookCounters counters = bookCounters(db, c, true, kKinds);
    pager.reset(c, db.scalar(QStringLiteral("select [分页记录] from [参数设置]"), {}, 100).toInt(),
                {}, counters.rows);
    benchmark::DoNotOptimize(pager.first());
}

void BM_BookWindowOpen(benchmark::State& state) {
    alternate(
        state,
        [](Database&) {
            return QStringList{QString(), QString(), QString()};
        },
        [](Database& db, const QString&) { listUnder(db, {}); });
}
BENCHMARK(BM_BookWindowOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same right after a book's title changed (its kind with it): the last book's title, changed
// and back, so that the library ends as it began. The edit itself is not timed.
void BM_BookWindowOpenAfterAnEdit(benchmark::State& state) {
    alternate(
        state,
        [](Database& db) {
            const QString title =
                db.scalar(QStringLiteral("select [书籍名称] from [书籍资料] where [ID]=(select "
                                         "max([ID]) from [书籍资料])"))
                    .toString();
            return QStringList{title + QStringLiteral("（修订版）"), title};
        },
        [](Database& db, const QString&) { listUnder(db, {}); },
        [](Database& db, const QString& title) {
            const QVariant id = db.scalar(QStringLiteral("select max([ID]) from [书籍资料]"));
            db.execute(QStringLiteral("update [书籍资料] set [书籍名称]=? where [ID]=?"),
                       {title, id});
        });
}
BENCHMARK(BM_BookWindowOpenAfterAnEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

void fragmentSearch(Database& db, const QString& column, const QString& text) {
    const SearchOutcome s =
        quickSearchCondition(db, QStringLiteral("书籍资料"), column, text, true);
    listUnder(db, s.condition);
}

// Two characters from inside titles, as bench_catalogue takes them.
void BM_BookWindowTitleFragment(benchmark::State& state) {
    alternate(
        state,
        [](Database& db) {
            QStringList out;
            for (const QString& t :
                 sample(db, QStringLiteral("select [书籍名称] from [书籍资料] order by [ID] desc "
                                           "limit 40")))
                out << t.mid(1, 2);
            return out;
        },
        [](Database& db, const QString& text) {
            fragmentSearch(db, QStringLiteral("书籍名称"), text);
        });
}
BENCHMARK(BM_BookWindowTitleFragment)->Iterations(1)->Unit(benchmark::kMillisecond);

// Five digits from inside book numbers.
void BM_BookWindowNumberFragment(benchmark::State& state) {
    alternate(
        state,
        [](Database& db) {
            QStringList out;
            for (const QString& n :
                 sample(db, QStringLiteral("select [书籍编号] from [书籍资料] where [ID] % 9973 = "
                                           "0 limit 40")))
                out << n.mid(2, 5);
            return out;
        },
        [](Database& db, const QString& text) {
            fragmentSearch(db, QStringLiteral("书籍编号"), text);
        });
}
BENCHMARK(BM_BookWindowNumberFragment)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
