#include "WebServer.h"

#include "ConnectionPool.h"
#include "Pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <thread>

namespace cangshu::web {

namespace {

// The largest request body taken (a form's few fields need far less).
constexpr size_t kMaxBody = 16 * 1024;

void logError(const char* what, const QString& detail) {
    std::fprintf(stderr, "cangshu-web: %s: %s\n", what, detail.toUtf8().constData());
}

// Style sheets and pictures of the pages: plain files of the static folder, by name only.
void staticFile(const WebSettings& settings, const std::string& name, httplib::Response& res) {
    static const std::pair<const char*, const char*> types[] = {{".css", "text/css; charset=utf-8"},
                                                                {".png", "image/png"},
                                                                {".svg", "image/svg+xml"},
                                                                {".ico", "image/x-icon"}};
    const QString file = QString::fromStdString(name);
    const char* type = nullptr;
    for (const auto& [suffix, mime] : types)
        if (name.size() > strlen(suffix) && name.ends_with(suffix))
            type = mime;
    QFile f(QDir(settings.staticFolder).filePath(file));
    if (!type || file.contains(u'/') || file.startsWith(u'.') || !f.open(QIODevice::ReadOnly)) {
        res.status = 404;
        res.set_content("not found", "text/plain; charset=utf-8");
        return;
    }
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(f.readAll().toStdString(), type);
}

} // namespace

WebServer::WebServer(const Database& library, WebSettings settings, SteadyClock clock)
    : m_library(library), m_app(std::move(settings), std::move(clock)) {
    const size_t threads = size_t(std::max(1, m_app.settings().threads));
    m_server.new_task_queue = [this, threads] { return new ConnectionPool(m_library, threads); };
    m_server.set_payload_max_length(kMaxBody);
    m_server.set_read_timeout(5);
    m_server.set_write_timeout(10);
    m_server.set_keep_alive_timeout(5);
    m_server.set_keep_alive_max_count(100);
    m_server.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"},
         {"X-Frame-Options", "DENY"},
         {"Referrer-Policy", "same-origin"},
         {"Content-Security-Policy",
          "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
          "frame-ancestors 'none'; base-uri 'none'"}});
    route();
}

WebServer::~WebServer() {
    stop();
}

void WebServer::route() {
    WebApp& app = m_app;
    // Every page runs in one place that turns a failure into a clean answer: the transaction
    // it was in has rolled back, so nothing changed.
    const auto page = [&app](auto&& handler) {
        return [&app, handler](const httplib::Request& req, httplib::Response& res) {
            Exchange x(app, req, res);
            try {
                handler(x, req, res);
            } catch (const DatabaseError& e) {
                ConnectionPool::drop();
                logError("database", e.message());
                const bool busy = e.message() == QStringLiteral("数据库忙，请稍后再试！");
                res.headers.erase("Location");
                x.refuse(busy ? 503 : 500,
                         busy ? e.message() : QStringLiteral("服务器内部错误，请稍后再试！"));
            } catch (const std::exception& e) {
                logError("fault", QString::fromUtf8(e.what()));
                x.refuse(500, QStringLiteral("服务器内部错误，请稍后再试！"));
            }
            // Readers' pages are theirs alone: no shared cache keeps them.
            if (!res.has_header("Cache-Control"))
                res.set_header("Cache-Control", "no-store");
        };
    };
    using R = const httplib::Request&;
    using S = httplib::Response&;
    m_server.Get("/", page([](Exchange& x, R, S) { homePage(x); }));
    m_server.Get("/search", page([](Exchange& x, R, S) { searchPage(x); }));
    m_server.Get(R"(/item/([a-z]+)/(\d{1,18}))",
                 page([](Exchange& x, R req, S) { itemPage(x, req.matches[1], req.matches[2]); }));
    m_server.Get(R"(/cover/([a-z]+)/(\d{1,18}))", page([](Exchange& x, R req, S res) {
                     coverPicture(x, res, req.matches[1], req.matches[2]);
                 }));
    m_server.Get("/login", page([](Exchange& x, R, S) { loginPage(x); }));
    m_server.Post("/login", page([](Exchange& x, R, S) { signIn(x); }));
    m_server.Post("/logout", page([](Exchange& x, R, S) { signOut(x); }));
    m_server.Get("/account", page([](Exchange& x, R, S) { accountPage(x); }));
    m_server.Post("/renew", page([](Exchange& x, R, S) { renew(x); }));
    m_server.Post("/reserve", page([](Exchange& x, R, S) { reserve(x); }));
    m_server.Post("/reserve/cancel", page([](Exchange& x, R, S) { cancelReservation(x); }));
    m_server.Post("/return-request", page([](Exchange& x, R, S) { askToReturn(x); }));
    m_server.Get(R"(/static/([A-Za-z0-9_.-]{1,64}))",
                 [&app](R req, S res) { staticFile(app.settings(), req.matches[1], res); });
    m_server.set_error_handler([&app](R req, S res) {
        if (!res.body.empty())
            return;
        // Unknown paths, bodies too large and the like get the same plain answers.
        Exchange x(app, req, res);
        const int status = res.status;
        x.refuse(status, status == 404   ? QStringLiteral("没有找到该页面！")
                         : status == 413 ? QStringLiteral("请求内容太大！")
                                         : QStringLiteral("请求无法处理！"));
    });
}

void WebServer::Listener::widenBacklog() {
    // The library keeps a backlog of five, too short for a hundred readers connecting at once
    // (the rest would wait for the second try of their connection); listen() again widens it.
    ::listen(svr_sock_, SOMAXCONN);
}

bool WebServer::bind(const QString& host, int port, QString* error) {
    if (!m_app.templates().load(m_app.settings().templateFolders, error))
        return false;
    if (port == 0) {
        m_port = m_server.bind_to_any_port(host.toStdString());
        if (m_port <= 0) {
            *error = QStringLiteral("cannot listen on %1").arg(host);
            return false;
        }
        m_server.widenBacklog();
        return true;
    }
    if (!m_server.bind_to_port(host.toStdString(), port)) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(host).arg(port);
        return false;
    }
    m_port = port;
    m_server.widenBacklog();
    return true;
}

bool WebServer::run() {
    m_inRun = true;
    const bool served = m_stopping || m_server.listen_after_bind();
    m_inRun = false;
    return served;
}

void WebServer::stop() {
    m_stopping = true;
    // The listener stops only once listening: a run() that began but does not listen yet would
    // miss the stop and serve on. It is waited for.
    while (m_inRun && !m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server.stop();
}

} // namespace cangshu::web
