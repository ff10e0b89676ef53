// The foundation's commands: isbn, pinyin, number, startup.
#include "Commands.h"

#include "core/Numbering.h"
#include "core/TextRoutines.h"

#include <QJsonArray>

namespace cangshu::admin {

// Takes exactly one argument and prints what normalizeIsbn makes of it, both as the JSON field
// isbn and as the plain text. Any other argument count is thrown as a usage error, not returned.
int cmdIsbn(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: isbn TEXT")};
    const QString r = normalizeIsbn(args[0]);
    ctx.print({{"isbn", r}}, r);
    return Done;
}

// Has the same shape as isbn: one argument, and the pinyinInitials result is printed under the key
// pinyin.
int cmdPinyin(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: pinyin TEXT")};
    const QString r = pinyinInitials(args[0]);
    ctx.print({{"pinyin", r}}, r);
    return Done;
}

int cmdNumber(AdminContext& ctx, const QStringList& args) {
    ArgReader reader(args);
    const bool advance = reader.flag(QStringLiteral("--advance"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1)
        throw CommandError{Usage,
                           QStringLiteral("usage: number book|periodical|reader [--advance]")};
    // The kind is matched exactly and case-sensitively, so "Book" or "books" ends in the usage
    // error below.
    NumberKind kind;
    if (rest[0] == QLatin1String("book"))
        kind = NumberKind::Book;
    else if (rest[0] == QLatin1String("periodical"))
        kind = NumberKind::Periodical;
    else if (rest[0] == QLatin1String("reader"))
        kind = NumberKind::Reader;
    else
        throw CommandError{Usage, QStringLiteral("number kind must be book, periodical or reader")};
    // Numbering works against the open library database. Without --advance, nextNumber only shows
    // the next number. take(kind) returns a list, and only its first element is printed.
    Numbering numbering(ctx.library());
    // With --advance the number is issued: read and counted on in one statement.
    const QString number = advance ? numbering.take(kind).front() : numbering.nextNumber(kind);
    ctx.print({{"number", number}, {"advanced", advance}}, number);
    return Done;
}

// Reports what the context gathered at start-up and takes no arguments. When no library opened,
// the database kind is "none" and libraryError supplies the reason line.
int cmdStartup(AdminContext& ctx, const QStringList& args) {
    if (!args.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: startup")};
    StartupState& s = ctx.startup();
    QString kind = QStringLiteral("none");
    if (s.library)
        kind = s.library->isPostgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    // Renders the configured server as host:port/database; for example, host h, port 210 and
    // database db give "h:210/db".
    const QString z = QStringLiteral("%1:%2/%3").arg(s.z3950.host, s.z3950.port, s.z3950.database);
    QJsonObject o{{"database", kind},
                  {"remoteOnline", s.remoteOnline},
                  {"z3950Host", s.z3950.host},
                  {"z3950Port", s.z3950.port},
                  {"z3950Database", s.z3950.database},
                  {"z3950User", s.z3950.user},
                  {"expiredReservations", s.expiredReservations},
                  {"errors", QJsonArray::fromStringList(s.errors)}};
    QStringList lines{QStringLiteral("database: %1").arg(kind),
                      QStringLiteral("RemoteOnline: %1").arg(s.remoteOnline ? "true" : "false"),
                      QStringLiteral("z3950: %1 (user %2)").arg(z, s.z3950.user),
                      QStringLiteral("expired reservations: %1").arg(s.expiredReservations)};
    for (const QString& e : s.errors)
        lines << QStringLiteral("error: %1").arg(e);
    // The reason field and line appear only when the library failed to open with a message, so
    // JSON readers must treat the field as optional.
    if (!s.libraryError.isEmpty()) {
        o.insert(QStringLiteral("reason"), s.libraryError);
        lines << QStringLiteral("reason: %1").arg(s.libraryError);
    }
    ctx.print(o, lines.join(u'\n'));
    // A database that opened but failed its house-keeping (a read-only file) is no start-up.
    return s.library && s.errors.isEmpty() ? Done : Failure;
}

} // namespace cangshu::admin
