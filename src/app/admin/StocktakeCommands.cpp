// stocktake open|scan|load|report|settle|close: the stocktake windows without windows.
#include "Commands.h"

#include "stocktake/CollectorFile.h"
#include "stocktake/StocktakeResults.h"
#include "stocktake/StocktakeScan.h"
#include "stocktake/StocktakeSettle.h"

#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace cangshu::admin {

namespace {

// Reports the usage line of the `stocktake` entry in the command table, or a bare usage line if
// there is no such entry.
[[noreturn]] void usage() {
    for (const Command& c : commands())
        if (qstrcmp(c.name, "stocktake") == 0)
            throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(c.usage))};
    throw CommandError{Usage, QStringLiteral("usage: stocktake")};
}

// The stocktake the argument names; a refusal when there is none.
StocktakeInfo stocktakeOf(Database& db, const QString& idText) {
    bool ok = false;
    // A non-numeric id is a usage error, while a well-formed id with no stocktake is a refusal.
    const qint64 id = idText.toLongLong(&ok);
    if (!ok)
        usage();
    std::optional<StocktakeInfo> s = loadStocktake(db, id);
    if (!s)
        throw CommandError{Refused, stocktake::kNotFound};
    return *s;
}

// A refusal's exit status: a bad file is bad input, a failed database a failure.
Exit statusOf(const Outcome& o) {
    switch (o.reason) {
    case Reason::BadFile:
    case Reason::BadValue:
        return Usage;
    case Reason::DatabaseFailed:
        return Failure;
    // Every other reason is a plain refusal.
    default:
        return Refused;
    }
}

QJsonObject scanObject(int line, const QString& number, ScanOutcome result, const QString& title,
                       const QString& detail) {
    QJsonObject o{{"number", number},
                  {"result", scanOutcomeText(result)},
                  {"title", title},
                  {"detail", detail}};
    // Only collector-file lines have a positive line number; scans pass 0, so their objects have
    // no line key.
    if (line > 0)
        o.insert("line", line);
    return o;
}

QString scanLine(const QString& number, ScanOutcome result, const QString& title,
                 const QString& detail) {
    return QStringList{number, scanOutcomeText(result), title, detail}.join(u'\t');
}

// `--kind` may repeat, and each value must name a kind in `stocktakeKinds`; with none given, books
// are counted. A blank `--name` or any positional argument is usage.
int runOpen(AdminContext& ctx, ArgReader& reader) {
    StocktakeScope scope;
    const QString name = reader.option(QStringLiteral("--name"));
    for (const QString& k : reader.options(QStringLiteral("--kind"))) {
        const ItemKind* kind = ItemKind::named(k);
        if (!kind || !stocktakeKinds().contains(kind))
            usage();
        scope.kinds << kind;
    }
    if (scope.kinds.isEmpty())
        scope.kinds << &ItemKind::books();
    scope.holdings = reader.options(QStringLiteral("--location"));
    scope.shelves = reader.options(QStringLiteral("--shelf"));
    scope.classPrefixes = reader.options(QStringLiteral("--class"));
    if (!reader.positional().isEmpty() || name.trimmed().isEmpty())
        usage();
    Database& db = ctx.library();
    const OpenedStocktake opened = openStocktake(db, name, scope, ctx.operatorName());
    if (!opened.ok)
        throw CommandError{statusOf(opened), opened.message};
    // The new stocktake is loaded again to report its expected count next to its id; text mode
    // prints only the id.
    const auto s = loadStocktake(db, opened.id);
    ctx.print({{"id", opened.id}, {"expected", s->expected}, {"message", opened.message}},
              QString::number(opened.id));
    return Done;
}

// Scans one number per standard-input line and skips blank lines.
int runScan(AdminContext& ctx, const QStringList& rest) {
    if (rest.size() != 1)
        usage();
    Database& db = ctx.library();
    StocktakeScanner scanner(db, stocktakeOf(db, rest[0]), thisWorkstation(), ctx.operatorName());
    QTextStream in(stdin);
    int status = Done;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.trimmed().isEmpty())
            continue;
        const ScanResult r = scanner.scan(line);
        // A refused number goes to standard error and makes the final status Refused, but scanning
        // continues; for example, one bad line among ten still gets nine results printed.
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.number + u'\t' + r.message));
            if (r.reason == Reason::Gone)
                return Refused; // closed meanwhile: nothing more can be scanned
            status = Refused;
            continue;
        }
        ctx.print(scanObject(0, r.number, r.result, r.title, r.detail),
                  scanLine(r.number, r.result, r.title, r.detail));
    }
    return status;
}

