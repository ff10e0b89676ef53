/*
 * Registers the statistics windows' factories under their window keys. For each item kind, it adds
 * a ranking, grouping and class-statistics window wherever that kind's title for it is not empty.
 * It also adds the three reader rankings, the reader grouping and the book summary. Each factory's
 * first function builds the window, or gives null when the context has no database. A second
 * function, where given, applies the menu command or the session settings to a window. The book
 * summary has a third function that opens a modal window from an argument map.
 */
#include "StatisticsWindows.h"

#include "BookSummaryWindow.h"
#include "ClassStatisticsWindow.h"
#include "GroupingWindow.h"
#include "RankingWindow.h"

namespace cangshu {

namespace {

WindowFactory rankingFactory(const RankingView& view) {
    // The lambda keeps a reference to view and runs later, when a window opens, so the view must
    // live as long as the factory.
    return {[&view](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new RankingWindow(*c.db(), c.home(), view, parent) : nullptr;
            },
            {}};
}

WindowFactory groupingFactory(const GroupingView& view) {
    return {[&view](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new GroupingWindow(*c.db(), c.home(), view, parent) : nullptr;
            },
            // The menu item names the grouping; the audio-visual item opens by name.
            [](ShellContext& c, QWidget* window, const Command& command) {
                // The cast holds because this function receives windows built by the first
                // function of the same factory.
                auto* w = static_cast<GroupingWindow*>(window);
                // The session stores oneToOne as a number; only 1 turns it on.
                w->setOneToOne(c.session.oneToOne == 1);
                w->chooseCaption(command.text);
            }};
}

} // namespace

void addStatisticsWindows(WindowFactories& factories) {
    for (const ItemKind* kind : ItemKind::all()) {
        if (!kind->ranking.title.isEmpty())
            factories.add(kind->windowKey("Ranking"), rankingFactory(rankingView(*kind)));
        if (!kind->grouping.title.isEmpty())
            factories.add(kind->windowKey("Grouping"), groupingFactory(groupingView(*kind)));
        if (!kind->classStatistics.title.isEmpty())
            factories.add(kind->windowKey("ClassStatistics"),
                          {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                               return c.db() ? new ClassStatisticsWindow(*c.db(), c.home(), *kind,
                                                                         parent)
                                             : nullptr;
                           },
                           [](ShellContext& c, QWidget* window, const Command&) {
                               static_cast<ClassStatisticsWindow*>(window)->setSettings(
                                   c.session.oneToOne == 1, c.session.kindColumns);
                           }});
    }
    const QList<QPair<QString, QString>> readerRankings{
        {QStringLiteral("ReaderRanking"), QStringLiteral("readers")},
        {QStringLiteral("ReaderTypeRanking"), QStringLiteral("types")},
        {QStringLiteral("ReaderDepartmentRanking"), QStringLiteral("departments")}};
    for (const auto& [key, name] : readerRankings)
        factories.add(key, rankingFactory(*rankingViewByName(name)));
    factories.add(QStringLiteral("ReaderGrouping"), groupingFactory(readerGroupingView()));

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
