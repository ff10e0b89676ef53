// MARC reading and import on a generated file of 100,000 CNMARC book records (GBK).
// The reading figure is set beside `yaz-marcdump -n -i marc` on the same file when the tool
// is installed: both run in turns, and the median of the rounds' ratios is reported. The
// peak memory of a parse is measured in a child process (its maximum resident size). The
// import runs on SQLite, and on PostgreSQL too when CANGSHU_BENCH_PG holds a libpq
// connection string (a scratch database cangshu_bench_marc is made on that server); there the
// importing session's CPU on the server is reported too when the server runs on this machine.
#include "core/ClassKindCounts.h"
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "marc/MarcFile.h"
#include "marc/MarcImport.h"
#include "marc/MarcMappings.h"
#include "marc/MarcRecord.h"
#include "marc/MarcWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace cangshu;

namespace {

constexpr int kClasses = 200;

// 100,000 records unless CANGSHU_BENCH_MARC_RECORDS says otherwise.
int recordCount() {
    static const int count = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("CANGSHU_BENCH_MARC_RECORDS", &ok);
        return ok && n > 0 ? n : 100'000;
    }();
    return count;
}

QString benchDir() {
    QString base = qEnvironmentVariable("CANGSHU_BENCH_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp/cangshu-bench");
    QDir().mkpath(base);
    return base;
}

// Written once and kept for later runs.
QString marcFile(int count = recordCount()) {
    const QString path = benchDir() + QStringLiteral("/cnmarc-%1.iso").arg(count);
    if (QFileInfo::exists(path))
        return path;
    const QStringList words{QStringLiteral("数据库"), QStringLiteral("系统"),
                            QStringLiteral("原理"),   QStringLiteral("程序设计"),
                            QStringLiteral("中国"),   QStringLiteral("历史"),
                            QStringLiteral("文学"),   QStringLiteral("研究")};
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    for (int i = 0; i < count; ++i) {
        const QString title = words[i % 8] + words[(i / 8) % 8] + QString::number(i % 5000);
        const QString cls = QStringLiteral("TP%1").arg(i % kClasses);
        MarcWriter w;
        w.controlField(QStringLiteral("001"), QStringLiteral("CAL %1").arg(i, 12, 10, QChar(u'0')))
            .dataField(QStringLiteral("010"), QStringLiteral("  "),
                       {{u'a', QStringLiteral("978-7-%1-%2").arg(100 + i % 800).arg(i)},
                        {u'd', QStringLiteral("CNY%1.00").arg(10 + i % 90)}})
            .dataField(QStringLiteral("101"), QStringLiteral("0 "), {{u'a', QStringLiteral("chi")}})
            .dataField(QStringLiteral("200"), QStringLiteral("1 "),
                       {{u'a', title}, {u'f', QStringLiteral("作者%1著").arg(i % 3000)}})
            .dataField(QStringLiteral("210"), QStringLiteral("  "),
                       {{u'a', QStringLiteral("北京")},
                        {u'c', QStringLiteral("出版社%1").arg(i % 400)},
                        {u'd', QString::number(1990 + i % 35)}})
            .dataField(
                QStringLiteral("215"), QStringLiteral("  "),
                {{u'a', QStringLiteral("%1页").arg(100 + i % 700)}, {u'd', QStringLiteral("26cm")}})
            .dataField(
                QStringLiteral("330"), QStringLiteral("  "),
                {{u'a', QStringLiteral("本书介绍") + title + QStringLiteral("的基本内容。")}})
            .dataField(QStringLiteral("690"), QStringLiteral("  "),
                       {{u'a', cls}, {u'v', QStringLiteral("5")}})
            .dataField(QStringLiteral("701"), QStringLiteral(" 0"),
                       {{u'a', QStringLiteral("作者%1").arg(i % 3000)}});
        file.write(w.toIso2709());
    }
    file.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// Reads the file record by record, parses each and reads every subfield by look-up;
// returns the number of records.
int parseFile(const QString& path, qint64* subfields) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    MarcRecordReader reader(&file);
    QByteArray bytes;
    int records = 0;
    while (reader.next(&bytes)) {
        const MarcRecord record = MarcRecord::fromBytes(bytes);
        for (const auto& field : record.fields()) {
            for (const auto& subfield : field.subfields) {
                benchmark::DoNotOptimize(record.firstSubfieldView(field.tag, subfield.code));
                ++*subfields;
            }
        }
        ++records;
    }
    return records;
}

