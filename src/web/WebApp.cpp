#include "WebApp.h"

#include "ConnectionPool.h"

namespace cangshu::web {

namespace {
struct KindKey {
    ItemKindId id;
    const char* key;
};
constexpr KindKey kKeys[] = {{ItemKindId::Books, "book"},
                             {ItemKindId::Periodicals, "periodical"},
                             {ItemKindId::AudioVisual, "av"}};
} // namespace

const ItemKind* kindOfKey(const std::string& key) {
    for (const KindKey& k : kKeys)
        if (key == k.key)
            return &ItemKind::of(k.id);
    return nullptr;
}

QString keyOfKind(const ItemKind& kind) {
    for (const KindKey& k : kKeys)
        if (kind.id == k.id)
            return QString::fromLatin1(k.key);
    return {};
}

WebApp::WebApp(WebSettings settings, SteadyClock clock)
    : m_settings(std::move(settings)), m_sessions(clock), m_limiter(clock) {}

Database& WebApp::db() {
    return ConnectionPool::current();
}

} // namespace cangshu::web
