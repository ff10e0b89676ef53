// cangshu-web: the readers' web catalogue, over the home's library database.
#include "core/Config.h"
#include "core/Home.h"
#include "core/ReservationRelease.h"
#include "core/ShippedData.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace cangshu;

namespace {

// Flushes after each line so messages keep their order when the output goes to a pipe or a log.
void say(FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toUtf8().constData());
    std::fflush(to);
}

const QString kUsage =
    QStringLiteral("usage: cangshu-web [--home DIR] [--listen HOST:PORT] [--today YYYY-MM-DD]\n"
                   "       cangshu-web --help | --version\n\n"
                   "Serves the readers' web catalogue of the home's library over HTTP\n"
                   "(default listen 127.0.0.1:8080; put a TLS proxy in front).\n\n"
                   "  --home DIR          the home: configuration, database, covers\n"
                   "  --listen HOST:PORT  the address to serve (port 0: any free one)\n"
                   "  --today YYYY-MM-DD  the date taken as today");

// A mistake gets the usage on standard error; --help asks for it on standard output.
int usage() {
    // Exit code 2 marks a mistake in the arguments; failures after parsing return 3.
    say(stderr, kUsage);
    return 2;
}

// The first of the folders that exists.
QStringList existing(const QStringList& folders) {
    // Keeps, in order, every listed path that is a directory; callers list the home's folder
    // before the shipped one.
    QStringList out;
    for (const QString& f : folders)
        if (QFileInfo(f).isDir())
            out << f;
    return out;
}

// Reservations end while the server runs: they expire at start and then every hour, on a
// connection of this thread's own.
void expireNow(const Database& library) {
    QString error;
    // A second connection is cloned because this runs on the main thread and then on the keeper
    // thread while the server works on the first one; when the clone cannot be opened, nothing is
    // expired.
    if (auto db = library.clone(&error)) {
        try {
            expireReservations(*db);
        } catch (const DatabaseError& e) {
            say(stderr, QStringLiteral("cangshu-web: reservation expiry: ") + e.message());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cangshu-web"));
    QStringList args = app.arguments().mid(1);
    QString homeOption, listen = QStringLiteral("127.0.0.1:8080");
    QDate today;
    // --help and --version count only as the sole argument; with anything beside them they fall
    // into the loop below and get the usage.
    if (args == QStringList{QStringLiteral("--help")}) {
        say(stdout, kUsage);
        return 0;
    }
    if (args == QStringList{QStringLiteral("--version")}) {
        say(stdout, QStringLiteral("cangshu-web ") + applicationVersion());
        return 0;
    }
    // Every option takes a value. An odd number of arguments, a word without --, an unknown
    // option, or a --today that is not a valid YYYY-MM-DD date each end in the usage.
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        if (args.isEmpty() || !opt.startsWith(QLatin1String("--")))
            return usage();
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--home"))
            homeOption = value;
        else if (opt == QLatin1String("--listen"))
            listen = value;
        else if (opt == QLatin1String("--today") &&
                 (today = QDate::fromString(value, Qt::ISODate)).isValid())
            continue;
        else
            return usage();
    }
    const int colon = int(listen.lastIndexOf(u':'));
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port < 0 || port > 65535)
        return usage();
    const QString host = listen.left(colon);

    const Home home = Home::resolve(homeOption);
    Config config;
    if (!Config::load(home.iniFile(), &config)) {
        say(stderr, QStringLiteral("cangshu-web: no configuration at %1").arg(home.iniFile()));
        return 3;
    }
    // A server library may give the web catalogue a database role of its own ([web] sa, pw).
    QSettings ini(home.iniFile(), QSettings::IniFormat);
    // When [web] sa is set, it and [web] pw replace the workstation login from the configuration;
    // otherwise the web catalogue connects as the workstations do.
    if (const QString user = ini.value(QStringLiteral("web/sa")).toString(); !user.isEmpty()) {
        config.serverUser = user;
        config.serverPassword = ini.value(QStringLiteral("web/pw")).toString();
    }
    QString error;
    std::unique_ptr<Database> library = openLibraryDatabase(home, config, &error);
    if (!library) {
        say(stderr, QStringLiteral("cangshu-web: 数据库连接错误！ %1").arg(error));
        return 3;
    }
    if (today.isValid())
        library->clock().setToday(today);
    expireNow(*library);

    web::WebSettings settings;
    // The name comes from the row with the lowest ID.
    settings.libraryName =
        library->scalar(QStringLiteral("select [图书馆名称] from [系统信息] order by [ID]"))
            .toString();
    const QString shipped = shippedDataDir() + QStringLiteral("/web");
    // The home's templates come before the shipped ones, and every one of the two that exists is
    // passed on.
    settings.templateFolders = existing(
        {home.path(QStringLiteral("web/templates")), shipped + QStringLiteral("/templates")});
    const QStringList statics =
        existing({home.path(QStringLiteral("web/static")), shipped + QStringLiteral("/static")});
    // Only the first existing static folder is served; with neither present, the path is empty.
    settings.staticFolder = statics.isEmpty() ? QString() : statics.first();
    settings.coverFolder = home.coverFolder();
    settings.trustedProxy = ini.value(QStringLiteral("web/proxy")).toString().trimmed();
    // The default is 8, and values outside 1 to 64 are pulled to the nearest bound: 0 becomes 1
    // and 100 becomes 64.
    settings.threads = std::clamp(ini.value(QStringLiteral("web/threads"), 8).toInt(), 1, 64);

    // SIGINT and SIGTERM are taken by one thread, which stops the server; every other thread
    // (the server's among them) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that closes its connection in the middle of a write would otherwise end the process
    // with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    web::WebServer server(*library, settings);
    if (!server.bind(host, port, &error)) {
        say(stderr, QStringLiteral("cangshu-web: ") + error);
        return 3;
    }
    std::atomic<bool> done{false};
    std::thread keeper([&] {
        const timespec second{1, 0};
        // Each pass waits up to one second for SIGINT or SIGTERM, and every 3600th pass, about an
        // hour, expires reservations again. Setting done ends the loop within about a second once
        // run returns.
        for (int seconds = 1; !done; ++seconds) {
            if (sigtimedwait(&stopSignals, nullptr, &second) > 0) {
                // stop makes run return, after which main sets done and joins this thread.
                server.stop();
                return;
            }
            if (seconds % 3600 == 0)
                expireNow(*library);
        }
    });
    say(stdout, QStringLiteral("cangshu-web: http://%1:%2/").arg(host).arg(server.port()));
    const bool served = server.run();
    done = true;
    keeper.join();
    return served ? 0 : 3;
}
