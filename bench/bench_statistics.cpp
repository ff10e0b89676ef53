// The rankings (all time and one year of returns), the classification statistics and the
// statistics of the top-level book classes on a large library. The size comes from
// CANGSHU_BENCH_STATISTICS="books,readers,history" (default 1,000,000 books, 200,000 readers,
// 5,000,000 return-history rows).
#include "support/BenchHome.h"

#include "core/Startup.h"
#include "queries/Statistics.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace cangshu;

namespace {

StartupState& library() {
    static StartupState s = [] {
        QList<int> size{1'000'000, 200'000, 5'000'000};
        const QStringList asked = qEnvironmentVariable("CANGSHU_BENCH_STATISTICS").split(u',');
        for (int i = 0; i < std::min<qsizetype>(asked.size(), 3); ++i)
            if (const int n = asked.at(i).toInt(); n > 0)
                size[i] = n;
        StartupState state = startUp(bench::libraryHome(size[0], size[1], 0, size[2]));
        // 22 top-level classes, as the classification of the books has them.
        Database& db = *state.library;
        if (db.scalar(QStringLiteral("select count(*) from [图书类型] where [父号]=0"), {}, 0)
                .toInt() < 22) {
            db.execute(QStringLiteral("delete from [图书类型] where [父号]=0"));
            for (const char c : QByteArray("ABCDEFGHIJKNOPQRSTUVXZ"))
                db.execute(QStringLiteral("insert into [图书类型] ([父号],[分类号],[分类名称]) "
                                          "values (0,?,?)"),
                           {QString(QChar(c)), QStringLiteral("类") + QChar(c)});
        }
        return state;
    }();
    return s;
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
    Database& db = *library().library;
    const RankingView& view = rankingView(RankingKind(state.range(0)));
    std::optional<Period> period;
    if (state.range(1))
        period = Period{db.today().addYears(-1), db.today()};
    state.SetLabel(
        (view.name + (period ? QStringLiteral(" year") : QStringLiteral(" all"))).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(db, rankingQuery(view, 10, period)));
}
BENCHMARK(BM_Ranking)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first block of rows the grid shows, as the window lists a grouping.
void BM_Grouping(benchmark::State& state) {
    Database& db = *library().library;
    const GroupingView& view = groupingView(GroupingKind(state.range(0)));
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

void BM_BookClasses(benchmark::State& state) {
    Database& db = *library().library;
    for (auto _ : state) {
        const ClassStatistics s = classStatistics(db, state.range(0) == 1, {});
        storeClassStatistics(db, s);
        benchmark::DoNotOptimize(s.rows.size());
    }
}
BENCHMARK(BM_BookClasses)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
