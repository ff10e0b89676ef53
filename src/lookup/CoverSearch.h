#pragma once
#include "CoverPages.h"
#include "core/Home.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace cangshu {

// How a cover search ended.
struct CoverResult {
    bool found = false; // bookpic/<ISBN>.jpg was stored
    QString source;     // "site" or "imagesearch" when found
    QStringList files;  // the files stored, first the one the editor loads
    QString error;      // a refused ISBN, or no service configured
};

// The cover search of one ISBN: the book-information page and its cover link first, the
// web image search when that has none. Every download is decoded before it is stored, and
// stored as JPEG. Runs on the event loop of the thread that owns it; a new start() drops
// the search before it.
class CoverSearch : public QObject {
    Q_OBJECT
public:
    CoverSearch(const Home& home, CoverSettings settings, QObject* parent = nullptr);
    ~CoverSearch() override;

    void start(const QString& isbn);
    bool isRunning() const { return m_running; }
    // Starts and waits in a local event loop (the command line's use).
    CoverResult run(const QString& isbn);

    // Downloads larger than this are cut off as they pass it and dropped; each download ends
    // after the settings' timeout in all, however slowly its bytes come.
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

signals:
    // The book-information page of the ISBN has come (the waiting window shows meanwhile).
    void pageLoaded(const QString& isbn);
    void finished(const cangshu::CoverResult& result);

private:
    using Handler = std::function<void(QNetworkReply*, const QByteArray&)>;
    void get(const QUrl& url, Handler handler, const QByteArray& postBody = {});
    void onPage(QNetworkReply* reply, const QByteArray& body);
    void startImageSearch();
    void onSearchHome(QNetworkReply* reply, const QByteArray& body);
    void onSearchResults(QNetworkReply* reply, const QByteArray& body);
    void finish();

    Home m_home;
    CoverSettings m_settings;
    QNetworkAccessManager* m_network;
    QString m_isbn;
    int m_generation = 0;
    int m_pending = 0;
    bool m_running = false;
    CoverResult m_result;
};

} // namespace cangshu
