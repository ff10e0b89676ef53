#pragma once
#include "WebApp.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <httplib.h>

namespace cangshu::web {

inline const std::string kSessionCookie = "cangshu_session";

// One request and its answer: the session behind its cookie, its form fields, and the ways
// to answer (a page, JSON, a refusal, a redirect). Pages answer Accept: application/json
// with one JSON object instead of HTML.
class Exchange {
public:
    Exchange(WebApp& app, const httplib::Request& request, httplib::Response& response);

    WebApp& app() { return m_app; }
    const httplib::Request& request() const { return m_request; }
    bool wantsJson() const;

    // The session the cookie names, if it is live.
    const std::optional<Session>& session() const { return m_session; }
    const Session* reader() const {
        return m_session && m_session->signedIn() ? &*m_session : nullptr;
    }
    // The session, made (anonymous, with its cookie) when there is none.
    const Session& ensureSession();
    void setSessionCookie(const Session& session);
    void clearSessionCookie();

    // A field of the URL's query, or of a POST's form body (never of the query).
    QString query(const char* name) const;
    QString form(const char* name) const;
    // The form's token is the session's.
    bool tokenMatches() const;

    // The client's address: the peer's, or what the trusted proxy says it forwarded.
    QString clientAddress() const;

    void sendJson(int status, const QJsonObject& object);
    // The named template as the page's body, titled.
    void sendPage(int status, const std::string& name, const QString& title, const Data& data);
    // A refusal or a fault: JSON {"error": message}, or the message page.
    void refuse(int status, const QString& message);
    void redirect(const std::string& path);

private:
    bool secure() const;

    WebApp& m_app;
    const httplib::Request& m_request;
    httplib::Response& m_response;
    std::optional<Session> m_session;
    QUrlQuery m_form;
};

// Dates as yyyy-mm-dd, empty when unset.
QString isoDate(const QDate& date);

} // namespace cangshu::web
