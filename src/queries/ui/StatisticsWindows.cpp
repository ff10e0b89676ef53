#include "StatisticsWindows.h"

#include "BookSummaryWindow.h"
#include "ClassStatisticsWindow.h"
#include "GroupingWindow.h"
#include "RankingWindow.h"

namespace cangshu {

namespace {

WindowFactory rankingFactory(RankingKind kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new RankingWindow(*c.db(), c.home(), kind, parent) : nullptr;
            },
            {}};
}

WindowFactory groupingFactory(GroupingKind kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new GroupingWindow(*c.db(), c.home(), kind, parent) : nullptr;
            },
            // The menu item names the grouping; the audio-visual item opens by name.
            [](ShellContext& c, QWidget* window, const Command& command) {
                auto* w = static_cast<GroupingWindow*>(window);
                w->setOneToOne(c.session.oneToOne == 1);
                w->chooseCaption(command.text);
            }};
}

} // namespace

void addStatisticsWindows(WindowFactories& factories) {
    const QList<QPair<QString, RankingKind>> rankings{
        {QStringLiteral("BookRanking"), RankingKind::Books},
        {QStringLiteral("PeriodicalRanking"), RankingKind::Periodicals},
        {QStringLiteral("ReaderRanking"), RankingKind::Readers},
        {QStringLiteral("ReaderTypeRanking"), RankingKind::ReaderTypes},
        {QStringLiteral("ReaderDepartmentRanking"), RankingKind::Departments}};
    for (const auto& [key, kind] : rankings)
        factories.add(key, rankingFactory(kind));
    const QList<QPair<QString, GroupingKind>> groupings{
        {QStringLiteral("BookGrouping"), GroupingKind::Books},
        {QStringLiteral("PeriodicalGrouping"), GroupingKind::Periodicals},
        {QStringLiteral("ReaderGrouping"), GroupingKind::Readers},
        {QStringLiteral("MediaGrouping"), GroupingKind::Media}};
    for (const auto& [key, kind] : groupings)
        factories.add(key, groupingFactory(kind));

    factories.add(QStringLiteral("BookClassStatistics"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new ClassStatisticsWindow(*c.db(), c.home(), parent)
                                     : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       static_cast<ClassStatisticsWindow*>(window)->setSettings(
                           c.session.oneToOne == 1, c.session.kindColumns);
                   }});
    factories.add(QStringLiteral("BookSummary"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new BookSummaryWindow(*c.db(), parent) : nullptr;
                   },
                   {},
                   [](ShellContext& c, const QVariant& argument, QWidget* owner) {
                       const QVariantMap asked = argument.toMap();
                       BookSummaryWindow w(*c.db(), owner);
                       w.setCondition({asked.value(QStringLiteral("predicate")).toString(),
                                       asked.value(QStringLiteral("params")).toList()},
                                      c.session.oneToOne == 1, c.session.kindColumns);
                       w.exec();
                   }});
}

} // namespace cangshu
