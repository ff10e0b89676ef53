#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace cangshu::web {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
SteadyClock systemSteadyClock();

// A browser's session: anonymous until a reader signs in. The token goes into every form and
// must come back with every POST; the id travels only in the HttpOnly cookie.
struct Session {
    std::string id;
    std::string token;
    QString reader; // empty: nobody signed in
    QString readerName;
    QString flash; // a message for the next page shown
    std::chrono::steady_clock::time_point created;
    std::chrono::steady_clock::time_point lastSeen;

    bool signedIn() const { return !reader.isEmpty(); }
};

// The sessions of the running server, in memory: a restart signs everybody out. Sessions end
// after 30 minutes unused or 12 hours in all; the store holds a bounded number of them, the
// longest unused going first when it is full.
class SessionStore {
public:
    explicit SessionStore(SteadyClock clock = systemSteadyClock(), size_t capacity = 50000);

    // The live session of that id (its use is noted), or none.
    std::optional<Session> find(const std::string& id);
    Session createAnonymous();
    // Signs a reader in under a new id and token; the old session (if any) ends, so that an id
    // planted before the sign-in is worth nothing after it.
    Session signIn(const std::string& oldId, const QString& reader, const QString& readerName);
    void end(const std::string& id);

    void setFlash(const std::string& id, const QString& message);
    QString takeFlash(const std::string& id);

    size_t size();

    static std::chrono::minutes idleLimit() { return std::chrono::minutes(30); }
    static std::chrono::hours lifeLimit() { return std::chrono::hours(12); }

private:
    Session make();
    bool expired(const Session& s, std::chrono::steady_clock::time_point now) const;
    void makeRoom(std::chrono::steady_clock::time_point now);

    SteadyClock m_clock;
    size_t m_capacity;
    std::mutex m_mutex;
    std::unordered_map<std::string, Session> m_sessions;
};

// A random value of 32 bytes, URL-safe base64.
std::string randomToken();
// Compares in time that does not depend on where the values differ.
bool sameToken(const std::string& a, const std::string& b);

} // namespace cangshu::web
