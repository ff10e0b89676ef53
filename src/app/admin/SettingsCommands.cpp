// The system parameters and the day's figures: params, today.
#include "Commands.h"

#include "core/Config.h"
#include "queries/TodayData.h"
#include "shell/SystemParameters.h"

namespace cangshu::admin {

namespace {

// The key name is shared by `params show`, `params set` and the ini entry in the OpenCard section.
const QString kOpenCard = QStringLiteral("IsOpenCard");

// Builds one JSON object keyed by the captions; `value(i)` gives an empty string when there are
// fewer values than captions.
void printRow(AdminContext& ctx, const QStringList& captions, const QStringList& values) {
    QJsonObject o;
    for (int i = 0; i < captions.size(); ++i)
        o.insert(captions[i], values.value(i));
    ctx.print(o, values.join(u'\t'));
}

// Prints every system parameter field, then the two library settings, then IsOpenCard, one
// name-and-value row each.
int showParams(AdminContext& ctx) {
    Database& db = ctx.library();
    const QStringList captions{QStringLiteral("参数"), QStringLiteral("值")};
    if (!ctx.json)
        ctx.printText(captions.join(u'\t'));
    const SystemParameters p = loadSystemParameters(db);
    for (const QString& field : systemParameterFields())
        printRow(ctx, captions, {field, systemParameterText(p, field)});
    for (LibrarySetting s : {LibrarySetting::LibraryName, LibrarySetting::ReservationDays})
        printRow(ctx, captions, {librarySettingColumn(s), loadLibrarySetting(db, s).text});
    // IsOpenCard comes from the configuration read at startup, not from the database.
    printRow(ctx, captions,
             {kOpenCard, ctx.startup().config.openCardAtLogin ? QStringLiteral("true")
                                                              : QStringLiteral("false")});
    return Done;
}

// Picks a store by name: the ini file for IsOpenCard, `setSystemParameter` for the system
// parameter fields, and the library settings for their two columns; any other name is a usage
// error listing every accepted name.
int setParam(AdminContext& ctx, const QString& name, const QString& value) {
    Outcome outcome;
    if (name == kOpenCard) {
        // The value is trimmed and compared case-insensitively: ` TRUE ` and `1` turn it on,
        // `false` and `0` turn it off, and anything else such as `yes` is rejected.
        const QString v = value.trimmed().toLower();
        const bool on = v == QLatin1String("true") || v == QLatin1String("1");
        if (!on && v != QLatin1String("false") && v != QLatin1String("0"))
            throw CommandError{Usage, QStringLiteral("IsOpenCard takes true or false")};
        if (!writeIniValue(ctx.home.iniFile(), QStringLiteral("OpenCard"), kOpenCard, on))
            throw CommandError{Failure,
                               QStringLiteral("配置文件无法写入：%1").arg(ctx.home.iniFile())};
        outcome = Outcome::done(QStringLiteral("保存成功！"));
    } else if (systemParameterFields().contains(name)) {
        outcome = setSystemParameter(ctx.library(), name, value);
    } else {
        bool known = false;
        for (LibrarySetting s : {LibrarySetting::LibraryName, LibrarySetting::ReservationDays}) {
            if (name != librarySettingColumn(s))
                continue;
            known = true;
            // The stored setting is loaded first so that only its text changes and its other
            // fields are saved as they were.
            LibrarySettingValue v = loadLibrarySetting(ctx.library(), s);
            v.text = value;
            outcome = saveLibrarySetting(ctx.library(), s, v);
        }
        if (!known)
            throw CommandError{
                Usage,
                QStringLiteral("unknown parameter: %1 (one of %2)")
                    .arg(name, (systemParameterFields() +
                                QStringList{librarySettingColumn(LibrarySetting::LibraryName),
                                            librarySettingColumn(LibrarySetting::ReservationDays),
                                            kOpenCard})
                                   .join(QStringLiteral(", ")))};
    }
    if (!outcome.ok)
        throw CommandError{Refused, outcome.message};
    // Only the store's message is printed, even with `--json`.
    ctx.printText(outcome.message);
    return Done;
}

} // namespace

// Only the exact forms `params show` and `params set NAME VALUE` are accepted; any other argument
// count is usage.
int cmdParams(AdminContext& ctx, const QStringList& args) {
    const QString usage = QStringLiteral("usage: params show | params set NAME VALUE");
    if (args.size() == 1 && args[0] == QLatin1String("show"))
        return showParams(ctx);
    if (args.size() == 3 && args[0] == QLatin1String("set"))
        return setParam(ctx, args[1], args[2]);
    throw CommandError{Usage, usage};
}

int cmdToday(AdminContext& ctx, const QStringList& args) {
    if (!args.isEmpty())
        throw CommandError{Usage, QStringLiteral("usage: today")};
    Database& db = ctx.library();
    // The figures are read for the day the database reports as today.
    const TodayFigures figures = readTodayFigures(db, db.today());
    const QStringList captions{QStringLiteral("项目"), QStringLiteral("数量"),
                               QStringLiteral("单位")};
    if (!ctx.json)
        ctx.printText(captions.join(u'\t'));
    // The date row has no unit, so its third cell is empty.
    printRow(ctx, captions, {QStringLiteral("今天日期"), figures.day.toString(Qt::ISODate), {}});
    for (const TodayFigures::Line& line : figures.lines()) {
        QString label = line.label;
        label.chop(1); // the colon of the window's label
        printRow(ctx, captions, {label, line.text, line.unit});
    }
    return Done;
}

} // namespace cangshu::admin
