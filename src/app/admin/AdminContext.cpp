/*
 * Gives the admin commands one-time start-up and library access, output as text or as compact JSON
 * lines, and parsing of their own arguments. startup() runs the start-up on its first call and
 * caches the result. library() builds on it and, the first time, also checks a named operator.
 * operatorName() builds on library() and falls back to the administrator with the lowest ID.
 * ArgReader consumes options from its own copy of the arguments, so positional() must come after
 * every option() and flag() call to see only what is left.
 */
#include "AdminContext.h"

#include "core/ItemKind.h"
#include "core/Money.h"
#include "listtools/CellText.h"

#include <QJsonDocument>
#include <cstdio>

namespace cangshu::admin {

// The first call runs startUp with home and today and keeps the state for the life of the context.
// Later calls return that same state, so a schema message reaches standard error at most once, and
// only when it is non-empty and the state is not Upgraded.
StartupState& AdminContext::startup() {
    if (!m_startup) {
        m_startup = std::make_unique<StartupState>(startUp(home, today));
        // A schema this program could not bring up to date: said before the command runs.
        if (!m_startup->schema.message.isEmpty() &&
            m_startup->schema.state != SchemaCheck::State::Upgraded) {
            // fprintf's %s needs bytes, so the message goes out as UTF-8.
            const QByteArray text = m_startup->schema.message.toUtf8();
            std::fprintf(stderr, "%s\n", text.constData());
        }
    }
    return *m_startup;
}

// When start-up produced no database, this throws Failure. The message is the start-up errors
// joined by newlines, or a fixed text when there are none, followed by libraryError on a line of
// its own when that is set.
Database& AdminContext::library() {
    StartupState& s = startup();
    if (!s.library)
        throw CommandError{
            Failure,
            (s.errors.isEmpty() ? QStringLiteral("数据库连接错误！") : s.errors.join(u'\n')) +
                (s.libraryError.isEmpty() ? QString() : u'\n' + s.libraryError)};
    // A named operator must exist, whatever the command writes.
    if (!operatorOption.isEmpty() && m_operator.isEmpty()) {
        // Runs only while m_operator is still empty, so the count query happens at most once per
        // context. A name that matches no row of 管理员 is a Usage error, not a refusal.
        if (s.library
                ->scalar(QStringLiteral("select count(*) from [管理员] where [用户名]=?"),
                         {operatorOption}, 0)
                .toInt() == 0)
            throw CommandError{Usage, QStringLiteral("unknown operator: %1").arg(operatorOption)};
        // Remembered once verified, so operatorName() returns it without a query.
        m_operator = operatorOption;
    }
    return *s.library;
}

QString AdminContext::operatorName() {
    if (!m_operator.isEmpty())
        return m_operator;
    Database& db = library(); // checks a named operator
    // Still empty here only when no --operator was given. The fallback is the row with the
    // smallest ID, and an empty 管理员 table is Refused.
    if (m_operator.isEmpty()) {
        m_operator =
            db.scalar(QStringLiteral("select [用户名] from [管理员] order by [ID] limit 1"))
                .toString();
        if (m_operator.isEmpty())
            throw CommandError{Refused, QStringLiteral("请选择用户名！")};
    }
    return m_operator;
}

// Either way exactly one line: with --json the object is written compact, so it never spans lines,
// and the text is ignored.
void AdminContext::print(const QJsonObject& object, const QString& text) const {
    if (json)
        printText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    else
        printText(text);
}

// Each line is flushed at once, so results reach a pipe in the order they are printed, even
// interleaved with standard error.
void AdminContext::printText(const QString& text) const {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Takes only the first occurrence, in either form, and removes what it consumed. For example,
// ["--kind","av","12"] yields "av" and leaves ["12"]. "--kind=" returns an empty value that looks
// the same as an absent option. A bare "--kind" as the last argument is a Usage error.
QString ArgReader::option(const QString& name) {
    for (int i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == name) {
            if (i + 1 >= m_args.size())
                throw CommandError{Usage, QStringLiteral("%1 needs a value").arg(name)};
            const QString v = m_args[i + 1];
            m_args.remove(i, 2);
            return v;
        }
        if (m_args[i].startsWith(name + u'=')) {
            const QString v = m_args[i].mid(name.size() + 1);
            m_args.removeAt(i);
            return v;
        }
    }
    return {};
}

// Calls option() until a call removes nothing. A change in size marks a hit, so even empty values
// such as "--x=" are collected. For example, ["--tag","a","--tag=b"] gives ["a","b"]. Starting
// before at -1 makes the first pass always run.
QStringList ArgReader::options(const QString& name) {
    QStringList out;
    for (qsizetype before = -1; before != m_args.size();) {
        before = m_args.size();
        const QString v = option(name);
        if (m_args.size() != before)
            out << v;
    }
    return out;
}

// Removes every copy of the flag, so a repeated flag is accepted and is not later taken as an
// unknown option.
bool ArgReader::flag(const QString& name) {
    return m_args.removeAll(name) > 0;
}

// Anything still starting with "--" is unknown, including a lone "--". "-5" passes through as a
// positional.
QStringList ArgReader::positional() {
    for (const QString& a : m_args)
        if (a.startsWith(QLatin1String("--")))
            throw CommandError{Usage, QStringLiteral("unknown option: %1").arg(a)};
    return m_args;
}

// QString::toInt fails on text that is not a number and on values beyond int, and both give a
// Usage error naming what.
int parseInt(const QString& text, const QString& what) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw CommandError{Usage, QStringLiteral("%1 must be a whole number: %2").arg(what, text)};
    return v;
}

