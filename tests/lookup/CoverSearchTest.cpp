// The cover search against a loopback HTTP responder serving fixture pages.
#include "lookup/CoverSearch.h"
#include "LookupTestSupport.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace cangshu::test {

namespace {

// The ISBN keeps its hyphens, and the fixture paths at 163 and 183 use it unchanged.
const QString kIsbn = QStringLiteral("978-7-111-12345-6");

// A link outside the mainpic block follows the fragment, so a search that took any link on the
// page would pick the wrong one.
QByteArray sitePage(const QByteArray& mainpic) {
    return "<html><body><h1>book</h1>\n<div id=\"info\">x</div>\n" + mainpic +
           "\n<p>other <a href=\"/other.jpg\">x</a></p></body></html>";
}

// The served result path "/s?tn=img&word=<isbn>" is what submitting this GET form gives once the
// empty word field is filled with the ISBN.
QByteArray searchHome() {
    return "<html><body><img src=\"/logo.png\"><form name=\"f\" action=\"/s\" method=\"get\">"
           "<input type=\"hidden\" name=\"tn\" value=\"img\"><input name=\"word\" value=\"\">"
           "<input type=\"submit\" value=\"go\"></form></body></html>";
}

// The image tags are upper case with unquoted values and a space before ">", so the result page
// parser has to accept that form.
QByteArray resultPage(int images) {
    QByteArray page = "<html><body>";
    for (int i = 0; i < images; ++i)
        page += "<IMG SRC=/img/" + QByteArray::number(i) + ".png >";
    return page + "</body></html>";
}

// The format comes from the file's content, not its name, and is empty when the file is missing or
// unreadable.
QByteArray fileFormat(const QString& path) {
    QImageReader reader(path);
    return reader.canRead() ? reader.format() : QByteArray();
}

} // namespace

class CoverSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives every test its own home folder, so cover files left by one test cannot
        // satisfy another.
        m_home = Home(temporaryFolder() + QStringLiteral("/cover-") + QString::number(++s_count));
        QDir().mkpath(m_home.root());
        m_settings.site = QUrl(m_web.base());
        m_settings.imageSearch = QUrl(m_web.base() + QStringLiteral("/search/"));
        m_settings.timeoutMs = 3000;
        m_web.serve(QStringLiteral("/search/"), {200, "text/html", searchHome(), 0});
        m_web.serve(QStringLiteral("/s?tn=img&word=") + kIsbn,
                    {200, "text/html", resultPage(3), 0});
        // The three result images differ only by the second argument, 10 + i, so the checks can
        // tell which one was stored: the second is 11 wide.
        for (int i = 0; i < 3; ++i)
            m_web.serve(QStringLiteral("/img/%1.png").arg(i),
                        {200, "image/png", pictureBytes("PNG", 10 + i), 0});
    }
    // A new CoverSearch is built on every call from the current settings, so a test can change
    // m_settings before calling run.
    CoverResult run(const QString& isbn = kIsbn) {
        CoverSearch search(m_home, m_settings);
        return search.run(isbn);
    }
    QString small() const { return coverFile(m_home, kIsbn); }
    QString big() const { return secondSizeCoverFile(m_home, kIsbn); }

    static inline int s_count = 0;
    HttpResponder m_web;
    Home m_home;
    CoverSettings m_settings;
};

// The large link is served 40 wide and its mpic twin 20 wide. Both arrive as PNG, yet the small
// file must be JPEG and the second-size file must be the 20-wide mpic picture. The search page
// must never be asked for.
TEST_F(CoverSearchTest, ACoverLinkOnTheSitePageIsStoredInBothSizesAsJpeg) {
    m_web.serve(QStringLiteral("/isbn/%1/").arg(kIsbn),
                {200, "text/html",
                 sitePage("<div id=\"mainpic\" class=\"\">\n<a class=\"nbg\" "
                          "href=\"/view/lpic/s1.jpg\" title=\"t\"><img src=\"/s.jpg\"></a></div>"),
                 0});
    m_web.serve(QStringLiteral("/view/lpic/s1.jpg"),
                {200, "image/png", pictureBytes("PNG", 40), 0});
    m_web.serve(QStringLiteral("/view/mpic/s1.jpg"),
                {200, "image/png", pictureBytes("PNG", 20), 0});
    const CoverResult r = run();
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.source, QStringLiteral("site"));
    EXPECT_EQ(r.files, (QStringList{small(), big()}));
    EXPECT_EQ(fileFormat(small()), QByteArray("jpeg"));
    EXPECT_EQ(QImageReader(big()).size().width(), 20);
    EXPECT_FALSE(m_web.requests.contains(QStringLiteral("GET /search/")));

    const auto columns = coverColumns(m_home, kIsbn);
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->value("图片").toString(), kIsbn + QStringLiteral(".jpg"));
    // JPEG data begins with the bytes FF D8, so the stored column holds the converted picture and
    // not the PNG that was served.
    EXPECT_TRUE(columns->value("bookimage").toByteArray().startsWith("\xFF\xD8"));
}

