/*
 * Reads the leading global options into an AdminContext, finds the command named by the next
 * argument in the `commands()` table, and passes it the context and the remaining arguments. The
 * library home is resolved only once a command name is present, so `--help`, `--version` and an
 * empty command line never need one. Command errors, database errors and allocation failures
 * raised anywhere below are caught in `runAdmin` and turned into a message on standard error plus
 * an exit status.
 */
#include "Commands.h"
#include "core/OutOfMemory.h"
#include "core/Version.h"

#include <cstdio>
#include <new>

namespace cangshu::admin {

namespace {

// Writes the UTF-8 bytes directly, then one newline.
void printTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

void printErr(const QString& text) {
    printTo(stderr, text);
}

// Lists one usage line per table entry; `trimmed` drops the final newline.
QString usageText() {
    QString text = QStringLiteral("usage: cangshu-admin [--home DIR] [--today YYYY-MM-DD] "
                                  "[--operator NAME] [--json] COMMAND [ARGS]\n"
                                  "       cangshu-admin --help | --version\n\ncommands:\n");
    for (const Command& c : commands())
        text += QStringLiteral("  %1\n").arg(QString::fromUtf8(c.usage));
    return text.trimmed();
}

// A mistake gets the usage on standard error; --help asks for it on standard output.
int usage() {
    printErr(usageText());
    return Usage;
}

} // namespace

int runAdmin(QStringList args) {
    AdminContext ctx;
    QString homeOption;
    try {
        // Global options are read only before the command name; the first argument without `--`
        // ends this loop, and any later options belong to the command.
        while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
            const QString opt = args.takeFirst();
            // Takes the next argument as the option's value; when none is left, the error is a
            // usage error naming the option.
            auto value = [&]() {
                if (args.isEmpty())
                    throw CommandError{Usage, QStringLiteral("%1 needs a value").arg(opt)};
                return args.takeFirst();
            };
            if (opt == QLatin1String("--home"))
                homeOption = value();
            else if (opt == QLatin1String("--today")) {
                const QString t = value();
                // Only a strict ISO date is accepted; for example, `2024-1-5` is not valid and
                // gives a usage error.
                ctx.today = QDate::fromString(t, Qt::ISODate);
                if (!ctx.today.isValid())
                    throw CommandError{Usage,
                                       QStringLiteral("--today must be YYYY-MM-DD: %1").arg(t)};
            } else if (opt == QLatin1String("--operator"))
                ctx.operatorOption = value();
            else if (opt == QLatin1String("--json"))
                ctx.json = true;
            else if (opt == QLatin1String("--help")) {
                // `--help` and `--version` return at once and ignore any arguments that follow
                // them.
                printTo(stdout, usageText());
                return Done;
            } else if (opt == QLatin1String("--version")) {
                printTo(stdout, QStringLiteral("cangshu-admin ") + applicationVersion());
                return Done;
            } else
                throw CommandError{Usage, QStringLiteral("unknown option: %1").arg(opt)};
        }
        if (args.isEmpty())
            return usage();
        ctx.home = Home::resolve(homeOption);
        const QString name = args.takeFirst();
        for (const Command& c : commands()) {
            if (name != QLatin1String(c.name))
                continue;
            // A table entry without a handler is listed but cannot be run, and it exits with
            // Usage.
            if (!c.run) {
                printErr(QStringLiteral("not available yet"));
                return Usage;
            }
            return c.run(ctx, args);
        }
        printErr(QStringLiteral("unknown command: %1").arg(name));
        return usage();
    } catch (const CommandError& e) {
        printErr(e.message);
        return e.status;
    } catch (const DatabaseError& e) {
        printErr(e.message());
        return Failure;
    } catch (const std::bad_alloc&) {
        // The command's transaction has been rolled back on the way out.
        printErr(outOfMemoryMessage());
        return Failure;
    }
}

} // namespace cangshu::admin
