// The reader status operations (reader lose|found|cancel|refund NUMBER) and the readers'
// web passwords (reader-password NUMBER).
#include "Commands.h"

#include "readers/ReaderPasswords.h"
#include "readers/ReaderStatus.h"

#include <QTextStream>

namespace cangshu::admin {

// Runs `reader OPERATION NUMBER`: the lookup and then the operation can each refuse, and either
// refusal ends the command with its message.
int cmdReader(AdminContext& ctx, const QStringList& args) {
    const QStringList rest = ArgReader(args).positional();
    static const QList<std::pair<QString, StatusOperation>> operations{
        {QStringLiteral("lose"), StatusOperation::Lose},
        {QStringLiteral("found"), StatusOperation::Found},
        {QStringLiteral("cancel"), StatusOperation::Cancel},
        {QStringLiteral("refund"), StatusOperation::Refund},
    };
    // The argument count is tested inside the predicate, so anything other than exactly two
    // positionals matches no entry and leads to the usage error; for example, `reader lose` alone
    // gives usage.
    const auto op = std::find_if(operations.cbegin(), operations.cend(), [&](const auto& o) {
        return rest.size() == 2 && o.first == rest[0];
    });
    if (op == operations.cend())
        throw CommandError{Usage, QStringLiteral("usage: reader lose|found|cancel|refund NUMBER")};

    Database& db = ctx.library();
    // As the window: look the reader up, then act on what the lookup showed.
    const ReaderCheck found = lookupReaderForStatus(db, rest[1]);
    if (!found.passed())
        throw CommandError{Refused, found.outcome.message};
    const Reader& reader = *found.reader;
    // The deposit is taken from the lookup result, so a refund reports the amount as the lookup
    // read it.
    const Money deposit = reader.deposit;
    const Outcome done =
        applyStatusOperation(db, op->second, reader.number, reader.name, reader.type);
    if (!done.ok)
        throw CommandError{Refused, done.message};
    QJsonObject json{{"reader", reader.number},
                     {"name", reader.name},
                     {"operation", op->first},
                     {"message", done.message}};
    QString text = done.message;
    // Only a refund adds the deposit, as a JSON field and as a second text line.
    if (op->second == StatusOperation::Refund) {
        json.insert(QStringLiteral("deposit"), deposit.toString());
        text += QStringLiteral("\n退还押金：%1").arg(deposit.toString());
    }
    ctx.print(json, text);
    return Done;
}

// Sets the web password of reader NUMBER and prints nothing on success.
int cmdReaderPassword(AdminContext& ctx, const QStringList& args) {
    const QStringList rest = ArgReader(args).positional();
    if (rest.size() != 1)
        throw CommandError{Usage, QStringLiteral("usage: reader-password NUMBER (the password on "
                                                 "standard input)")};
    // One line; its line end is not part of the password.
    QTextStream in(stdin);
    // At most 4096 characters are read, so a longer line is cut at that length.
    QString password = in.readLine(4096);
    // A trailing carriage return is dropped so that it does not become part of the password.
    if (password.endsWith(u'\r'))
        password.chop(1);
    const Outcome done = setReaderPassword(ctx.library(), rest[0], password);
    if (!done.ok)
        throw CommandError{Refused, done.message};
    return Done;
}

} // namespace cangshu::admin
