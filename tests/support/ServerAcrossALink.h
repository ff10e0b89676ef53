#pragma once
#include "core/Database.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cangshu::test {

// The test's PostgreSQL server as a workstation on a network sees it: across a link of its
// own (a network namespace joined to this one by a virtual cable), where a relay hands every
// connection on to the server's unix socket. Cutting the link loses every packet both ways
// with no word to either end, as when the server's host is switched off.
class ServerAcrossALink {
public:
    // The test's own server database across a link. Null, with the reason, when the test's
    // database is not on a server, this machine makes no network namespaces (not root) or the
    // test server is not on a unix socket.
    static std::unique_ptr<ServerAcrossALink> open(const Database& testDatabase, QString* why);
    ~ServerAcrossALink();
    ServerAcrossALink(const ServerAcrossALink&) = delete;
    ServerAcrossALink& operator=(const ServerAcrossALink&) = delete;

    // The server, reached across the link, given up after that many seconds of silence (and
    // of trying to connect).
    PostgresParams params(int patienceSeconds) const;
    // The far end goes down; or up again, returning once it is reached.
    void cut();
    void mend();

private:
    ServerAcrossALink() = default;
    void relay();
    void pump(int client);

    PostgresParams m_server;
    QString m_namespace, m_near, m_far, m_farAddress;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_accepting;
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};

} // namespace cangshu::test
