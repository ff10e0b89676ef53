#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/RankingLines.h"
#include "core/ListColumn.h"
#include "core/Money.h"

#include <QDate>
#include <optional>

namespace cangshu {

// A statement for a statistics grid: a SELECT without order, its values, and the order
// the grid shows it in.
struct StatisticsQuery {
    QString select;
    QVariantList params;
    QString orderBy;
};

// Return dates (rankings) or entry dates (class statistics), both bounds included.
struct Period {
    QDate from;
    QDate to;
};

// ---- Rankings ----------------------------------------------------------------------------

// One ranking: all time from the counters on the records, over a period from the return
// history. Equal group columns form one line (several copies of one title).
struct RankingView {
    QString name;            // books, periodicals, readers, types, departments
    QString title;           // "书籍借阅排行榜": the window's title and the grid report's
    QString table;           // 书籍资料 / 读者资料: its counter column is countField
    QString countField;      // 借出次数 / 借阅次数
    QString labelField;      // the bar's label
    QString historyTable;    // 书籍归还清单 / 期刊归还清单
    QString historyKey;      // 书籍索引 / 读者索引
    QString tableKey;        // ID / 读者编号
    QStringList groupFields; // the line's columns, in the order the statement selects
    // Two of the line's columns, indexed with the counter: a line's count is at most the
    // positive counts of all records sharing these, which spares grouping every record.
    QStringList boundFields;
    QList<ListColumn> columns; // the grid's columns
    // The lines kept for it in tables of our own; none: the records are grouped each time.
    std::optional<RankingLines> keptLines;
};

// The ranking of a kind's items (one whose ranking has a title).
const RankingView& rankingView(const ItemKind& kind);
// The kinds' rankings, then the readers', types' and departments'.
QList<const RankingView*> rankingViews();
// By name: "books", "periodicals", "readers", "types", "departments" or a further kind's.
const RankingView* rankingViewByName(const QString& name);

inline constexpr int kDefaultRankingSize = 5;
// The count typed in "统计前": a whole number of at least 1, else none (the empty ranking).
std::optional<int> rankingSize(const QString& text);

// The top `top` lines by count, ties in the order of their columns. No top: the empty list.
// Where the database keeps the ranking lines, the changes queued since are folded into them
// first and the ranking reads them; otherwise it groups the records or the returns.
StatisticsQuery rankingQuery(Database& db, const RankingView& view, std::optional<int> top,
                             const std::optional<Period>& period = std::nullopt);

// ---- Classification statistics -----------------------------------------------------------

struct GroupingView {
    QString name;        // books, periodicals, readers, av
    QString title;       // "书籍资料分类统计"
    QString reportTitle; // "书籍分类报表"
    QString table;
    QString measures; // the select list after the group
    QList<ListColumn> columns;
    QString redField;
    QString redCaption; // "红色代表[合计价格]"
    QString greenField;
    QString greenCaption;
    QList<GroupingChoice> choices;
    int initialChoice = 0;
    // Columns hidden in one-to-one mode, where the shelf counts say nothing of availability.
    QStringList oneToOneHidden;
};

inline const QString kGroupField = QStringLiteral("统计名");
// The label of a group whose value cannot be read.
inline const QString kNoGroup = QStringLiteral("无");

// The label of a group's bar: its value, "无" when there is none to read.
QString groupLabel(const QVariant& value);

// The grouping of a kind's items (one whose grouping has a title).
const GroupingView& groupingView(const ItemKind& kind);
// The readers' grouping.
const GroupingView& readerGroupingView();
// By name: "books", "periodicals", "readers", "av" or a further kind's.
const GroupingView* groupingViewByName(const QString& name);
// The choice by its column or caption; -1 when the view has none such.
int groupingChoiceIndex(const GroupingView& view, const QString& fieldOrCaption);

StatisticsQuery groupingQuery(const GroupingView& view, int choice);

// ---- Statistics of the classes of a kind --------------------------------------------------

struct ClassStatisticsRow {
    QString type; // "<分类号>-<分类名称>"
    qint64 kinds = 0;
    qint64 onShelf = 0;
    qint64 lent = 0;
    Money value;
    qint64 shareHundredths = 0; // of a percent
    qint64 total() const { return onShelf + lent; }
    QString share() const; // "12.35"
};

struct ClassStatistics {
    const ItemKind* kind = nullptr;
    QList<ClassStatisticsRow> rows;
    // "A/AB": top-level classes whose number begins another's; their books count for both.
    QStringList overlaps;
};

// The grid's columns, in the order of the scratch table; the class column titled for the kind.
QList<ListColumn> classStatisticsColumns(const ItemKind& kind);

// Per top-level class of the kind's class scheme (父号 0) in key order: its title kinds, copies
// on the shelf and lent, value and share of all the kind's items (entered within the period
// when given). oneToOne counts copies by the status, otherwise by the shelf counts. Computed
// by this run alone.
ClassStatistics classStatistics(const Database& db, const ItemKind& kind, bool oneToOne,
                                const QString& kindCondition,
                                const std::optional<Period>& period = std::nullopt);
// Replaces the rows of the kind's statistics table (书籍分类统计) with these, in one
// transaction that waits for another workstation's replacement instead of mixing with it;
// nothing for a kind that keeps none.
void storeClassStatistics(Database& db, const ClassStatistics& s);
// The rows as a statement of bound values, for a grid that shows this run's result only.
StatisticsQuery classStatisticsQuery(const ClassStatistics& s);

// ---- Shared --------------------------------------------------------------------------------

// A cell as the command line prints it: money exactly, whole numbers without decimals.
QString statisticsCellText(const ListColumn& column, const QVariant& value);

} // namespace cangshu
