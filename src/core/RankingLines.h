#pragma once
#include "Database.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace cangshu {

struct ItemKind;

// The lines of the lending rankings, kept in tables of our own so that a ranking reads a few
// small rows instead of grouping the catalogue or the return history:
//
// - 排行线: one row per line (the copies of one title, the readers of one type...) with an
//   integer key, the line's columns, its count over all time and how many records it holds;
// - 排行成员: which line each record (a copy by its ID, a reader by 读者编号) is filed in;
// - 排行计数: per ranking and return day, the returns of that day per line, packed;
// - 排行月计: per ranking, month and line, the returns of that month, readable best first;
// - 排行变动: what changed since: triggers of built-in SQL on the catalogue, reader and return
//   tables add a row for every change that moves a count, whichever program makes it. They
//   only ever add rows, so desks working at the same time never wait for each other; the
//   changes are folded into the counts before a ranking is read (foldRankingChanges).
//
// Like the indexes, these tables are derived from the library's tables and made again from
// them: the schema's creation and its upgrade make and fill them, a restore makes them anew.
//
// A ranking's lines are named by the code 排行线.[排行] holds: an item kind's ranking by the code
// its declaration gives (RankingDeclaration::keptLines; see keptItemLines), the readers'
// rankings by these.
enum class RankingLines : int { Readers = 3, ReaderTypes = 4, Departments = 5 };

// The columns that make one line of the ranking, in the order a ranking selects them.
QStringList rankingLineColumns(RankingLines which);

// The lines kept for the ranking of a kind's items; none for a kind whose lines are not kept
// (its ranking groups its records).
std::optional<RankingLines> keptItemLines(const ItemKind& kind);

inline const QString kRankingLinesTable = QStringLiteral("排行线");
// The columns of 排行线 holding the line's columns, in the order of rankingLineColumns.
QStringList rankingLineValueColumns(RankingLines which);
// The code of the ranking in 排行线.[排行].
int rankingCode(RankingLines which);

// Whether the database keeps the ranking lines (a database not yet upgraded does not).
bool keepsRankingLines(const Database& db);

// Makes the tables where missing and fills them, and replaces the triggers (and on PostgreSQL
// their functions) with the current ones. Returns the tables made now.
QStringList ensureRankingLines(Database& db);
// Fills the tables afresh from the library's tables.
void rebuildRankingLines(Database& db);
void dropRankingLines(Database& db);
// For a bulk load that refills the lines after it: the triggers removed (ensureRankingLines
// puts them back).
void dropRankingTriggers(Database& db);
bool isRankingLinesTable(const QString& table);
// SQLite, for a bulk insert (BulkItemInsert): the trigger that queues the kind's new records,
// and the changes of all the records whose key lies past afterKey, queued in one statement.
QString rankingInsertTrigger(const ItemKind& kind);
void queueRankingChangesAfter(Database& db, const ItemKind& kind, qint64 afterKey);

// Folds the queued changes into the lines and counts, in one transaction that another
// workstation's fold waits for. Counts found out of step with the tables (which no fold
// leaves) are made again from them; then it returns false. Throws DatabaseError when it
// cannot (a role that may not write).
bool foldRankingChanges(Database& db);

// A line of a ranking: its count and the values of its columns.
struct RankedLine {
    qint64 count = 0;
    QVariantList values;
};

// The top lines by the returns dated from..to (both included): best first, equal counts in the
// order of their columns as the database orders them; lines without a return are left out.
// The whole months of the period are read from the head of each month's list only as far as
// a line not yet met could still reach the top; the days at either end are counted.
// Past mostLookedUp lines met, the whole months are read instead (counts spread thin over many
// lines keep every line in the running). Reads the counts as they are: fold first (and read in
// one transaction).
QList<RankedLine> periodRanking(const Database& db, RankingLines which, int top, const QDate& from,
                                const QDate& to, qsizetype mostLookedUp = 5000);

} // namespace cangshu
