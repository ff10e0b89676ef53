/*
 * Keeps web sessions in memory, keyed by a random id, each with a second random token for forms.
 * Every public method except make's token generation locks one mutex and hands out copies, never
 * references into the map. Sessions expire by idle time or total age, checked when looked up and
 * when the store is full; a full store then evicts the least recently used, anonymous ones first.
 * Signing in always issues a new id and removes the old one.
 */
#include "Sessions.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace cangshu::web {

SteadyClock systemSteadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

std::string randomToken() {
    // 32 random bytes, filled as 8 32-bit words, encode to 43 URL-safe characters without padding.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

bool sameToken(const std::string& a, const std::string& b) {
    // An empty first token never matches, even another empty one.
    if (a.empty() || a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Every byte is compared whatever the first difference, so the time taken depends only on the
    // length.
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

SessionStore::SessionStore(SteadyClock clock, size_t capacity)
    : m_clock(std::move(clock)), m_capacity(std::max<size_t>(capacity, 1)) {}

bool SessionStore::expired(const Session& s, std::chrono::steady_clock::time_point now) const {
    // A session ends either after idleLimit() without use or after lifeLimit() from creation, even
    // while in use.
    return now - s.lastSeen > idleLimit() || now - s.created > lifeLimit();
}

Session SessionStore::make() {
    Session s;
    s.id = randomToken();
    s.token = randomToken();
    s.created = s.lastSeen = m_clock();
    return s;
}

void SessionStore::makeRoom(std::chrono::steady_clock::time_point now) {
    // Expired sessions are only swept when the store is full.
    if (m_sessions.size() < m_capacity)
        return;
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = expired(it->second, now) ? m_sessions.erase(it) : std::next(it);
    if (m_sessions.size() < m_capacity)
        return;
    // Still full: the longest unused goes, anonymous ones before signed-in readers.
    auto victim = m_sessions.begin();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        const bool older = it->second.lastSeen < victim->second.lastSeen;
        const bool anonymous = !it->second.signedIn() && victim->second.signedIn();
        // Example: signed-in A seen at 1, anonymous B at 5, anonymous C at 3; B replaces A as
        // anonymous, then C replaces B as older, so C goes.
        if (anonymous || (older && it->second.signedIn() == victim->second.signedIn()))
            victim = it;
    }
    m_sessions.erase(victim);
}

std::optional<Session> SessionStore::find(const std::string& id) {
    if (id.empty())
        return std::nullopt;
    // Taken before locking; each lookup that finds a live session pushes its idle expiry forward.
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    if (expired(it->second, now)) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->second.lastSeen = now;
    return it->second;
}

Session SessionStore::createAnonymous() {
    Session s = make();
    std::lock_guard lock(m_mutex);
    makeRoom(s.created);
    m_sessions.emplace(s.id, s);
    return s;
}

Session SessionStore::signIn(const std::string& oldId, const QString& reader,
                             const QString& readerName) {
    Session s = make();
    s.reader = reader;
    s.readerName = readerName;
    std::lock_guard lock(m_mutex);
    // The old id, anonymous or not, stops finding anything once the reader signs in.
    m_sessions.erase(oldId);
    makeRoom(s.created);
    m_sessions.emplace(s.id, s);
    return s;
}

void SessionStore::end(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(id);
}

void SessionStore::setFlash(const std::string& id, const QString& message) {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_sessions.find(id); it != m_sessions.end())
        it->second.flash = message;
}

QString SessionStore::takeFlash(const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return {};
    // Returns the message and leaves an empty one behind, so each flash is read once.
    return std::exchange(it->second.flash, QString());
}

size_t SessionStore::size() {
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

} // namespace cangshu::web
