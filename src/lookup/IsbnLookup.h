#pragma once
#include "WebBookItems.h"
#include "Z3950Client.h"
#include "core/Config.h"
#include "core/Database.h"

#include <QDateTime>
#include <optional>

namespace cangshu {

// Where the book editor looks an ISBN up, in its order.
enum class LookupSource { None, OwnBooks, PreCatalogue, RemoteCatalogue, Z3950 };
QString lookupSourceName(LookupSource source); // "books", "precat", "remote", "z3950", "none"

// The sources a workstation has: the remote catalogue when its service answered at start-up,
// the Z39.50 server when an address is configured.
struct LookupSources {
    Database* library = nullptr;
    Database* remote = nullptr;
    std::optional<Z3950Target> z3950;
    int maxRecords = 30;
};

// The server of the configuration or of the service's z39 table; none when no real address
// is configured (an empty host, or the reserved ".invalid" domain of the defaults).
std::optional<Z3950Target> z3950Target(const Z3950Server& server);

inline const QString kIsbnTooShort = QStringLiteral("请输入13位ISBN号，不需要横线！");
inline const QString kOwnIsbnQuestion =
    QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？");
inline const QString kNotFoundUploaded =
    QStringLiteral("未找到匹配记录！系统已经上传ISBN号到服务器，请2个工作日后在重新搜索！");
inline const QString kNoMatch = QStringLiteral("未找到匹配记录！");

// The refusal of a typed ISBN (empty, or 9 characters or fewer), else empty.
QString isbnSearchRefusal(const QString& typed);

// Step by step, so that the editor can ask its questions in between.
// Own books with that ISBN, each reduced to the columns a recall copies.
QList<QVariantMap> ownBookCandidates(const Database& library, const QString& isbn);
// Pre-catalogued books with that ISBN as the editor takes them over (ISBN as searched,
// 种次号 and 索书号 computed).
QList<QVariantMap> preCatalogueCandidates(const Database& library, const QString& isbn);

// The Z39.50 step: retrieval, parsing, and the lines with the book columns each would fill.
struct Z3950Lookup {
    Z3950Retrieval retrieval;
    WebBookList list;
};
Z3950Lookup searchZ3950(const Z3950Target& target, const QString& pqf, int maxRecords,
                        ProgressSink& progress, int search = 0);

// After a Z39.50 search by ISBN: the found lines go to bookinfo, or the ISBN to NotFind.
struct Z3950Report {
    QString uploadError; // the failure of the upload, empty when it went well
    bool notFoundReported = false;
    // The text for an empty result: the upload notice only when the ISBN really went up.
    QString notFoundMessage() const { return notFoundReported ? kNotFoundUploaded : kNoMatch; }
};
Z3950Report reportZ3950Result(Database* remote, const QList<WebBookItem>& items,
                              const QString& typedIsbn, const QDateTime& now);

// The whole search in its order, answering Yes to the question about own books (the
// command line's use). Stops at the first source that has candidates.
struct IsbnLookupResult {
    LookupSource source = LookupSource::None;
    QList<QVariantMap> candidates;
    QList<WebBookItem> webItems; // the Z39.50 result list, when that answered
    int hits = 0;
    int skippedRecords = 0;
    QString remoteError; // the remote catalogue's failure, when it fell through
    QString z3950Error;
    QString uploadError;
    bool notFoundReported = false;
    QString message; // the refusal or the not-found text
    bool refused = false;
};
IsbnLookupResult lookupIsbn(const LookupSources& sources, const QString& typed, bool preCatalogue,
                            const QDateTime& now, ProgressSink& progress);

} // namespace cangshu