namespace {

// Lend needs only a lendable kind. The other uses also need the text the matching window shows
// (renew title, withdrawal dialog title, overdue title), so a kind without that text does not
// serve them.
bool serves(const ItemKind& kind, KindUse use) {
    switch (use) {
    case KindUse::Lend:
        return kind.lendable();
    case KindUse::Renew:
        return kind.lendable() && kind.renewable && !kind.desks.renewTitle.isEmpty();
    case KindUse::Withdraw:
        return kind.withdrawable() && !kind.withdrawal.dialogTitle.isEmpty();
    case KindUse::Overdue:
        return kind.lendable() && !kind.overdue.title.isEmpty();
    }
    return false;
}

} // namespace

// An absent --kind means books. A name that ItemKind::named does not know (null) and a kind that
// does not serve the use both end in the same usage error.
const ItemKind& kindOption(ArgReader& reader, const char* usage, KindUse use) {
    const QString name = reader.option(QStringLiteral("--kind"));
    const ItemKind* kind = name.isEmpty() ? &ItemKind::books() : ItemKind::named(name);
    if (!kind || !serves(*kind, use))
        throw CommandError{Usage, QStringLiteral("usage: %1").arg(QString::fromUtf8(usage))};
    return *kind;
}

// Prints a header line in text mode only, then one tab-separated line or JSON object per record.
// JSON objects start from extra and use column titles as keys, so a repeated title keeps the later
// column's text.
void printList(AdminContext& ctx, const QList<ListColumn>& columns, QSqlQuery rows,
               const QJsonObject& extra) {
    QStringList titles;
    for (const ListColumn& c : columns)
        titles << c.title;
    if (!ctx.json)
        ctx.printText(titles.join(u'\t'));
    const QSqlRecord record = rows.record();
    QList<int> at;
    for (const ListColumn& c : columns)
        at << record.indexOf(c.field);
    while (rows.next()) {
        QJsonObject o = extra;
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = at[i] < 0 ? QVariant() : rows.value(at[i]);
            const ColumnLook look = columns[i].look;
            // Columns that are summed or shown as money are formatted through Money, while null
            // values still go through cellText.
            const bool money = columns[i].footer == FooterKind::Sum || look == ColumnLook::Money ||
                               look == ColumnLook::RedMoney;
            const QString text =
                money && !v.isNull() ? Money::fromVariant(v).toString() : cellText(v);
            cells << text;
            o.insert(titles[i], text);
        }
        ctx.print(o, cells.join(u'\t'));
    }
}

} // namespace cangshu::admin
