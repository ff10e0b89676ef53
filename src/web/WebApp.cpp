/*
 * Maps kind keys to catalogued kinds and builds the shared WebApp, whose sessions and sign-in
 * limiter run on one clock.
 */
#include "WebApp.h"

#include "ConnectionPool.h"

namespace cangshu::web {

const ItemKind* kindOfKey(const std::string& key) {
    const ItemKind* kind = ItemKind::named(QString::fromStdString(key));
    // An unknown name and an uncatalogued kind both give null.
    return kind && ItemKind::catalogued().contains(kind) ? kind : nullptr;
}

QString keyOfKind(const ItemKind& kind) {
    return kind.name;
}

QString captionOfKind(const ItemKind& kind) {
    return kind.captions.readers.isEmpty() ? kind.captions.noun : kind.captions.readers;
}

WebApp::WebApp(WebSettings settings, SteadyClock clock)
    : m_settings(std::move(settings)), m_sessions(clock), m_limiter(clock) {}

Database& WebApp::db() {
    return ConnectionPool::current();
}

} // namespace cangshu::web
