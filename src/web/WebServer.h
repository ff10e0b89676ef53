#pragma once
#include "WebApp.h"

#include <atomic>
#include <httplib.h>

namespace cangshu::web {

// The readers' web catalogue over HTTP: the paths of the pages, the limits that keep the public
// from tying it up (request size, read and write time, keep-alive), and the headers that keep
// browsers from doing more than the pages ask.
class WebServer {
public:
    // `library` is the connection the server threads' connections are cloned from; it must
    // outlive the server.
    WebServer(const Database& library, WebSettings settings,
              SteadyClock clock = systemSteadyClock());
    ~WebServer();

    // Loads the templates and binds the address (port 0: any free one); false with the reason.
    bool bind(const QString& host, int port, QString* error);
    int port() const { return m_port; }
    // Serves until stop() (from another thread or a signal's handler thread), also when stop()
    // came first.
    bool run();
    void stop();

    WebApp& app() { return m_app; }

private:
    // The server whose listening socket queues more than the library's few connections.
    class Listener : public httplib::Server {
    public:
        void widenBacklog();
    };
    void route();

    const Database& m_library;
    WebApp m_app;
    Listener m_server;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_inRun{false};
};

} // namespace cangshu::web