TEST_F(CoverSearchTest, NoCoverOnTheSiteLeadsToTheImageSearchsSecondImage) {
    struct Case {
        const char* name;
        QByteArray page;
        int status;
    };
    // A placeholder image link, a page with only a notice text, a mainpic block without a link and
    // a 404 all count as no cover on the site.
    for (const Case& c :
         {Case{"placeholder",
               sitePage(
                   "<DIV id=mainpic class=\"\"><a href=\"/book-default-medium.gif\">x</a></DIV>"),
               200},
          Case{"no entry", sitePage("豆瓣评论暂时没有收录此书"), 200},
          Case{"no link", sitePage("<div id=\"mainpic\"><span>none</span></div>"), 200},
          Case{"not found", "gone", 404}}) {
        SCOPED_TRACE(c.name);
        // The file from the last case is removed first, so each case has to store a picture of its
        // own.
        QFile::remove(small());
        m_web.serve(QStringLiteral("/isbn/%1/").arg(kIsbn), {c.status, "text/html", c.page, 0});
        const CoverResult r = run();
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.source, QStringLiteral("imagesearch"));
        EXPECT_EQ(QImageReader(small()).size().width(), 11); // the second image
        EXPECT_EQ(fileFormat(small()), QByteArray("jpeg"));
    }
}

// Two results are not enough: nothing is stored, and the second image is never fetched.
TEST_F(CoverSearchTest, TwoImagesOnTheResultPageDownloadNothing) {
    m_web.serve(QStringLiteral("/s?tn=img&word=") + kIsbn, {200, "text/html", resultPage(2), 0});
    const CoverResult r = run();
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(QFile::exists(small()));
    EXPECT_FALSE(m_web.requests.contains(QStringLiteral("GET /img/1.png")));
}

// The header claims JPEG but the body is HTML, so whether a picture arrived is decided from the
// bytes. The database columns stay empty too.
TEST_F(CoverSearchTest, ADownloadThatIsNoPictureIsNotStored) {
    m_web.serve(QStringLiteral("/isbn/%1/").arg(kIsbn),
                {200, "text/html", sitePage("<div id=mainpic><a href=/lpic/x.jpg>c</a></div>"), 0});
    m_web.serve(QStringLiteral("/lpic/x.jpg"),
                {200, "image/jpeg", "<html>an error page</html>", 0});
    const CoverResult r = run();
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(QFile::exists(small()));
    EXPECT_FALSE(coverColumns(m_home, kIsbn));
}

TEST_F(CoverSearchTest, ASlowServerEndsAtTheTimeout) {
    m_settings.timeoutMs = 300;
    // With image search turned off, no fallback can add time after the site page fails.
    m_settings.imageSearch = QUrl();
    // The page is held back 5000 ms, against a 300 ms timeout, so the run must give up long before
    // the page arrives.
    m_web.serve(
        QStringLiteral("/isbn/%1/").arg(kIsbn),
        {200, "text/html", sitePage("<div id=mainpic><a href=/lpic/x.jpg>c</a></div>"), 5000});
    QElapsedTimer clock;
    clock.start();
    const CoverResult r = run();
    EXPECT_FALSE(r.found);
    EXPECT_LT(clock.elapsed(), 3000);
}

