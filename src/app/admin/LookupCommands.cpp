// The lookups of bibliographic data from outside: lookup isbn|title, z3950, cover.
#include "Commands.h"

#include "lookup/CoverSearch.h"
#include "lookup/IsbnLookup.h"
#include "lookup/RemoteCatalogue.h"

#include <QDateTime>
#include <QJsonArray>
#include <cstdio>

namespace cangshu::admin {

namespace {

// Writes one line to standard error, UTF-8 encoded, so partial-failure warnings stay apart from
// the result that ctx.print produces.
void warn(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Byte-array values, such as image data, are shown by size only; a 2048-byte value prints as
// "<2048 bytes>". Every other value goes through toString.
QString shown(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    return v.toString();
}

// In text mode it first prints a header line with the source name and the candidate count; in JSON
// mode that header is skipped. Each candidate then becomes one print call, holding a JSON object
// with the source plus every field, and a text block numbered from 1 with indented fields.
// QVariantMap iterates in key order, so fields come out sorted by name.
void printCandidates(AdminContext& ctx, LookupSource source, const QList<QVariantMap>& books) {
    const QString name = lookupSourceName(source);
    if (!ctx.json)
        ctx.printText(QStringLiteral("source: %1 (%2 candidates)").arg(name).arg(books.size()));
    int n = 0;
    for (const QVariantMap& book : books) {
        QJsonObject o{{"source", name}};
        QStringList lines{QStringLiteral("candidate %1:").arg(++n)};
        for (auto it = book.begin(); it != book.end(); ++it) {
            o.insert(it.key(), shown(it.value()));
            lines << QStringLiteral("  %1: %2").arg(it.key(), shown(it.value()));
        }
        ctx.print(o, lines.join(u'\n'));
    }
}

// The library is always included. The remote catalogue is included only when start-up marked it
// online, so lookups skip an offline service. The Z39.50 target is derived from the configured
// server.
LookupSources sourcesOf(AdminContext& ctx) {
    StartupState& s = ctx.startup();
    LookupSources sources;
    sources.library = &ctx.library();
    sources.remote = s.remoteOnline ? s.remote.get() : nullptr;
    sources.z3950 = z3950Target(s.z3950);
    return sources;
}

// The order of checks matters: a refusal aborts before any warning is printed. The remote, Z39.50,
// unreadable-record and upload problems are then only warned about, because another source may
// still have answered. Only when no source produced candidates is the command refused.
int cmdLookupIsbn(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    const bool precat = reader.flag(QStringLiteral("--precat"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: lookup isbn ISBN [--precat]")};
    const LookupSources sources = sourcesOf(ctx);
    SilentProgress progress;
    const IsbnLookupResult r =
        lookupIsbn(sources, rest[0], precat, QDateTime::currentDateTime(), progress);
    if (r.refused)
        throw CommandError{Refused, r.message};
    if (!r.remoteError.isEmpty())
        warn(QStringLiteral("remote catalogue: %1").arg(r.remoteError));
    if (!r.z3950Error.isEmpty())
        warn(QStringLiteral("z3950: %1").arg(r.z3950Error));
    if (r.skippedRecords > 0)
        warn(QStringLiteral("z3950: %1 records could not be read").arg(r.skippedRecords));
    if (!r.uploadError.isEmpty())
        warn(QStringLiteral("bookinfo upload failed: %1").arg(r.uploadError));
    if (r.source == LookupSource::None)
        throw CommandError{Refused, r.message};
    printCandidates(ctx, r.source, r.candidates);
    return Done;
}

// The title is checked by titleSearchRefusal before any network use. Only the remote catalogue is
// searched, so an offline service is a failure rather than a refusal. An empty result is refused
// with kNoMatch. Each returned row is converted against the library before printing.
int cmdLookupTitle(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: lookup title TEXT")};
    if (const QString refusal = titleSearchRefusal(args[0]); !refusal.isEmpty())
        throw CommandError{Refused, refusal};
    const LookupSources sources = sourcesOf(ctx);
    if (!sources.remote)
        throw CommandError{Failure, QStringLiteral("the remote catalogue service is offline")};
    QString error;
    const QList<QVariantMap> rows = bookinfoByTitle(*sources.remote, args[0], &error);
    if (!error.isEmpty())
        throw CommandError{Failure, error};
    if (rows.isEmpty())
        throw CommandError{Refused, kNoMatch};
    QList<QVariantMap> books;
    for (const QVariantMap& row : rows)
        books << bookFromBookinfo(*sources.library, row);
    printCandidates(ctx, LookupSource::RemoteCatalogue, books);
    return Done;
}

} // namespace

// Dispatches on the first word and hands the remaining words to the sub-command. args.value(0)
// yields an empty string when no arguments are given, so that case falls through to the usage
// error.
int cmdLookup(AdminContext& ctx, const QStringList& args) {
    const QString what = args.value(0);
    if (what == QLatin1String("isbn"))
        return cmdLookupIsbn(ctx, args.mid(1));
    if (what == QLatin1String("title"))
        return cmdLookupTitle(ctx, args.mid(1));
    throw CommandError{Usage,
                       QStringLiteral("usage: lookup isbn ISBN [--precat] | lookup title TEXT")};
}

// Exactly one of --isbn, --issn and --pqf must be given, with no positional words; two of them, or
// none, is a usage error.
int cmdZ3950(AdminContext& ctx, const QStringList& args) {
    static const QString usage = QStringLiteral(
        "usage: z3950 (--isbn ISBN | --issn ISSN | --pqf QUERY) [--host H --port P --database D] "
        "[--max N]");
    ArgReader reader(args);
    const QString isbn = reader.option(QStringLiteral("--isbn"));
    const QString issn = reader.option(QStringLiteral("--issn"));
    const QString pqf = reader.option(QStringLiteral("--pqf"));
    const QString host = reader.option(QStringLiteral("--host"));
    const QString port = reader.option(QStringLiteral("--port"));
    const QString database = reader.option(QStringLiteral("--database"));
    const QString max = reader.option(QStringLiteral("--max"));
    if (!reader.positional().isEmpty() ||
        int(!isbn.isEmpty()) + int(!issn.isEmpty()) + int(!pqf.isEmpty()) != 1)
        throw CommandError{Usage, usage};

    // A server given on the command line needs no home; otherwise the configured one.
    Z3950Server server;
    // Without --host, the whole configured server is used, user included. With --host, the server
    // starts from a default Z3950Server, so the configured port, database and user are not carried
    // over unless given again.
    if (host.isEmpty())
        server = ctx.startup().z3950;
    else
        server.host = host;
    // The port text is parsed to an int and written back in decimal, so non-numeric input fails
    // inside parseInt, under the option's name.
    if (!port.isEmpty())
        server.port = QString::number(parseInt(port, QStringLiteral("--port")));
    if (!database.isEmpty())
        server.database = database;
    const auto target = z3950Target(server);
    if (!target)
        throw CommandError{Usage, QStringLiteral("no Z39.50 server configured: give --host")};
    // The default is 30 records. Zero is accepted, and only a negative count is refused.
    const int maxRecords = max.isEmpty() ? 30 : parseInt(max, QStringLiteral("--max"));
    if (maxRecords < 0)
        throw CommandError{Usage, usage};

    // The ISBN and ISSN are trimmed and turned into queries. A --pqf query is passed exactly as
    // typed.
    const QString query = !isbn.isEmpty()   ? isbnQuery(isbn.trimmed())
                          : !issn.isEmpty() ? issnQuery(issn.trimmed())
                                            : pqf;
    SilentProgress progress;
    const Z3950Lookup z = searchZ3950(*target, query, maxRecords, progress);
    // A failed retrieval with no records at all is a failure. A failure after some records arrived
    // is only a warning, and those records are still printed.
    if (!z.retrieval.ok && z.retrieval.records.isEmpty())
        throw CommandError{Failure, QStringLiteral("z3950: %1").arg(z.retrieval.error)};
    if (!z.retrieval.ok)
        warn(QStringLiteral("z3950: %1").arg(z.retrieval.error));

    // captions[0] labels the title, and captions[i + 1] labels column i, so the caption list must
    // be at least one longer than each item's columns.
    const QStringList captions = webBookCaptions();
    int n = 0;
    for (const WebBookItem& item : z.list.items) {
        QJsonObject o{{captions[0], item.title}};
        QStringList lines{QStringLiteral("record %1:").arg(++n),
                          QStringLiteral("  %1: %2").arg(captions[0], item.title)};
        for (int i = 0; i < item.columns.size(); ++i) {
            o.insert(captions[i + 1], item.columns[i]);
            lines << QStringLiteral("  %1: %2").arg(captions[i + 1], item.columns[i]);
        }
        ctx.print(o, lines.join(u'\n'));
    }
    // The unreadable count adds records that failed to parse to empty records. For example, 3
    // unparsable and 2 empty records report as 5.
    ctx.print({{"hits", z.retrieval.hits},
               {"records", z.list.items.size()},
               {"skipped", z.list.skipped + z.retrieval.emptyRecords}},
              QStringLiteral("共搜索到本数：%1 (hits %2, unreadable %3)")
                  .arg(z.list.items.size())
                  .arg(z.retrieval.hits)
                  .arg(z.list.skipped + z.retrieval.emptyRecords));
    return Done;
}

// The ISBN is trimmed and must pass isSafeCoverIsbn before it is used. At least one of the cover
// site or the image search must be configured. A search error and a miss are both refusals. On
// success, the found files print one per line.
int cmdCover(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: cover ISBN")};
    const QString isbn = args[0].trimmed();
    if (!isSafeCoverIsbn(isbn))
        throw CommandError{Usage, kUnsafeCoverIsbn};
    const CoverSettings settings = loadCoverSettings(ctx.home);
    if (settings.site.isEmpty() && settings.imageSearch.isEmpty())
        throw CommandError{Usage, kNoCoverService};
    CoverSearch search(ctx.home, settings);
    const CoverResult r = search.run(isbn);
    if (!r.error.isEmpty())
        throw CommandError{Refused, r.error};
    if (!r.found)
        throw CommandError{Refused, QStringLiteral("没有找到ISBN为 %1 的封面图片！").arg(isbn)};
    QStringList lines;
    for (const QString& f : r.files)
        lines << f;
    ctx.print({{"source", r.source}, {"files", QJsonArray::fromStringList(r.files)}},
              lines.join(u'\n'));
    return Done;
}

} // namespace cangshu::admin
