#include "PgTools.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace cangshu {

namespace {

// The program with the connection's password, ending with us. A program that connects is
// given the connection's string as its --dbname, so it reaches the server as we do and gives
// up on a silent one as we would.
bool startPgTool(QProcess& p, const Database& db, const QString& program, const QStringList& args,
                 ToolRun* r) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        r->error = QStringLiteral("找不到程序 %1").arg(program);
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString password = db.handle().password();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    const pid_t parent = getpid();
    p.setChildProcessModifier([parent] {
        // The kernel ends the child when we die, however we die; a parent gone before this
        // line ran is caught by the check after it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
    });
    p.start(exe, QStringList{QStringLiteral("--no-password")} + args);
    return true;
}

constexpr int kToolMs = 30 * 60 * 1000;

} // namespace

ToolRun runPgTool(const Database& db, const QString& program, const QStringList& args) {
    ToolRun r;
    QProcess p;
    if (!startPgTool(p, db, program, args, &r))
        return r;
    if (!p.waitForFinished(kToolMs)) {
        p.kill();
        p.waitForFinished();
        r.error = QStringLiteral("%1 未能完成").arg(program);
        return r;
    }
    r.output = p.readAllStandardOutput();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

ToolRun streamPgTool(const Database& db, const QString& program, const QStringList& args,
                     const std::function<bool(const QByteArray&)>& onLine, qsizetype maxLine) {
    ToolRun r;
    QProcess p;
    if (!startPgTool(p, db, program, args, &r))
        return r;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    bool stopped = false;
    auto take = [&] {
        pending += p.readAllStandardOutput();
        qsizetype start = 0;
        for (qsizetype end; !stopped && (end = pending.indexOf('\n', start)) >= 0; start = end + 1)
            stopped = !onLine(pending.sliced(start, end - start));
        pending.remove(0, start);
        if (!stopped && pending.size() > maxLine) {
            r.error = QStringLiteral("%1 的输出中有一行过长").arg(program);
            stopped = true;
        }
    };
    while (!stopped && p.state() != QProcess::NotRunning) {
        if (clock.hasExpired(kToolMs)) {
            r.error = QStringLiteral("%1 未能完成").arg(program);
            stopped = true;
            break;
        }
        p.waitForReadyRead(1000);
        take();
    }
    if (stopped) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    p.waitForFinished();
    take();
    if (!stopped && !pending.isEmpty())
        stopped = !onLine(pending);
    r.ok = !stopped && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok && r.error.isEmpty() && !stopped)
        r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

} // namespace cangshu
