// The rankings (all time and one year of returns), the classification statistics and the
// statistics of the top-level book classes on a large library. The size comes from
// CANGSHU_BENCH_STATISTICS="books,readers,history,periodicals,av,periodical-history" (default
// 1,000,000 books, 200,000 readers, 5,000,000 book returns, 200,000 periodical issues, 50,000
// audio-visual items, 1,000,000 periodical returns); CANGSHU_BENCH_PG runs it on a PostgreSQL
// server. The first run makes the library; later runs reuse it.
#include "support/BenchHome.h"

#include "core/ClassKindCounts.h"
#include "core/Generate.h"
#include "core/KindCondition.h"
#include "core/Startup.h"
#include "queries/Statistics.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace cangshu;

namespace {

// The library of the size asked for: a SQLite home, or with CANGSHU_BENCH_PG set a database of
// that server.
Database& library() {
    static StartupState lite;
    static std::unique_ptr<Database> server;
    static Database* db = [] {
        QList<qint64> size{1'000'000, 200'000, 5'000'000, 200'000, 50'000, 1'000'000};
        const QStringList asked = qEnvironmentVariable("CANGSHU_BENCH_STATISTICS").split(u',');
        for (int i = 0; i < std::min<qsizetype>(asked.size(), size.size()); ++i)
            if (const qint64 n = asked.at(i).toLongLong(); n > 0)
                size[i] = n;
        GenerateOptions o;
        o.books = size[0];
        o.readers = size[1];
        o.history = size[2];
        o.periodicals = size[3];
        o.audioVisual = size[4];
        o.periodicalHistory = size[5];
        Database* d = nullptr;
        if (const QString pg = qEnvironmentVariable("CANGSHU_BENCH_PG"); !pg.isEmpty()) {
            server = bench::postgresLibrary(pg, o);
            d = server.get();
            bench::closeAtExit(server);
        } else {
            lite = startUp(bench::libraryHome(o));
            d = lite.library.get();
            bench::closeAtExit(lite);
        }
        // 22 top-level classes, as the classification of the books has them.
        if (d->scalar(QStringLiteral("select count(*) from [图书类型] where [父号]=0"), {}, 0)
                .toInt() < 22) {
            d->execute(QStringLiteral("delete from [图书类型] where [父号]=0"));
            for (const char c : QByteArray("ABCDEFGHIJKNOPQRSTUVXZ"))
                d->execute(QStringLiteral("insert into [图书类型] ([父号],[分类号],[分类名称]) "
                                          "values (0,?,?)"),
                           {QString(QChar(c)), QStringLiteral("类") + QChar(c)});
        }
        return d;
    }();
    return *db;
}

// Reads every row, as the grid and the chart of a ranking do.
qint64 readAll(const Database& db, const StatisticsQuery& q) {
    QSqlQuery rows = db.run(q.select + QStringLiteral(" order by ") + q.orderBy, q.params);
    qint64 n = 0;
    while (rows.next())
        ++n;
    return n;
}

void BM_Ranking(benchmark::State& state) {
    Database& db = library();
    // books, periodicals, readers, reader types, departments
    const RankingView& view = *rankingViews().at(state.range(0));
    std::optional<Period> period;
    if (state.range(1))
        period = Period{db.today().addYears(-1), db.today()};
    state.SetLabel(
        (view.name + (period ? QStringLiteral(" year") : QStringLiteral(" all"))).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(db, rankingQuery(db, view, 10, period)));
}
BENCHMARK(BM_Ranking)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first block of rows the grid shows, as the window lists a grouping.
void BM_Grouping(benchmark::State& state) {
    Database& db = library();
    static const char* const names[] = {"books", "periodicals", "readers", "av"};
    const GroupingView& view = *groupingViewByName(QString::fromLatin1(names[state.range(0)]));
    const int choice = int(state.range(1));
    if (choice >= view.choices.size()) {
        state.SkipWithError("no such choice");
        return;
    }
    state.SetLabel((view.name + u' ' + view.choices.at(choice).field).toStdString());
    for (auto _ : state) {
        const StatisticsQuery q = groupingQuery(view, choice);
        QSqlQuery rows = db.run(q.select + QStringLiteral(" order by ") + q.orderBy +
                                    QStringLiteral(" limit 256"),
                                q.params);
        int n = 0;
        while (rows.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Grouping)
    ->ArgsProduct({{0}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->ArgsProduct({{1}, {0, 2, 3}})
    ->ArgsProduct({{2}, {0, 1, 2}})
    ->ArgsProduct({{3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// "书籍分类统计" over the 22 top-level classes, both modes. The figures come from the counters
// kept per class number, the counts of kinds from those kept per top-level class. Shapes: 0
// nothing remembered (the counts of kinds remembered per class forgotten before each run), 1
// all remembered, 2 one book moved to another class before each run, 3 the kept counts unable
// to serve (kind columns other than the stored ones) and nothing remembered: every class's
// kinds counted, as when the scheme's top level changed on a workstation that may not make the
// counts again.
void BM_BookClasses(benchmark::State& state) {
    Database& db = library();
    const bool oneToOne = state.range(0) == 1;
    const int shape = int(state.range(1));
    static const char* const shapes[] = {"nothing remembered", "remembered", "one book moved",
                                         "not kept, nothing remembered"};
    state.SetLabel(std::string(oneToOne ? "one-to-one " : "counts ") + shapes[shape]);
    // The same book every round, moved out of its class and back.
    static const qint64 moved =
        db.scalar(QStringLiteral("select min([ID]) from [书籍资料] where [中图分类]='I24'"), {}, 0)
            .toLongLong();
    static int round = 0;
    const QString kinds = shape == 3 ? QStringLiteral("书籍名称,出版社名") : QString();
    classStatistics(db, ItemKind::books(), oneToOne, kinds); // remembers, for the warm runs
    for (auto _ : state) {
        state.PauseTiming();
        if (shape == 0 || shape == 3)
            db.execute(QStringLiteral("delete from [分类种类]"));
        else if (shape == 2)
            db.execute(QStringLiteral("update [书籍资料] set [中图分类]=? where [ID]=?"),
                       {++round % 2 ? QStringLiteral("K20") : QStringLiteral("I24"), moved});
        state.ResumeTiming();
        const ClassStatistics s = classStatistics(db, ItemKind::books(), oneToOne, kinds);
        storeClassStatistics(db, s);
        benchmark::DoNotOptimize(s.rows.size());
    }
}
BENCHMARK(BM_BookClasses)
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Making the counts of kinds per top-level class again over every book, as an upgrade does and
// the first statistic after the scheme's top level changed.
void BM_BookClassKindsMade(benchmark::State& state) {
    Database& db = library();
    const QStringList columns = kindColumns(db, storedKindCondition(db));
    for (auto _ : state)
        remakeClassKindCounts(db, ItemKind::books(), columns);
}
BENCHMARK(BM_BookClassKindsMade)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
