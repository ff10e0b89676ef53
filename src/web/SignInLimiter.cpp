/*
 * Counts sign-in attempts and failures under one mutex in a map keyed by reader number ("r:") and
 * client address ("a:"). begin refuses while either key is locked, or while the reader's failures
 * plus attempts still being checked reach kFailures; otherwise it marks one more attempt as
 * checking. failed closes that attempt and charges both keys, while succeeded drops the reader's
 * entry. makeRoom keeps the map under capacity.
 */
#include "SignInLimiter.h"

namespace cangshu::web {

namespace {
// The prefixes keep a number and an address that read alike apart; trimming lets " 12" and "12"
// share a counter.
QString readerKey(const QString& reader) {
    return QStringLiteral("r:") + reader.trimmed();
}
QString addressKey(const QString& address) {
    return QStringLiteral("a:") + address;
}
} // namespace

SignInLimiter::SignInLimiter(SteadyClock clock, size_t capacity)
    : m_clock(std::move(clock)), m_capacity(std::max<size_t>(capacity, 2)) {}

bool SignInLimiter::locked(const QString& key, std::chrono::steady_clock::time_point now) {
    const auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.lockedUntil > now;
}

// Stale entries go first: unlocked, nothing being checked, run begun over lockTime ago. Then,
// while still full, the entry with the earliest first goes, found by a full scan.
void SignInLimiter::makeRoom(std::chrono::steady_clock::time_point now) {
    for (auto e = m_entries.begin(); e != m_entries.end();)
        e = (e->second.lockedUntil <= now && e->second.checking == 0 &&
             now - e->second.first > lockTime())
                ? m_entries.erase(e)
                : std::next(e);
    while (m_entries.size() >= m_capacity) {
        auto oldest = m_entries.begin();
        for (auto e = m_entries.begin(); e != m_entries.end(); ++e)
            if (e->second.first < oldest->second.first)
                oldest = e;
        m_entries.erase(oldest);
    }
}

// Example: failures at minutes 0 to 4 put the fifth at 4, locking the key until minute 19 and
// starting a fresh run at zero.
void SignInLimiter::count(const QString& key, std::chrono::steady_clock::time_point now) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= m_capacity)
            makeRoom(now);
        it = m_entries.emplace(key, Entry{0, 0, now, {}}).first;
    }
    Entry& e = it->second;
    if (now - e.first > lockTime()) { // an old run of failures no longer counts
        e.failures = 0;
        e.first = now;
    }
    if (++e.failures >= kFailures) {
        e.lockedUntil = now + lockTime();
        e.failures = 0;
        e.first = now;
    }
}

bool SignInLimiter::begin(const QString& reader, const QString& address) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    if (locked(readerKey(reader), now) || locked(addressKey(address), now))
        return false;
    const auto it = m_entries.find(readerKey(reader));
    if (it != m_entries.end()) {
        // Only failures reset here; first is renewed by the next count.
        if (now - it->second.first > lockTime())
            it->second.failures = 0;
        // Example: 3 failures and 2 attempts still checking give 5, so a sixth guess is refused.
        if (it->second.failures + it->second.checking >= kFailures)
            return false;
        ++it->second.checking;
        return true;
    }
    // Only the reader key is made here; an address gets its entry on its first failure.
    if (m_entries.size() >= m_capacity)
        makeRoom(now);
    m_entries.emplace(readerKey(reader), Entry{0, 1, now, {}});
    return true;
}

void SignInLimiter::ended(const QString& reader) {
    if (const auto it = m_entries.find(readerKey(reader));
        it != m_entries.end() && it->second.checking > 0)
        --it->second.checking;
}

void SignInLimiter::failed(const QString& reader, const QString& address) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    // The attempt stops counting as checking before its failure is charged.
    ended(reader);
    count(readerKey(reader), now);
    count(addressKey(address), now);
}

// The address's failures stay.
void SignInLimiter::succeeded(const QString& reader) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(readerKey(reader));
}

} // namespace cangshu::web
