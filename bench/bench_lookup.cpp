// A Z39.50 search by ISBN on loopback against yaz-ztest: connect, search, fetch 30 records,
// parse them and fill the result list "选择搜索到的信息". The target is under 300 ms.
#include "lookup/IsbnLookup.h"
#include "lookup/ui/LookupChoosers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace cangshu;

namespace {

// yaz-ztest on a free loopback port for the whole run.
struct Server {
    QProcess process;
    int port = 0;
    Server() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("yaz-ztest"));
        if (program.isEmpty())
            return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int p = probe.serverPort();
        probe.close();
        process.start(program,
                      {QStringLiteral("-T"), QStringLiteral("-l"), QStringLiteral("/dev/null"),
                       QStringLiteral("tcp:127.0.0.1:%1").arg(p)});
        const QDeadlineTimer deadline(10000);
        while (process.waitForStarted(100) && !deadline.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(p));
            if (s.waitForConnected(200)) {
                port = p;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~Server() {
        process.terminate();
        process.waitForFinished(3000);
    }
};

void BM_Z3950SearchToFilledList(benchmark::State& state) {
    static Server server;
    if (!server.port) {
        state.SkipWithError("yaz-ztest is not installed");
        return;
    }
    Z3950Target target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = server.port;
    target.database = QStringLiteral("Default");
    SilentProgress progress;
    for (auto _ : state) {
        const Z3950Lookup z = searchZ3950(target, isbnQuery(QStringLiteral("30")), 30, progress);
        const auto chooser = webBookChooser(z.list.items);
        if (chooser->grid()->rowCount() != 30)
            state.SkipWithError("the list did not fill");
        benchmark::DoNotOptimize(chooser.get());
    }
}
BENCHMARK(BM_Z3950SearchToFilledList)->Unit(benchmark::kMillisecond);

} // namespace
