// Commands that lay out and change a whole library: init, upgrade, generate.
#include "Commands.h"

#include "core/Generate.h"
#include "core/SchemaUpgrade.h"
#include "home/NewHome.h"

#include <QJsonArray>

namespace cangshu::admin {

// Creates a new library home, with demo data when `--demo` is given and on a PostgreSQL server
// when `--server` is given.
int cmdInit(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    NewHomeOptions options;
    options.demo = reader.flag(QStringLiteral("--demo"));
    const bool server = reader.flag(QStringLiteral("--server"));
    if (!reader.positional().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: init [--demo] [--server]")};
    if (server) {
        // Server mode takes its connection only from `CANGSHU_PG`; an unset or empty variable and
        // a parse error are both usage errors.
        const QString conn = qEnvironmentVariable("CANGSHU_PG");
        if (conn.isEmpty())
            throw CommandError{
                Usage, QStringLiteral("init --server needs CANGSHU_PG, a libpq connection string")};
        QString error;
        options.server = PostgresParams::fromConnectionString(conn, &error);
        if (!error.isEmpty())
            throw CommandError{Usage, QStringLiteral("CANGSHU_PG is not a libpq connection "
                                                     "string: %1")
                                          .arg(error)};
    }
    // The `--today` date, when given, is passed to the new home.
    options.today = ctx.today;

    QStringList lines;
    try {
        lines = setUpHome(ctx.home, options);
    } catch (const NewHomeError& e) {
        // A setup error becomes a Failure with the same message.
        throw CommandError{Failure, e.message};
    }
    ctx.print({{"home", ctx.home.root()}, {"lines", QJsonArray::fromStringList(lines)}},
              lines.join(u'\n'));
    return Done;
}

// Applies the schema upgrade and reports each applied item and each failed item.
int cmdUpgrade(AdminContext& ctx, const QStringList& args) {
    if (!args.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: upgrade")};
    const UpgradeReport report = upgradeSchema(ctx.library(), ctx.home.root());
    QStringList lines;
    for (const UpgradeItem& item : report.applied())
        lines << QStringLiteral("applied: %1").arg(item.describe());
    for (const UpgradeItem& item : report.failures())
        lines << QStringLiteral("failed: %1").arg(item.describe());
    // On failure the lines gathered so far are printed as text before the Failure; notes and the
    // success line appear only after a complete upgrade.
    if (!report.ok()) {
        ctx.printText(lines.join(u'\n'));
        throw CommandError{Failure, QStringLiteral("the upgrade did not complete")};
    }
    for (const QString& note : report.notes)
        lines << QStringLiteral("note: %1").arg(note);
    lines << QStringLiteral("升级成功！");
    ctx.print({{"ok", true},
               {"applied", static_cast<int>(report.applied().size())},
               {"notes", QJsonArray::fromStringList(report.notes)}},
              lines.join(u'\n'));
    return Done;
}

int cmdGenerate(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    GenerateOptions o;
    // An absent or empty option leaves that field at its default; otherwise the value must parse
    // as a whole number not below 0, so `--books 500` sets 500 while `-1` or `5x` gives usage.
    auto count = [&](const char* name, auto* out) {
        const QString v = reader.option(QString::fromLatin1(name));
        if (v.isEmpty())
            return;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < 0)
            throw CommandError{Usage, QStringLiteral("%1 must be a whole number, not below 0: %2")
                                          .arg(QString::fromLatin1(name), v)};
        *out = static_cast<std::remove_pointer_t<decltype(out)>>(n);
    };
    count("--books", &o.books);
    count("--readers", &o.readers);
    count("--loans", &o.loans);
    count("--history", &o.history);
    count("--seed", &o.seed);
    if (!reader.positional().isEmpty())
        throw CommandError{
            Usage, QStringLiteral(
                       "usage: generate --books N --readers N --loans N --history N [--seed S]")};
    // The checks that involve several counts together run only after every option has been parsed.
    const QString problem = checkGenerateOptions(o);
    if (!problem.isEmpty())
        throw CommandError{Usage, problem};
    const GenerateSummary r = generateData(ctx.library(), o, {});
    ctx.print({{"books", qint64(r.books)},
               {"readers", qint64(r.readers)},
               {"loans", qint64(r.loans)},
               {"history", qint64(r.history)}},
              QStringLiteral("generated %1 books, %2 readers, %3 open loans, %4 returns")
                  .arg(r.books)
                  .arg(r.readers)
                  .arg(r.loans)
                  .arg(r.history));
    return Done;
}

} // namespace cangshu::admin