void BM_ParseFile(benchmark::State& state) {
    const QString path = marcFile();
    qint64 subfields = 0;
    for (auto _ : state) {
        if (parseFile(path, &subfields) != recordCount())
            state.SkipWithError("the file lost records");
    }
    state.counters["records/s"] =
        benchmark::Counter(double(recordCount()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["subfields"] = double(subfields) / state.iterations();
}
BENCHMARK(BM_ParseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's alone: an import reads the file and cuts text on threads of its own, and
// what the thread at the database spends is what its time cannot go below.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs a program to its end; its wall time in ms, its CPU time in ms and its maximum
// resident size in kB.
bool runChild(const QString& program, const QStringList& args, double* ms, long* maxRssKb,
              double* cpuMs = nullptr) {
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : storage)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *ms = double(timer.nsecsElapsed()) / 1e6;
    if (maxRssKb)
        *maxRssKb = usage.ru_maxrss;
    if (cpuMs)
        *cpuMs = 1000 * (seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Our reader and yaz-marcdump in turns on the same file, nine rounds: the medians of each
// and of the rounds' ratios (ours / the dumper's), which a busy machine disturbs less than
// a best-of figure.
void BM_ReadingAgainstDumper(benchmark::State& state) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump"));
    if (tool.isEmpty()) {
        state.SkipWithError("yaz-marcdump is not installed");
        return;
    }
    const QString path = marcFile();
    QList<double> ours, theirs, ratios, cpuRatios;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuSeconds();
        qint64 subfields = 0;
        if (parseFile(path, &subfields) != recordCount())
            state.SkipWithError("the file lost records");
        const double own = double(timer.nsecsElapsed()) / 1e6;
        const double ownCpu = 1000 * (processCpuSeconds() - cpuBefore);
        double dumper = 0, dumperCpu = 0;
        if (!runChild(tool,
                      {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("marc"), path},
                      &dumper, nullptr, &dumperCpu))
            state.SkipWithError("yaz-marcdump failed");
        ours << own;
        theirs << dumper;
        ratios << own / dumper;
        cpuRatios << ownCpu / qMax(dumperCpu, 1.0);
    }
    state.counters["ours_median_ms"] = median(ours);
    state.counters["dumper_median_ms"] = median(theirs);
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    // CPU times, which a machine shared with other work disturbs less than wall times.
    state.counters["cpu_ratio_median"] = median(cpuRatios);
}
BENCHMARK(BM_ReadingAgainstDumper)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// The peak memory of a parse: this program run again as a child that only parses the file,
// for 10,000 and for 100,000 records (the reader holds one record at a time).
void BM_ParsePeakMemory(benchmark::State& state) {
    const QString path = marcFile(int(state.range(0)));
    long rss = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!runChild(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--parse-only"), path}, &ms, &rss))
            state.SkipWithError("the parsing child failed");
    }
    state.counters["max_rss_MB"] = double(rss) / 1024;
}
BENCHMARK(BM_ParsePeakMemory)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// What an import of the whole file took: reading and preview, then the writing, and the
// importing process's own CPU (on a server the rest is the server's and the waits).
struct ImportFigures {
    double previewMs = 0;
    double writeMs = 0;
    double cpuSeconds = 0;
    double threadCpuSeconds = 0;  // the importing thread's share of cpuSeconds
    double serverCpuSeconds = -1; // the server session's, where it can be read
    int records = 0;
};

// The CPU time of a server session on this machine (its process's user and system time), or
// -1 where the server runs elsewhere or its process cannot be read.
double backendCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis, from the state (the third field) on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The 22 top-level classes a library's scheme starts with, and TP under T, where the generated
// records' class numbers lie: the import then keeps the kinds per class as a library's does.
void addClassScheme(Database& db) {
    const ItemKind& books = ItemKind::books();
    const QString insert =
        QStringLiteral("insert into [%1] ([父号],[分类号],[分类名称]) values (?,?,?)")
            .arg(books.classScheme.table);
    qint64 technology = 0;
    for (const QChar c : QStringLiteral("ABCDEFGHIJKNOPQRSTUVXZ")) {
        const qint64 id =
            db.insert(insert, {0, QString(c), QStringLiteral("类") + c}, QStringLiteral("ID"));
        if (c == u'T')
            technology = id;
    }
    db.execute(insert,
               {technology, QStringLiteral("TP"), QStringLiteral("自动化技术、计算机技术")});
    ensureClassKindCounts(db);
}

// The whole file into 书籍资料 of an empty library with its class scheme: automatic numbers and
// 种次号. The records are read from the file as they are previewed and again as they are written.
ImportFigures importFile(Database& db) {
    createSchema(db);
    seedNewDatabase(db);
    seedMarcMappings(db);
    addClassScheme(db);
    ImportFigures f;
    const qint64 backend =
        db.isPostgres() ? db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 0;
    const double serverBefore = backendCpuSeconds(backend);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuSeconds();
    const double threadBefore = threadCpuSeconds();
    MarcRecordFile records;
    QString readError;
    if (!records.open(marcFile(), &readError))
        return f;
    const MarcMappingLoad load = loadMarcMappings(db, MarcImportTarget::Books);
    const MarcPreview preview = previewMarcRecords(records, load.mappings);
    f.previewMs = double(timer.nsecsElapsed()) / 1e6;
    const MarcImportOutcome outcome = importMarcPreview(db, records, preview, load.mappings, {});
    f.writeMs = double(timer.nsecsElapsed()) / 1e6 - f.previewMs;
    f.cpuSeconds = processCpuSeconds() - cpuBefore;
    f.threadCpuSeconds = threadCpuSeconds() - threadBefore;
    if (serverBefore >= 0)
        f.serverCpuSeconds = backendCpuSeconds(backend) - serverBefore;
    f.records = outcome.recordsImported;
    return f;
}

void report(benchmark::State& state, const ImportFigures& f) {
    if (f.records != recordCount())
        state.SkipWithError("records were lost");
    state.counters["preview_ms"] = f.previewMs;
    state.counters["write_ms"] = f.writeMs;
    state.counters["own_cpu_s"] = f.cpuSeconds;
    state.counters["thread_cpu_s"] = f.threadCpuSeconds;
    if (f.serverCpuSeconds >= 0)
        state.counters["server_cpu_s"] = f.serverCpuSeconds;
}

// The child of BM_ImportBooks: imports into a new SQLite library file and writes its figures.
int importChild(const QString& dbFile, const QString& figures) {
    QFile::remove(dbFile);
    QString error;
    auto db = Database::openSqlite(dbFile, true, &error);
    if (!db)
        return 1;
    const ImportFigures f = importFile(*db);
    QFile out(figures);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(f.previewMs)
                  .arg(f.writeMs)
                  .arg(f.cpuSeconds)
                  .arg(f.records)
                  .arg(f.threadCpuSeconds)
                  .toUtf8());
    return 0;
}

// SQLite: the import runs in a child process, so that its peak memory (the child's maximum
// resident size: the program, its libraries and the import) is measured too.
void BM_ImportBooks(benchmark::State& state) {
    marcFile(); // written before the child starts
    const QString dbFile = benchDir() + QStringLiteral("/marc-import.cab");
    const QString figures = benchDir() + QStringLiteral("/marc-import.figures");
    for (auto _ : state) {
        double ms = 0;
        long rss = 0;
        if (!runChild(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--import-only"), dbFile, figures}, &ms, &rss))
            state.SkipWithError("the importing child failed");
        QFile in(figures);
        const QStringList parts = in.open(QIODevice::ReadOnly)
                                      ? QString::fromUtf8(in.readAll()).split(u' ')
                                      : QStringList();
        ImportFigures f;
        if (parts.size() == 5)
            f = {parts[0].toDouble(),
                 parts[1].toDouble(),
                 parts[2].toDouble(),
                 parts[4].toDouble(),
                 -1,
                 parts[3].toInt()};
        report(state, f);
        state.SetIterationTime((f.previewMs + f.writeMs) / 1000);
        state.counters["max_rss_MB"] = double(rss) / 1024;
    }
}
BENCHMARK(BM_ImportBooks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ImportBooksPostgres(benchmark::State& state) {
    const QString server = qEnvironmentVariable("CANGSHU_BENCH_PG");
    if (server.isEmpty()) {
        state.SkipWithError("CANGSHU_BENCH_PG is not set");
        return;
    }
    const QString name = QStringLiteral("cangshu_bench_marc");
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        auto admin = Database::openPostgres(PostgresParams::fromConnectionString(server), &error);
        if (!admin) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin->execute(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        PostgresParams p = PostgresParams::fromConnectionString(server);
        p.database = name;
        auto db = Database::openPostgres(p, &error);
        state.ResumeTiming();
        const ImportFigures f = importFile(*db);
        state.PauseTiming();
        report(state, f);
        db.reset();
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportBooksPostgres)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The child of BM_ParsePeakMemory.
    if (argc == 3 && qstrcmp(argv[1], "--parse-only") == 0) {
        qint64 subfields = 0;
        return parseFile(QString::fromLocal8Bit(argv[2]), &subfields) > 0 ? 0 : 1;
    }
    // The child of BM_ImportBooks.
    if (argc == 4 && qstrcmp(argv[1], "--import-only") == 0)
        return importChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
