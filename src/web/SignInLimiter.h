#pragma once
#include "Sessions.h"

#include <QString>

#include <map>

namespace cangshu::web {

// Failed sign-ins counted per reader number and per client address: the fifth failure within
// 15 minutes locks that number or address for 15 minutes, during which even the right
// password is refused without being checked. Unknown numbers count like known ones, so the
// answers never tell which readers exist. Bounded memory: past `capacity` keys, the stale
// ones go, then the oldest.
class SignInLimiter {
public:
    static constexpr int kFailures = 5;
    static std::chrono::minutes lockTime() { return std::chrono::minutes(15); }

    explicit SignInLimiter(SteadyClock clock = systemSteadyClock(), size_t capacity = 100000);

    // Whether a sign-in of this reader from this address may be tried now. Attempts of one
    // number still being checked count against its limit, so that guesses sent at once cannot
    // slip past it; an address (many readers behind one router) is charged failures only.
    bool begin(const QString& reader, const QString& address);
    void failed(const QString& reader, const QString& address);
    // The attempt signed the reader in: the number's failures are forgotten.
    void succeeded(const QString& reader);

private:
    struct Entry {
        int failures = 0;
        int checking = 0; // attempts begun and not yet ended
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point lockedUntil;
    };
    bool locked(const QString& key, std::chrono::steady_clock::time_point now);
    void ended(const QString& reader);
    void makeRoom(std::chrono::steady_clock::time_point now);
    void count(const QString& key, std::chrono::steady_clock::time_point now);

    SteadyClock m_clock;
    size_t m_capacity;
    std::mutex m_mutex;
    std::map<QString, Entry> m_entries;
};

} // namespace cangshu::web
