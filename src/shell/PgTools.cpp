#include "PgTools.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace cangshu {

ToolRun runPgTool(const Database& db, const QString& program, const QStringList& args) {
    ToolRun r;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        r.error = QStringLiteral("找不到程序 %1").arg(program);
        return r;
    }
    const QSqlDatabase h = db.handle();
    QStringList conn;
    if (!h.hostName().isEmpty())
        conn << QStringLiteral("--host=") + h.hostName();
    if (h.port() > 0)
        conn << QStringLiteral("--port=") + QString::number(h.port());
    if (!h.userName().isEmpty())
        conn << QStringLiteral("--username=") + h.userName();
    conn << QStringLiteral("--no-password");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!h.password().isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), h.password());
    p.setProcessEnvironment(env);
    const pid_t parent = getpid();
    p.setChildProcessModifier([parent] {
        // The kernel ends the child when we die, however we die; a parent gone before this
        // line ran is caught by the check after it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
    });
    p.start(exe, conn + args);
    if (!p.waitForFinished(30 * 60 * 1000)) {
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

} // namespace cangshu
