#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace cangshu {

class Home;

// The two web services of the cover search: [cover] site= and imagesearch= of the
// configuration, empty by default so that nothing leaves the machine unless set.
struct CoverSettings {
    QUrl site;
    QUrl imageSearch;
    int timeoutMs = 15000;
};
CoverSettings loadCoverSettings(const Home& home);

// An ISBN becomes part of a file name: only digits, "X" and "-" are accepted.
bool isSafeCoverIsbn(const QString& isbn);
inline const QString kUnsafeCoverIsbn = QStringLiteral("ISBN号只能由数字、X和-组成！");
// Said when neither service is set, with where to set one.
inline const QString kNoCoverService = QStringLiteral(
    "没有设置封面服务：请在 set_ini/init_ini.ini 的 [cover] 中设置 site= 或 imagesearch=");

// The cover link of a book-information page: the first link inside the element with the id
// mainpic. None when the page says it has no entry, when that element shows the placeholder
// picture, or when it holds no link.
std::optional<QString> findCoverLink(const QString& html);
// The same link for the second size ("lpic" becomes "mpic").
QString secondSizeLink(const QString& link);

// The addresses (src) of the page's img elements, in document order.
QStringList imageSources(const QString& html);

// The page's first form filled for a search: its action resolved against the page, its
// method, and its fields with "word" set to the search text.
struct SearchForm {
    QUrl action;
    bool post = false;
    QList<std::pair<QString, QString>> fields;
};
std::optional<SearchForm> firstSearchForm(const QString& html, const QUrl& page,
                                          const QString& word);

// Decodes downloaded bytes and writes them as a JPEG file; false (and no file written) when
// they are no picture or the file cannot be written.
bool storeCoverFile(const QByteArray& bytes, const QString& path);

// bookpic/<ISBN>.jpg and bookpic/x/<ISBN>.jpg under the home.
QString coverFile(const Home& home, const QString& isbn);
QString secondSizeCoverFile(const Home& home, const QString& isbn);

// The book columns the cover file fills (图片, bookimage as JPEG); none when there is no
// file or it is no picture.
std::optional<QVariantMap> coverColumns(const Home& home, const QString& isbn);

} // namespace cangshu
