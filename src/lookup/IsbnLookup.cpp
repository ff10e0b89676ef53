/*
 * Looks up an ISBN in a fixed order: own books, then the pre-catalogue, then the remote catalogue,
 * then a Z39.50 server. It stops at the first source that yields candidates. Each source's rows
 * are turned into maps of the library's book columns, with the call number completed where the
 * source needs it. After a Z39.50 search, its result goes back to the remote catalogue: the found
 * items are uploaded, or the ISBN is recorded as not found. Small helpers name the sources, build
 * a Z39.50 target from configuration and refuse ISBNs that are too short.
 */
#include "IsbnLookup.h"

#include "RemoteCatalogue.h"
#include "bibliography/CatalogueLookups.h"

namespace cangshu {

// None, and any value outside the enum, fall through to "none".
QString lookupSourceName(LookupSource source) {
    switch (source) {
    case LookupSource::OwnBooks:
        return QStringLiteral("books");
    case LookupSource::PreCatalogue:
        return QStringLiteral("precat");
    case LookupSource::RemoteCatalogue:
        return QStringLiteral("remote");
    case LookupSource::Z3950:
        return QStringLiteral("z3950");
    case LookupSource::None:
        break;
    }
    return QStringLiteral("none");
}

// A hostless or ".invalid" server gives no target. A port that is missing, non-numeric or outside
// 1 to 65535 becomes 210, so "0" and "70000" both give 210.
std::optional<Z3950Target> z3950Target(const Z3950Server& server) {
    const QString host = server.host.trimmed();
    if (host.isEmpty() || host.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int port = server.port.trimmed().toInt(&ok);
    Z3950Target t;
    t.host = host;
    t.port = ok && port > 0 && port < 65536 ? port : 210;
    t.database = server.database.trimmed();
    t.user = server.user.trimmed();
    t.password = server.password.trimmed();
    return t;
}

// The trimmed text is counted in characters, hyphens included. Nine characters or fewer are
// refused, and ten pass.
QString isbnSearchRefusal(const QString& typed) {
    return typed.trimmed().size() <= 9 ? kIsbnTooShort : QString();
}

QList<QVariantMap> ownBookCandidates(const Database& library, const QString& isbn) {
    QList<QVariantMap> out;
    // Each candidate keeps the row's 标准ISBN plus whichever recalled columns the row has.
    for (const QVariantMap& row : recallCandidates(library, RecallBy::Isbn, isbn)) {
        QVariantMap book{{QStringLiteral("标准ISBN"), row.value(QStringLiteral("标准ISBN"))}};
        for (const QString& c : recalledColumns(RecallBy::Isbn))
            if (row.contains(c))
                book[c] = row.value(c);
        out << book;
    }
    return out;
}

QList<QVariantMap> preCatalogueCandidates(const Database& library, const QString& isbn) {
    static const QStringList copied{
        QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍价格"),
        QStringLiteral("书籍页码"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"),
        QStringLiteral("书籍版次"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("内容简介"), QStringLiteral("当前本数"), QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("配送物品")};
    QList<QVariantMap> out;
    for (const QVariantMap& row :
         recallCandidates(library, RecallBy::Isbn, isbn, QStringLiteral("书籍预编"))) {
        // The searched ISBN is used rather than the stored one. Only the listed columns that the
        // row has are copied, and completeCallNumber then fills in the call number.
        QVariantMap book{{QStringLiteral("标准ISBN"), isbn}};
        for (const QString& c : copied)
            if (row.contains(c))
                book[c] = row.value(c);
        completeCallNumber(library, book);
        out << book;
    }
    return out;
}

Z3950Lookup searchZ3950(const Z3950Target& target, const QString& pqf, int maxRecords,
                        ProgressSink& progress, int search) {
    Z3950Lookup out;
    out.retrieval = retrieveZ3950(target, pqf, maxRecords, progress);
    out.list = webBookItems(out.retrieval.records, search);
    return out;
}

// Without a remote catalogue, nothing is reported. Items are uploaded to bookinfo, with failures
// in uploadError. An empty list records the ISBN in NotFind instead.
Z3950Report reportZ3950Result(Database* remote, const QList<WebBookItem>& items,
                              const QString& typedIsbn, const QDateTime& now) {
    Z3950Report r;
    if (!remote)
        return r;
    if (!items.isEmpty())
        uploadToBookinfo(*remote, items, &r.uploadError);
    else
        r.notFoundReported = reportNotFound(*remote, typedIsbn, now);
    return r;
}

IsbnLookupResult lookupIsbn(const LookupSources& sources, const QString& typed, bool preCatalogue,
                            const QDateTime& now, ProgressSink& progress) {
    IsbnLookupResult r;
    const QString isbn = typed.trimmed();
    if (const QString refusal = isbnSearchRefusal(isbn); !refusal.isEmpty()) {
        r.refused = true;
        r.message = refusal;
        return r;
    }
    // found() sets the source even for an empty list, which is why r.source is reset to None at
    // each fall-through.
    auto found = [&](LookupSource source, QList<QVariantMap> candidates) {
        r.source = source;
        r.candidates = std::move(candidates);
        return !r.candidates.isEmpty();
    };
    // Own books always come first, which amounts to answering Yes to the editor's question about
    // them.
    if (found(LookupSource::OwnBooks, ownBookCandidates(*sources.library, isbn)))
        return r;
    if (preCatalogue &&
        found(LookupSource::PreCatalogue, preCatalogueCandidates(*sources.library, isbn)))
        return r;
    if (sources.remote) {
        progress.setLabel(QStringLiteral("系统正在连接到服务器1搜索，请稍后......"));
        QList<QVariantMap> books;
        // A remote failure only fills remoteError and yields no rows, so the search falls through
        // to Z39.50.
        for (const QVariantMap& row : bookinfoByIsbn(*sources.remote, isbn, &r.remoteError))
            books << bookFromBookinfo(*sources.library, row);
        if (found(LookupSource::RemoteCatalogue, books))
            return r;
    }
    r.source = LookupSource::None;
    if (sources.z3950) {
        progress.setLabel(QStringLiteral("系统正在连接到服务器2搜索，请稍后......"));
        // The server gets the ISBN as typed.
        const Z3950Lookup z =
            searchZ3950(*sources.z3950, isbnQuery(isbn), sources.maxRecords, progress);
        // The Z39.50 counts and errors are kept in the result even when no candidates follow.
        r.hits = z.retrieval.hits;
        r.skippedRecords = z.list.skipped;
        r.z3950Error = z.retrieval.error;
        r.webItems = z.list.items;
        // The report is made whenever a remote catalogue exists: found items are uploaded, or the
        // ISBN is recorded as not found.
        const Z3950Report report = reportZ3950Result(sources.remote, r.webItems, isbn, now);
        r.uploadError = report.uploadError;
        r.notFoundReported = report.notFoundReported;
        QList<QVariantMap> books;
        for (const WebBookItem& item : r.webItems)
            books << bookFromWebItem(*sources.library, item);
        if (found(LookupSource::Z3950, books))
            return r;
        r.source = LookupSource::None;
    }
    // The upload notice is shown only when the NotFind insert succeeded. Otherwise the plain
    // no-match text is used.
    r.message = r.notFoundReported ? kNotFoundUploaded : kNoMatch;
    return r;
}

} // namespace cangshu
