/*
 * Downloads a cover image for one ISBN and stores it as files. It first tries the configured
 * site's ISBN page and the cover link found there. When that yields no link, or no site is
 * configured, it submits the image search's first form and takes an image from the result page.
 * Every request goes through get(), which limits size and time, counts the reply in m_pending and
 * tags it with the generation of the start() that issued it. A search ends when the last reply's
 * handler has run without issuing another request. finish() then emits m_result, and run() waits
 * for that in a local event loop.
 */
#include "CoverSearch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

namespace cangshu {

namespace {

// Every page is decoded as UTF-8, whatever charset it declares.
QString pageText(const QByteArray& body) {
    return QString::fromUtf8(body);
}

} // namespace

// The network manager is a child of this object, so it is deleted along with it.
CoverSearch::CoverSearch(const Home& home, CoverSettings settings, QObject* parent)
    : QObject(parent), m_home(home), m_settings(std::move(settings)),
      m_network(new QNetworkAccessManager(this)) {}

CoverSearch::~CoverSearch() = default;

// A null postBody, which is the default, sends a GET. Any other body, even an empty one, is sent
// as a form POST.
void CoverSearch::get(const QUrl& url, Handler handler, const QByteArray& postBody) {
    QNetworkRequest request(url);
    request.setTransferTimeout(m_settings.timeoutMs);
    // Redirects are followed, except ones that would go from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply;
    if (postBody.isNull()) {
        reply = m_network->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(request, postBody);
    }
    // The body is taken as it arrives and counted: a server that never stops sending is cut
    // off at the limit, whatever it announced, and the reply holds little of its own meanwhile.
    reply->setReadBufferSize(kReadBufferBytes);
    // Each increment here is matched by the decrement in the finished handler. The generation
    // captured next lets that handler ignore replies of a search that a later start() replaced.
    ++m_pending;
    const int generation = m_generation;
    // The body and the overflow flag are shared so that the readyRead and finished handlers work
    // on the same buffer.
    auto body = std::make_shared<QByteArray>();
    auto tooBig = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooBig] {
        if (*tooBig)
            return;
        *body += reply->read(kMaxBytes + 1 - body->size());
        if (body->size() > kMaxBytes) {
            *tooBig = true;
            body->clear();
            // Aborting ends the reply with an error, so the finished handler passes an empty body
            // to the handler.
            reply->abort();
        }
    });
    // One deadline for the whole download, however slowly the bytes come.
    QTimer::singleShot(qMax(1, m_settings.timeoutMs), reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, generation, handler, body, tooBig] {
                // The reply is deleted later because this code is still inside its own signal.
                reply->deleteLater();
                // A stale reply leaves m_pending alone, because start() already reset the count
                // for the new search.
                if (generation != m_generation)
                    return; // a later start() took over
                --m_pending;
                // This picks up any bytes that arrived after the last readyRead.
                if (!*tooBig && reply->error() == QNetworkReply::NoError)
                    *body += reply->read(kMaxBytes + 1 - body->size());
                const bool whole = !*tooBig && body->size() <= kMaxBytes &&
                                   reply->error() == QNetworkReply::NoError;
                // Failed, aborted or oversized downloads reach the handler as an empty body. The
                // reply is passed on so that handlers can resolve links against its final URL.
                handler(reply, whole ? *body : QByteArray());
                // The check comes after the handler, so any request the handler started keeps the
                // search running.
                if (m_pending == 0 && m_running)
                    finish();
            });
}

// Bumping the generation makes the replies of an earlier search ignored. The result and the
// counter start empty.
void CoverSearch::start(const QString& isbn) {
    ++m_generation;
    m_pending = 0;
    m_result = {};
    m_isbn = isbn.trimmed();
    m_running = true;
    if (!isSafeCoverIsbn(m_isbn)) {
        m_result.error = kUnsafeCoverIsbn;
        finish();
        return;
    }
    // With no site, the image search starts at once. If that is not configured either, nothing is
    // pending, so the search finishes here and finish() records kNoCoverService.
    if (m_settings.site.isEmpty()) {
        startImageSearch();
        if (m_pending == 0)
            finish();
        return;
    }
    get(m_settings.site.resolved(QUrl(QStringLiteral("/isbn/%1/").arg(m_isbn))),
        [this](QNetworkReply* reply, const QByteArray& body) { onPage(reply, body); });
}

