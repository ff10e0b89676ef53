// rank and classstats: the rankings and classification statistics of the statistics windows.
#include "Commands.h"
#include "catalogue/CatalogueLookups.h"
#include "queries/Statistics.h"
#include "shell/SystemParameters.h"

#include <QJsonObject>

namespace cangshu::admin {

namespace {

const QString kRankUsage = QStringLiteral(
    "usage: rank books|periodicals|readers|types|departments [--from DATE --to DATE] [--top N]");
const QString kClassUsage =
    QStringLiteral("usage: classstats books|periodicals|readers|av --by COLUMN | classstats "
                   "classes [--from DATE --to DATE]");

// Accepts only ISO dates, and its error also shows the command's usage.
QDate parseDate(const QString& text, const QString& usage) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        throw CommandError{Usage,
                           QStringLiteral("not a date (yyyy-mm-dd): %1\n%2").arg(text, usage)};
    return d;
}

// The two options go together: neither gives no period, both give a Period, and only one, such as
// `--from` alone, is a usage error.
std::optional<Period> readPeriod(ArgReader& args, const QString& usage) {
    const QString from = args.option(QStringLiteral("--from"));
    const QString to = args.option(QStringLiteral("--to"));
    if (from.isEmpty() && to.isEmpty())
        return std::nullopt;
    if (from.isEmpty() || to.isEmpty())
        throw CommandError{Usage, QStringLiteral("--from and --to go together\n") + usage};
    return Period{parseDate(from, usage), parseDate(to, usage)};
}

// The header line (text) and every row, by the grid's columns.
void printQuery(AdminContext& ctx, const Database& db, const StatisticsQuery& q,
                const QList<ListColumn>& columns) {
    QStringList captions;
    for (const ListColumn& c : columns)
        captions << c.title;
    if (!ctx.json)
        ctx.printText(captions.join(u'\t'));
    // `order by` is appended to the SELECT, and the parameters are bound separately.
    QSqlQuery rows = db.run(q.select + QStringLiteral(" order by ") + q.orderBy, q.params);
    const QSqlRecord record = rows.record();
    while (rows.next()) {
        QStringList values;
        QJsonObject o;
        for (const ListColumn& c : columns) {
            // A column whose field is not among the query's columns gets `indexOf` -1, and that
            // value is passed on to `statisticsCellText`.
            const QString text = statisticsCellText(c, rows.value(record.indexOf(c.field)));
            values << text;
            o.insert(c.title, text);
        }
        ctx.print(o, values.join(u'\t'));
    }
}

} // namespace

// Prints one ranking view, limited to the top N rows and optionally to a date period.
int cmdRank(AdminContext& ctx, const QStringList& arguments) {
    ArgReader args(arguments);
    const QString topText = args.option(QStringLiteral("--top"));
    const std::optional<Period> period = readPeriod(args, kRankUsage);
    const QStringList rest = args.positional();
    const RankingView* view = rest.size() == 1 ? rankingViewByName(rest.first()) : nullptr;
    if (!view)
        throw CommandError{Usage, kRankUsage};
    std::optional<int> top = kDefaultRankingSize;
    // The assignment inside the condition replaces the default only when `--top` is given;
    // `rankingSize` then yielding nothing, as for `--top 0`, is a usage error.
    if (!topText.isEmpty() && !(top = rankingSize(topText)))
        throw CommandError{Usage, QStringLiteral("--top takes a whole number of at least 1")};
    Database& db = ctx.library();
    printQuery(ctx, db, rankingQuery(db, *view, top, period), view->columns);
    return Done;
}

int cmdClassStats(AdminContext& ctx, const QStringList& arguments) {
    ArgReader args(arguments);
    const QString by = args.option(QStringLiteral("--by"));
    const std::optional<Period> period = readPeriod(args, kClassUsage);
    const QStringList rest = args.positional();
    if (rest.size() != 1)
        throw CommandError{Usage, kClassUsage};
    // `classes` takes a period but not `--by`; the statistics are computed over book classes,
    // stored, and then read back by a query.
    if (rest.first() == QLatin1String("classes")) {
        if (!by.isEmpty())
            throw CommandError{Usage, kClassUsage};
        Database& db = ctx.library();
        const SystemParameters p = loadSystemParameters(db);
        // "classes" are the book classes.
        const ItemKind& books = ItemKind::books();
        // One-to-one mode applies when the system parameter equals 1.
        const ClassStatistics s =
            classStatistics(db, books, p.oneToOne == 1, storedKindCondition(db), period);
        // The figures are stored before the query that prints them is run.
        storeClassStatistics(db, s);
        printQuery(ctx, db, classStatisticsQuery(s), classStatisticsColumns(books));
        return Done;
    }
    const GroupingView* view = groupingViewByName(rest.first());
    // Grouping views take no period, so `--from`/`--to` with them is a usage error.
    if (!view || period)
        throw CommandError{Usage, kClassUsage};
    const int choice = groupingChoiceIndex(*view, by);
    // A negative index means `--by` named none of the view's choices, and the error lists the
    // fields that are accepted.
    if (choice < 0) {
        QStringList known;
        for (const GroupingChoice& c : view->choices)
            known << c.field;
        throw CommandError{Usage, QStringLiteral("--by takes one of: ") + known.join(u' ')};
    }
    Database& db = ctx.library();
    QList<ListColumn> columns;
    const bool oneToOne = loadSystemParameters(db).oneToOne == 1;
    // In one-to-one mode the view's `oneToOneHidden` columns are left out.
    for (const ListColumn& c : view->columns)
        if (!oneToOne || !view->oneToOneHidden.contains(c.field))
            columns << c;
    // The first column is titled with the chosen grouping field.
    columns.first().title = view->choices.at(choice).field; // as the window titles it
    printQuery(ctx, db, groupingQuery(*view, choice), columns);
    return Done;
}

} // namespace cangshu::admin
