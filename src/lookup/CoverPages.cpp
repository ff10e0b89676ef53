/*
 * Supports the cover search: reads the two service addresses and a timeout from the home's ini
 * file, checks ISBNs before they become file names, and pulls a cover link, image sources or a
 * search form out of fetched HTML. The HTML helpers work on the page text with regular expressions
 * and read every attribute through the local attribute function. storeCoverFile writes decoded
 * pictures as JPEG, coverFile and secondSizeCoverFile give the paths under the cover folder, and
 * coverColumns reads the first of these back into book-row values.
 */
#include "CoverPages.h"

#include "core/Home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace cangshu {

namespace {

// Tags match in any letter case, and '.' also matches line breaks, so a form body spread over
// several lines is still captured.
const QRegularExpression::PatternOptions kCi =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// The value of an attribute of one tag's text, quoted or not.
QString attribute(const QString& tag, const QString& name) {
    // The name must follow the start, whitespace or '<', so "src" does not match inside
    // "data-src"; for <a href='x.jpg'> only the single-quoted group takes part and "x.jpg" is
    // returned.
    const QRegularExpression re(
        QStringLiteral(R"re((?:^|[\s<])%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re")
            .arg(QRegularExpression::escape(name)),
        kCi);
    const auto m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i).replace(QLatin1String("&amp;"), QLatin1String("&"));
    return {};
}

} // namespace

CoverSettings loadCoverSettings(const Home& home) {
    CoverSettings s;
    QSettings ini(home.iniFile(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("cover"));
    s.site = QUrl(ini.value(QStringLiteral("site")).toString().trimmed());
    s.imageSearch = QUrl(ini.value(QStringLiteral("imagesearch")).toString().trimmed());
    // Read in seconds, stored in milliseconds; missing gives 15 s, and zero, a negative or a
    // non-number (toInt gives 0) falls back to 15000.
    s.timeoutMs = ini.value(QStringLiteral("timeout"), 15).toInt() * 1000;
    if (s.timeoutMs <= 0)
        s.timeoutMs = 15000;
    return s;
}

bool isSafeCoverIsbn(const QString& isbn) {
    static const QRegularExpression re(QStringLiteral("^[0-9X-]+$"));
    // Capped at 32 characters; a lowercase "x", a space or "/" fails the pattern.
    return !isbn.isEmpty() && isbn.size() <= 32 && re.match(isbn).hasMatch();
}

std::optional<QString> findCoverLink(const QString& html) {
    if (html.contains(QStringLiteral("豆瓣评论暂时没有收录此书")) ||
        html.contains(QStringLiteral("您提供的ISBN号码不正确")))
        return std::nullopt;
    static const QRegularExpression open(
        QStringLiteral(R"(<div\b[^>]*\bid\s*=\s*["']?mainpic["'\s>/])"), kCi);
    const auto m = open.match(html);
    if (!m.hasMatch())
        return std::nullopt;
    // Only the text up to the first "</div" after the opening tag is searched; with none, the rest
    // of the page is.
    int end = html.indexOf(QLatin1String("</div"), m.capturedEnd(), Qt::CaseInsensitive);
    if (end < 0)
        end = html.size();
    const QString element = html.mid(m.capturedStart(), end - m.capturedStart());
    if (element.contains(QLatin1String("book-default-medium.gif")))
        return std::nullopt;
    static const QRegularExpression anchor(QStringLiteral(R"(<a\b[^>]*>)"), kCi);
    // The first anchor with a non-empty href wins.
    for (auto it = anchor.globalMatch(element); it.hasNext();) {
        const QString href = attribute(it.next().captured(), QStringLiteral("href"));
        if (!href.isEmpty())
            return href;
    }
    return std::nullopt;
}

QString secondSizeLink(const QString& link) {
    // Every occurrence of "lpic" in the link is replaced.
    return QString(link).replace(QLatin1String("lpic"), QLatin1String("mpic"));
}

QStringList imageSources(const QString& html) {
    static const QRegularExpression img(QStringLiteral(R"(<img\b[^>]*>)"), kCi);
    QStringList out;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString src = attribute(it.next().captured(), QStringLiteral("src"));
        if (!src.isEmpty())
            out << src;
    }
    return out;
}

std::optional<SearchForm> firstSearchForm(const QString& html, const QUrl& page,
                                          const QString& word) {
    // The lazy body stops at the first "</form>", or at the end of the page when the form is not
    // closed.
    static const QRegularExpression form(QStringLiteral(R"((<form\b[^>]*>)(.*?)(?:</form>|$))"),
                                         kCi);
    const auto m = form.match(html);
    if (!m.hasMatch())
        return std::nullopt;
    SearchForm f;
    const QString action = attribute(m.captured(1), QStringLiteral("action"));
    // An empty action resolves to the page itself; a relative one is resolved against it.
    f.action = page.resolved(QUrl(action));
    // No method, or any other than "post", leaves post false.
    f.post = attribute(m.captured(1), QStringLiteral("method"))
                 .compare(QLatin1String("post"), Qt::CaseInsensitive) == 0;
    static const QRegularExpression input(QStringLiteral(R"(<input\b[^>]*>)"), kCi);
    bool hasWord = false;
    for (auto it = input.globalMatch(m.captured(2)); it.hasNext();) {
        const QString tag = it.next().captured();
        const QString name = attribute(tag, QStringLiteral("name"));
        const QString type = attribute(tag, QStringLiteral("type")).toLower();
        // Nameless inputs and submit, button and image controls are left out; other inputs keep
        // their own value.
        if (name.isEmpty() || type == QLatin1String("submit") || type == QLatin1String("button") ||
            type == QLatin1String("image"))
            continue;
        if (name == QLatin1String("word")) {
            f.fields.append({name, word});
            hasWord = true;
        } else {
            f.fields.append({name, attribute(tag, QStringLiteral("value"))});
        }
    }
    // A form without a "word" input still gets one, appended last.
    if (!hasWord)
        f.fields.append({QStringLiteral("word"), word});
    return f;
}

bool storeCoverFile(const QByteArray& bytes, const QString& path) {
    QImage image;
    // Decoding first means bytes that are no picture are refused before any folder or file is
    // made, and every cover is re-encoded as JPEG.
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces path only on commit, so a failed save leaves an earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG"))
        return false;
    return file.commit();
}

QString coverFile(const Home& home, const QString& isbn) {
    return home.coverFolder() + u'/' + isbn + QStringLiteral(".jpg");
}

QString secondSizeCoverFile(const Home& home, const QString& isbn) {
    return home.coverFolder() + QStringLiteral("/x/") + isbn + QStringLiteral(".jpg");
}

std::optional<QVariantMap> coverColumns(const Home& home, const QString& isbn) {
    // The ISBN is joined into a file path here, so it is checked again.
    if (!isSafeCoverIsbn(isbn))
        return std::nullopt;
    QFile file(coverFile(home, isbn));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The detected format decides whether the file's own bytes go into the row unchanged.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (format != "jpeg") {
        // A picture put there by hand in another format: the row keeps JPEG only.
        bytes.clear();
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "JPG");
    }
    // 图片 holds only the file name; bookimage holds the JPEG bytes.
    return QVariantMap{{QStringLiteral("图片"), isbn + QStringLiteral(".jpg")},
                       {QStringLiteral("bookimage"), bytes}};
}

} // namespace cangshu
