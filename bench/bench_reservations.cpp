// The reservations window and the overdue lists on 1,000,000 books, 200,000 readers and
// 150,000 open loans (about half of them overdue), with 10,000 live reservations added to
// the library once. With CANGSHU_BENCH_PG (a libpq connection string) the library is a
// PostgreSQL database on that server.
#include "support/BenchHome.h"

#include "circulation/OverdueList.h"
#include "circulation/ui/OverdueWindow.h"
#include "circulation/ui/ReservationsWindow.h"
#include "core/Startup.h"
#include "widgets/GridModel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace cangshu;

namespace {

GenerateOptions size() {
    GenerateOptions o;
    o.books = 1'000'000;
    o.readers = 200'000;
    o.loans = 150'000;
    return o;
}

// 10,000 live reservations of books on the shelf, by readers spread over the table.
void addReservations(Database& db) {
    if (db.scalar(QStringLiteral("select count(*) from [读者预定]"), {}, 0).toInt() >= 10'000)
        return;
    const QDate today = db.today();
    Transaction tx(db);
    db.execute(QStringLiteral("delete from [读者预定]"));
    db.execute(
        QStringLiteral(
            "insert into [读者预定] ([书籍索引],[读者编号],[读者姓名],[联系电话],[书籍名称],"
            "[当前本数],[中图分类],[预定日期],[终止日期]) select b.[ID],r.[读者编号],"
            "r.[读者姓名],r.[联系电话],b.[书籍名称],b.[书籍编号],b.[中图分类],?,? from "
            "(select [ID],[书籍名称],[书籍编号],[中图分类] from [书籍资料] where "
            "[在馆状态]='在馆' and [ID]%50=7 order by [ID] limit 10000) b,[读者资料] r where "
            "r.[ID]=b.[ID]%190000+1"),
        {today.addDays(-3), today.addDays(30)});
    db.execute(QStringLiteral("update [书籍资料] set [在馆状态]='已被预定' where [ID] in "
                              "(select [书籍索引] from [读者预定])"));
    tx.commit();
    if (db.isPostgres())
        db.execute(QStringLiteral("ANALYZE"));
}

Database& db() {
    static std::unique_ptr<Database> pg;
    static StartupState s;
    static Database* library = [] {
        Database* d = nullptr;
        const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
        if (!server.isEmpty()) {
            pg = bench::postgresLibrary(server, size());
            bench::closeAtExit(pg);
            d = pg.get();
        } else {
            const GenerateOptions o = size();
            s = startUp(
                bench::libraryHome(int(o.books), int(o.readers), int(o.loans), int(o.history)));
            if (!s.library)
                throw DatabaseError(s.errors.join(u' '), {});
            bench::closeAtExit(s);
            d = s.library.get();
        }
        addReservations(*d);
        std::fprintf(stderr, "library on %s\n", d->isPostgres() ? "PostgreSQL" : "SQLite");
        return d;
    }();
    return *library;
}

// The overdue list's grid fetching its first block, as the window does before it paints.
void BM_OverdueFirstRows(benchmark::State& state) {
    const OverdueList list = OverdueList::of(ItemKind::books());
    GridModel grid(db());
    grid.setColumns(list.columns);
    for (auto _ : state) {
        grid.load(list.query(db()));
        if (grid.rowCount() == 0)
            state.SkipWithError("no overdue loans");
    }
}
BENCHMARK(BM_OverdueFirstRows)->Unit(benchmark::kMillisecond);

// The whole showing of the window: first rows and the footer's count and sum.
void BM_OverdueWindowShown(benchmark::State& state) {
    OverdueWindow w(db(), Home(), ItemKind::books());
    for (auto _ : state) {
        w.show();
        QApplication::processEvents();
        if (w.grid()->model()->rowCount() == 0)
            state.SkipWithError("no overdue loans");
        w.hide();
    }
}
BENCHMARK(BM_OverdueWindowShown)->Unit(benchmark::kMillisecond);

// "查看读者预定" shown: the expiry, then both lists with their footers.
void BM_ReservationsWindowShown(benchmark::State& state) {
    ReservationsWindow w(db(), Home());
    for (auto _ : state) {
        w.show();
        QApplication::processEvents();
        if (w.reservations()->grid()->model()->rowCount() == 0)
            state.SkipWithError("no reservations");
        w.hide();
    }
}
BENCHMARK(BM_ReservationsWindowShown)->Unit(benchmark::kMillisecond);

} // namespace
