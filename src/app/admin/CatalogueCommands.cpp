// The cataloguing commands: callno, withdraw, reshelve, distribute.
#include "Commands.h"

#include "catalogue/CatalogueLookups.h"
#include "catalogue/Distribution.h"
#include "catalogue/Withdrawal.h"

#include <QJsonArray>

namespace cangshu::admin {

// Takes exactly one non-blank class number, trimmed, and prints the next sequence number for it
// among the stored kinds together with the call number built from both.
int cmdCallno(AdminContext& ctx, const QStringList& args) {
    if (args.size() != 1 || args[0].trimmed().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: callno CLASS")};
    const QString classNumber = args[0].trimmed();
    Database& db = ctx.library();
    const QString sequence = nextSequenceNumber(db, classNumber, storedKindCondition(db));
    const QString call = callNumber(classNumber, sequence);
    ctx.print({{"class", classNumber}, {"sequence", sequence}, {"callNumber", call}},
              sequence + u'\t' + call);
    return Done;
}

} // namespace cangshu::admin

namespace cangshu::admin {

namespace {

// "此书已经被借出！是否继续注销？" without its question: the command does not go on.
QString lentStatement(const WithdrawalTexts& t) {
    // Keeps everything up to and including the first full-width '！'. Without one, indexOf gives -1
    // and left(0) returns an empty string.
    return t.lentQuestion.left(t.lentQuestion.indexOf(u'！') + 1);
}

} // namespace

// Options are read before positional() so that they are not taken as the item number. An empty
// --reason is passed on as it is. The steps are find, then refuse on failure, several candidates
// or a lent item, and only then withdraw.
int cmdWithdraw(AdminContext& ctx, const QStringList& args) {
    const char* usage = "withdraw --kind book|periodical NUMBER --reason TEXT";
    ArgReader reader(args);
    const ItemKind& kind = kindOption(reader, usage, KindUse::Withdraw);
    const QString reason = reader.option(QStringLiteral("--reason"));
    const QStringList rest = reader.positional();
    if (rest.size() != 1 || rest[0].trimmed().isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    const QString number = rest[0].trimmed();
    Database& db = ctx.library();
    const WithdrawalTexts& t = withdrawalTexts(kind);
    // Only the value 1 in 参数设置 turns on 一对一 for the desk.
    const bool oneToOne =
        db.scalar(QStringLiteral("select [一对一] from [参数设置]"), {}, 0).toInt() == 1;
    WithdrawalDesk desk(db, kind, oneToOne);
    const WithdrawalDesk::FindResult found = desk.find(number);
    if (!found.outcome.ok)
        throw CommandError{Refused, found.outcome.message};
    // Which of several books is meant, only the window's chooser can tell.
    if (!found.candidates.isEmpty())
        throw CommandError{Refused, QStringLiteral("%1：有%2本书籍使用此编号，请在窗口中选择！")
                                        .arg(number)
                                        .arg(found.candidates.size())};
    // The window would ask whether to go on. The command refuses, giving only the statement half
    // of that question.
    if (found.askLent)
        throw CommandError{Refused, lentStatement(t)};
    // Dated with the database's today, with the reason and the operator. operatorName() may still
    // refuse here when no administrator exists.
    const Outcome done = desk.withdraw(number, {db.today(), reason, {}, ctx.operatorName()});
    if (!done.ok)
        throw CommandError{Refused, done.message};
    ctx.print({{"kind", kind.captions.noun}, {"number", number}, {"message", done.message}},
              done.message);
    return Done;
}

// Takes either record IDs or --all, never both.
int cmdReshelve(AdminContext& ctx, const QStringList& args) {
    const char* usage = "reshelve --kind book|periodical (ID... | --all)";
    ArgReader reader(args);
    const ItemKind& kind = kindOption(reader, usage, KindUse::Withdraw);
    const bool all = reader.flag(QStringLiteral("--all"));
    const QStringList rest = reader.positional();
    // True both when --all comes with IDs and when neither is given. For example, "--all 7" gives
    // true == true, which is a usage error.
    if (all == !rest.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    QList<qint64> ids;
    // IDs are parsed before the database is opened, so a malformed ID is a Usage error without any
    // start-up.
    for (const QString& a : rest)
        ids << parseInt(a, QStringLiteral("ID"));
    Database& db = ctx.library();
    // --all collects every record of the kind's withdrawal table, ordered by item number, then ID.
    if (all) {
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("select [ID] from [%1] order by [%2],[ID]")
                         .arg(kind.withdrawalTable, kind.numberColumn)))
            ids << r.value(0).toLongLong();
    } else {
        // Every named ID must exist first, so one missing ID refuses the whole command before
        // anything is reshelved.
        for (qint64 id : std::as_const(ids))
            if (db.scalar(QStringLiteral("select count(*) from [%1] where [ID]=?")
                              .arg(kind.withdrawalTable),
                          {id}, 0)
                    .toInt() == 0)
                throw CommandError{Refused, QStringLiteral("%1：没有找到该注销记录！").arg(id)};
    }
    const WithdrawalResult r = reshelveItems(db, kind, ids);
    // "reshelved" reports the count that reshelveItems returned in its withdrawn field.
    ctx.print(
        {{"kind", kind.captions.noun}, {"reshelved", r.withdrawn}, {"message", r.outcome.message}},
        QStringLiteral("%1\t%2").arg(r.withdrawn).arg(r.outcome.message));
    return Done;
}

// --reader is optional. Each item is split at its last '=', so a book number may itself contain
// '='. at <= 0 rejects items without '=' and those with an empty number such as "=3". The quantity
// stays text for the desk to judge, so "B1=" gets past this check.
int cmdDistribute(AdminContext& ctx, const QStringList& args) {
    const char* usage =
        "distribute [--reader NUMBER] [--name NAME] [--type TYPE] BOOKNO=QUANTITY...";
    ArgReader reader(args);
    const QString number = reader.option(QStringLiteral("--reader")).trimmed();
    QString name = reader.option(QStringLiteral("--name"));
    QString type = reader.option(QStringLiteral("--type"));
    const QStringList items = reader.positional();
    QList<std::pair<QString, QString>> books;
    for (const QString& item : items) {
        const qsizetype at = item.lastIndexOf(u'=');
        if (at <= 0)
            throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
        books.append({item.left(at), item.mid(at + 1)});
    }
    if (books.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};

    Database& db = ctx.library();
    DistributionDesk desk(db, ctx.operatorName());
    // Runs even with an empty number. A reader that is found only fills the name and type that the
    // options left empty.
    const DistributionDesk::RecipientLookup found = desk.lookUpReader(number);
    if (!found.outcome.ok)
        throw CommandError{Refused, found.outcome.message};
    if (found.reader) {
        if (name.isEmpty())
            name = found.reader->name;
        if (type.isEmpty())
            type = found.reader->type;
    }
    // Books are added in argument order, and the first failure refuses the whole command before
    // commit.
    for (const auto& [book, quantity] : std::as_const(books)) {
        DistributionDesk::AddResult added = desk.addBook(quantity, book);
        // Several books share the number: the first with enough copies on the shelf.
        for (const QVariantMap& candidate : std::as_const(added.candidates)) {
            added = desk.addChosen(quantity, candidate.value(QStringLiteral("ID")).toLongLong());
            if (added.outcome.ok)
                break;
        }
        if (!added.outcome.ok)
            throw CommandError{Refused, book + QStringLiteral("：") + added.outcome.message};
    }
    // Captured before commit. Its entries are paired by index with lastRecords() below.
    const QList<PendingDistribution> pending = desk.pending();
    const Outcome done = desk.commit({number, name, type});
    if (!done.ok)
        throw CommandError{Refused, done.message};
    QJsonArray records;
    QStringList lines;
    for (int i = 0; i < pending.size(); ++i) {
        const PendingDistribution& p = pending[i];
        // The value is read back from 书籍发放 by each record's key, so what is printed is what was
        // stored.
        const QString value =
            Money::fromVariant(db.scalar(QStringLiteral("select [价值金额] from [书籍发放] "
                                                        "where [ID]=?"),
                                         {desk.lastRecords().value(i)}))
                .toString();
        records.append(QJsonObject{{"key", desk.lastRecords().value(i)},
                                   {"book", p.number},
                                   {"title", p.title},
                                   {"quantity", p.quantity},
                                   {"value", value}});
        lines << QStringLiteral("%1\t%2\t%3\t%4").arg(p.number, p.title).arg(p.quantity).arg(value);
    }
    lines << done.message;
    ctx.print({{"reader", number}, {"name", name}, {"records", records}, {"message", done.message}},
              lines.join(u'\n'));
    return Done;
}

} // namespace cangshu::admin