// pageLoaded is emitted even when the page download failed.
void CoverSearch::onPage(QNetworkReply* reply, const QByteArray& body) {
    emit pageLoaded(m_isbn);
    const auto link = body.isEmpty() ? std::nullopt : findCoverLink(pageText(body));
    if (!link) {
        startImageSearch();
        return;
    }
    // The links are resolved against the reply's final URL, after redirects.
    const QUrl base = reply->url();
    const QString small = coverFile(m_home, m_isbn);
    const QString big = secondSizeCoverFile(m_home, m_isbn);
    get(base.resolved(QUrl(*link)), [this, small](QNetworkReply*, const QByteArray& bytes) {
        // Only the small file marks the cover as found. Prepending keeps it first in files,
        // whichever of the two downloads finishes first.
        if (storeCoverFile(bytes, small)) {
            m_result.found = true;
            m_result.source = QStringLiteral("site");
            m_result.files.prepend(small);
        }
    });
    get(base.resolved(QUrl(secondSizeLink(*link))),
        [this, big](QNetworkReply*, const QByteArray& bytes) {
            if (storeCoverFile(bytes, big))
                m_result.files.append(big);
        });
}

// When no image search is configured, no request is issued. The search then ends once the pending
// count reaches zero.
void CoverSearch::startImageSearch() {
    if (m_settings.imageSearch.isEmpty())
        return;
    get(m_settings.imageSearch,
        [this](QNetworkReply* reply, const QByteArray& body) { onSearchHome(reply, body); });
}

void CoverSearch::onSearchHome(QNetworkReply* reply, const QByteArray& body) {
    const auto form = firstSearchForm(pageText(body), reply->url(), m_isbn);
    // With no page or no form, nothing more is requested, and the search ends when the remaining
    // replies are done.
    if (body.isEmpty() || !form)
        return;
    QUrlQuery query;
    for (const auto& [name, value] : form->fields)
        query.addQueryItem(name, value);
    auto handler = [this](QNetworkReply* r, const QByteArray& b) { onSearchResults(r, b); };
    // The form's fields go into the POST body, fully encoded, or into the query of the action URL
    // for a GET.
    if (form->post) {
        get(form->action, handler, query.toString(QUrl::FullyEncoded).toUtf8());
    } else {
        QUrl url = form->action;
        url.setQuery(query);
        get(url, handler);
    }
}

void CoverSearch::onSearchResults(QNetworkReply* reply, const QByteArray& body) {
    const QStringList images = imageSources(pageText(body));
    // The first image of a result page is the service's own; fewer than three, no result.
    if (images.size() <= 2)
        return;
    // The second image of the result page is stored as the small cover file, with "imagesearch" as
    // its source.
    const QString small = coverFile(m_home, m_isbn);
    get(reply->url().resolved(QUrl(images[1])), [this, small](QNetworkReply*, const QByteArray& b) {
        if (storeCoverFile(b, small)) {
            m_result.found = true;
            m_result.source = QStringLiteral("imagesearch");
            m_result.files.prepend(small);
        }
    });
}

void CoverSearch::finish() {
    m_running = false;
    // An unconfigured service is reported only if no other error, such as a refused ISBN, was
    // already set.
    if (m_result.error.isEmpty() && m_settings.site.isEmpty() && m_settings.imageSearch.isEmpty())
        m_result.error = kNoCoverService;
    emit finished(m_result);
}

CoverResult CoverSearch::run(const QString& isbn) {
    CoverResult out;
    QEventLoop loop;
    // The connection is made before start(), because start() can emit finished synchronously. In
    // that case m_running is already false and the loop is skipped.
    auto c = connect(this, &CoverSearch::finished, &loop, [&](const CoverResult& r) {
        out = r;
        loop.quit();
    });
    start(isbn);
    if (m_running)
        loop.exec();
    // Disconnecting keeps later searches from writing into out and loop after this function has
    // returned.
    disconnect(c);
    return out;
}

} // namespace cangshu
