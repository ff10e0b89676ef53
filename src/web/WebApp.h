#pragma once
#include "SignInLimiter.h"
#include "Templates.h"
#include "core/Database.h"
#include "core/ItemKind.h"

#include <memory>

namespace cangshu::web {

// What the readers' web catalogue is set up with.
struct WebSettings {
    QString libraryName;
    QStringList templateFolders; // the first that has a template gives it
    QString staticFolder;        // style sheets and pictures served under /static/
    QString coverFolder;         // the home's bookpic
    // The address of the library's own TLS proxy: requests from it are taken to come from the
    // last address of their X-Forwarded-For, and over HTTPS when X-Forwarded-Proto says so.
    QString trustedProxy;
    int threads = 8; // server threads, each with its own database connection
};

// The kind a path or form names by its name ("book", "periodical", "av"): one of the kinds
// whose copies stand on the shelves.
const ItemKind* kindOfKey(const std::string& key);
QString keyOfKind(const ItemKind& kind);
// What readers call the kind ("图书").
QString captionOfKind(const ItemKind& kind);

// The state every server thread shares: settings, templates, sessions, sign-in limits. Each
// thread reaches the database through its own connection (see ConnectionPool).
class WebApp {
public:
    WebApp(WebSettings settings, SteadyClock clock = systemSteadyClock());

    const WebSettings& settings() const { return m_settings; }
    Templates& templates() { return m_templates; }
    SessionStore& sessions() { return m_sessions; }
    SignInLimiter& limiter() { return m_limiter; }

    // The calling server thread's database connection.
    static Database& db();

private:
    WebSettings m_settings;
    Templates m_templates;
    SessionStore m_sessions;
    SignInLimiter m_limiter;
};

} // namespace cangshu::web