// Takes a stocktake id and a collector file path, and prints each line's result after its line
// number; the summary message is printed only in text mode.
int runLoad(AdminContext& ctx, const QStringList& rest) {
    if (rest.size() != 2)
        usage();
    Database& db = ctx.library();
    StocktakeScanner scanner(db, stocktakeOf(db, rest[0]), thisWorkstation(), ctx.operatorName());
    const CollectorLoad loaded = loadCollectorFile(scanner, db, rest[1]);
    if (!loaded.ok)
        throw CommandError{statusOf(loaded), loaded.message};
    for (const CollectorLineResult& l : loaded.results)
        ctx.print(scanObject(l.line, l.number, l.result, l.title, l.detail),
                  QString::number(l.line) + u'\t' +
                      scanLine(l.number, l.result, l.title, l.detail));
    if (!ctx.json)
        ctx.printText(loaded.message);
    return Done;
}

int runReport(AdminContext& ctx, ArgReader& reader) {
    const QString listName = reader.option(QStringLiteral("--list"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1)
        usage();
    // Without `--list` the summary list is printed; a name that matches no list is usage.
    const std::optional<StocktakeListKind> kind =
        stocktakeListNamed(listName.isEmpty() ? QStringLiteral("summary") : listName);
    if (!kind)
        usage();
    Database& db = ctx.library();
    const StocktakeList list = stocktakeList(stocktakeOf(db, rest[0]), *kind);
    // What the grid shows, without its marks.
    QList<ListColumn> shown;
    for (const ListColumn& c : list.columns)
        if (c.visible && c.field != QStringLiteral("选中"))
            shown << c;
    printList(ctx, shown, db.run(list.query.sql(), list.query.params()));
    return Done;
}

// Takes the stocktake id followed by one or more item numbers; without `--reason` the default
// settle reason is recorded.
int runSettle(AdminContext& ctx, ArgReader& reader) {
    const QString reason = reader.option(QStringLiteral("--reason"));
    const QStringList rest = reader.positional();
    if (rest.size() < 2)
        usage();
    Database& db = ctx.library();
    const StocktakeInfo s = stocktakeOf(db, rest[0]);
    const RowsOfNumbers rows = rowsOfNumbers(db, s, rest.mid(1));
    // If the numbers cannot be matched to rows, the command is refused before anything is settled.
    if (!rows.ok)
        throw CommandError{Refused, rows.message};
    const SettleResult done = settleMissing(
        db, s, rows.rows, reason.isEmpty() ? stocktake::kSettleReason : reason, ctx.operatorName());
    if (!done.ok)
        throw CommandError{statusOf(done), done.message};
    ctx.print({{"withdrawn", done.withdrawn}, {"message", done.message}}, done.message);
    return Done;
}

int runClose(AdminContext& ctx, const QStringList& rest) {
    if (rest.size() != 1)
        usage();
    Database& db = ctx.library();
    const Outcome done = closeStocktake(db, stocktakeOf(db, rest[0]).id);
    if (!done.ok)
        throw CommandError{statusOf(done), done.message};
    ctx.print({{"message", done.message}}, done.message);
    return Done;
}

} // namespace

// `open`, `report` and `settle` read options, so they get the ArgReader itself; `scan`, `load` and
// `close` use only its positional arguments.
int cmdStocktake(AdminContext& ctx, const QStringList& args) {
    if (args.isEmpty())
        usage();
    const QString what = args.first();
    ArgReader reader(args.mid(1));
    if (what == QLatin1String("open"))
        return runOpen(ctx, reader);
    if (what == QLatin1String("report"))
        return runReport(ctx, reader);
    if (what == QLatin1String("settle"))
        return runSettle(ctx, reader);
    const QStringList rest = reader.positional();
    if (what == QLatin1String("scan"))
        return runScan(ctx, rest);
    if (what == QLatin1String("load"))
        return runLoad(ctx, rest);
    if (what == QLatin1String("close"))
        return runClose(ctx, rest);
    // Any other subcommand is usage; `usage` never returns, so no return follows.
    usage();
}

} // namespace cangshu::admin
