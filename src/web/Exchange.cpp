/*
 * Wraps one HTTP request and its response for the page handlers. The constructor looks up the
 * session named by the cookie and, for POST, parses the form body once; handlers then read query
 * or form fields and answer through sendPage, sendJson, refuse or redirect. Session cookies carry
 * the HttpOnly and SameSite attributes, and Secure only when the request came as HTTPS through the
 * configured proxy. The client address and the HTTPS test trust forwarded headers only when the
 * peer is that proxy.
 */
#include "Exchange.h"

#include <QJsonDocument>

namespace cangshu::web {

namespace {

// A form body (application/x-www-form-urlencoded): "+" stands for a blank.
QUrlQuery parseForm(const std::string& body) {
    // A plus in the data arrives encoded as %2B, so turning the remaining pluses into %20 makes
    // the decoding in form() yield a blank. Latin-1 suffices because an encoded body is plain
    // ASCII.
    QByteArray text = QByteArray::fromStdString(body);
    text.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(text));
}

// Scans every Cookie header, splitting on ';' and dropping leading blanks. For "a=1;
// cangshu_session=xyz" it returns "xyz". The character after the name must be '=', so a longer
// name that merely starts with this one does not match; a missing cookie gives an empty string.
std::string cookieValue(const httplib::Request& request, const std::string& name) {
    for (size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        const std::string header = request.get_header_value("Cookie", i);
        size_t start = 0;
        while (start < header.size()) {
            size_t end = header.find(';', start);
            if (end == std::string::npos)
                end = header.size();
            std::string part = header.substr(start, end - start);
            const size_t first = part.find_first_not_of(' ');
            part = first == std::string::npos ? std::string() : part.substr(first);
            if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
                part[name.size()] == '=')
                return part.substr(name.size() + 1);
            start = end + 1;
        }
    }
    return {};
}

} // namespace

QString isoDate(const QDate& date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

Exchange::Exchange(WebApp& app, const httplib::Request& request, httplib::Response& response)
    : m_app(app), m_request(request), m_response(response) {
    // An empty or unknown id finds nothing, leaving no session.
    m_session = app.sessions().find(cookieValue(request, kSessionCookie));
    // Only POST bodies are parsed; form() returns empty for any other method.
    if (request.method == "POST")
        m_form = parseForm(request.body);
}

bool Exchange::wantsJson() const {
    // A plain substring test, so any Accept header naming application/json, among other types,
    // gets JSON.
    return m_request.get_header_value("Accept").find("application/json") != std::string::npos;
}

const Session& Exchange::ensureSession() {
    if (!m_session) {
        // Only the first call without a session creates one and sets its cookie; later calls
        // return the same session.
        m_session = m_app.sessions().createAnonymous();
        setSessionCookie(*m_session);
    }
    return *m_session;
}

bool Exchange::secure() const {
    // Trusts X-Forwarded-Proto only from the configured proxy; with no proxy configured, cookies
    // are never marked Secure.
    return !m_app.settings().trustedProxy.isEmpty() &&
           QString::fromStdString(m_request.remote_addr) == m_app.settings().trustedProxy &&
           m_request.get_header_value("X-Forwarded-Proto") == "https";
}

void Exchange::setSessionCookie(const Session& session) {
    // Also replaces the session this exchange sees, so a later reader() or sendPage reflects the
    // new session.
    m_session = session;
    std::string cookie = kSessionCookie + "=" + session.id + "; Path=/; HttpOnly; SameSite=Strict";
    if (secure())
        cookie += "; Secure";
    m_response.set_header("Set-Cookie", cookie);
}

void Exchange::clearSessionCookie() {
    m_session.reset();
    // Max-Age=0 with the same path and attributes makes the browser discard the cookie.
    m_response.set_header("Set-Cookie",
                          kSessionCookie + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
}

QString Exchange::query(const char* name) const {
    // Query values are ignored on anything but GET, so a POST handler cannot be fed fields through
    // the URL.
    if (!m_request.has_param(name) || m_request.method != "GET")
        return {};
    return QString::fromStdString(m_request.get_param_value(name));
}

QString Exchange::form(const char* name) const {
    return m_form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

bool Exchange::tokenMatches() const {
    // False when there is no session; sameToken also fails on an empty token.
    return m_session && sameToken(form("token").toStdString(), m_session->token);
}

QString Exchange::clientAddress() const {
    const QString peer = QString::fromStdString(m_request.remote_addr);
    if (m_app.settings().trustedProxy.isEmpty() || peer != m_app.settings().trustedProxy)
        return peer;
    const QStringList hops =
        QString::fromStdString(m_request.get_header_value("X-Forwarded-For")).split(u',');
    // Takes the last entry, the one the trusted proxy appended; a missing header splits into one
    // empty entry, falling back to the peer.
    const QString last = hops.last().trimmed();
    return last.isEmpty() ? peer : last;
}

void Exchange::sendJson(int status, const QJsonObject& object) {
    m_response.status = status;
    m_response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                           "application/json; charset=utf-8");
}

void Exchange::sendPage(int status, const std::string& name, const QString& title,
                        const Data& data) {
    Data layout;
    layout.set("title", str(title));
    layout.set("library", str(m_app.settings().libraryName));
    if (const Session* s = reader()) {
        layout.set("signedIn", true);
        layout.set("readerName", str(s->readerName));
        layout.set("token", s->token);
        // Taking the flash clears it, so a message set for a reader shows on exactly one page.
        const QString flash = m_app.sessions().takeFlash(s->id);
        if (!flash.isEmpty())
            layout.set("flash", str(flash));
    }
    m_response.status = status;
    m_response.set_content(m_app.templates().page(name, data, layout), "text/html; charset=utf-8");
}

void Exchange::refuse(int status, const QString& message) {
    if (wantsJson()) {
        sendJson(status, {{QStringLiteral("error"), message}});
        return;
    }
    Data data;
    data.set("message", str(message));
    // The message page sets its own signedIn flag from the reader, alongside the one sendPage puts
    // in the layout.
    data.set("signedIn", reader() != nullptr);
    sendPage(status, "message", QStringLiteral("提示"), data);
}

void Exchange::redirect(const std::string& path) {
    // 303 makes the browser follow with a GET, so a form POST is not resent on reload.
    m_response.status = 303;
    m_response.set_header("Location", path);
}

} // namespace cangshu::web