// A server that answers every request with a body without end: fast chunks, or one byte at a
// time. It counts what it managed to send.
class EndlessServer : public QObject {
public:
    explicit EndlessServer(bool dribble) : m_dribble(dribble) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    qint64 sent = 0;

private:
    // The property makes each socket get one response, even if more request data comes in later.
    void answer(QTcpSocket* s) {
        if (s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        s->readAll();
        // Dribble mode promises 100 bytes and sends one byte every 100 ms, so the body would take
        // ten seconds. The other mode uses chunked encoding, which sets no length at all.
        s->write(m_dribble ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                             "Content-Length: 100\r\n\r\n"
                           : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n");
        auto* timer = new QTimer(s);
        connect(timer, &QTimer::timeout, s, [this, s] {
            // The timer is parented to the socket, so it can still fire after the client hangs up;
            // writing then stops.
            if (s->state() != QAbstractSocket::ConnectedState)
                return;
            if (m_dribble) {
                sent += s->write("x");
                return;
            }
            // The chunk header is the payload length in hex, 10000 for 0x10000 bytes. The loop
            // refills only while fewer than four chunks are pending, so the zero-interval timer
            // keeps the client fed without an unbounded buffer.
            static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
            while (s->bytesToWrite() < 4 * chunk.size())
                sent += s->write(chunk);
        });
        timer->start(m_dribble ? 100 : 0);
    }
    bool m_dribble;
    QTcpServer m_server;
};

TEST_F(CoverSearchTest, AnEndlessOrDribblingDownloadEndsAtItsLimits) {
    m_settings.imageSearch = QUrl();
    m_settings.timeoutMs = 2000;
    for (const bool dribble : {false, true}) {
        EndlessServer endless(dribble);
        m_web.serve(QStringLiteral("/isbn/%1/").arg(kIsbn),
                    {200, "text/html",
                     sitePage("<div id=mainpic><a href=" +
                              endless.url(QStringLiteral("/lpic/x.jpg")).toUtf8() + ">c</a></div>"),
                     0});
        QElapsedTimer clock;
        clock.start();
        const CoverResult r = run();
        EXPECT_FALSE(r.found) << dribble;
        // Within the one deadline of each download (the two sizes run side by side).
        EXPECT_LT(clock.elapsed(), 3 * m_settings.timeoutMs) << dribble;
        // Cut off at the limit: what the client took is about the limit, not what was sent
        // for as long as it listened.
        if (!dribble) {
            // The bound allows kMaxBytes for each of the two size downloads, since both links
            // point at this server, plus 16 MiB for data held in socket buffers.
            EXPECT_LT(endless.sent, 2 * CoverSearch::kMaxBytes + (qint64(16) << 20));
        }
    }
}

TEST_F(CoverSearchTest, AnIsbnUnfitForAFileNameSendsNoRequest) {
    // A name with parent-directory steps, one with a space and an empty string are all refused
    // before any network use. The request log stays empty for all three.
    for (const QString& isbn :
         {QStringLiteral("../../etc/x"), QStringLiteral("12 34"), QString()}) {
        const CoverResult r = run(isbn);
        EXPECT_EQ(r.error, kUnsafeCoverIsbn);
    }
    EXPECT_TRUE(m_web.requests.isEmpty());
    // Hyphens and a trailing X still pass the name check.
    EXPECT_TRUE(isSafeCoverIsbn(QStringLiteral("7-111-1234X")));
}

TEST(CoverPagesTest, TheCoverLinkIsTheFirstLinkInsideMainpic) {
    // The block is found by an id of exactly "mainpic", whatever the attribute order or quoting,
    // and only its first anchor counts. "mainpicture" does not match.
    EXPECT_EQ(findCoverLink("<p><a href='/a'>x</a></p><div class=x id='mainpic'><a title=t "
                            "href='/lpic/b.jpg'>x</a><a href='/c'></a></div>"),
              QStringLiteral("/lpic/b.jpg"));
    EXPECT_FALSE(findCoverLink("<div id=mainpicture><a href=/x>x</a></div>"));
    // Every "lpic" in the link becomes "mpic", the one in the file name included.
    EXPECT_EQ(secondSizeLink(QStringLiteral("/lpic/lpic.jpg")), QStringLiteral("/mpic/mpic.jpg"));
}

} // namespace cangshu::test
