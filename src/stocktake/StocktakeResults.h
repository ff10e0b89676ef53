#pragma once
#include "Stocktake.h"
#include "core/ListColumn.h"
#include "core/ListQuery.h"

namespace cangshu {

// The results of a stocktake, each a list.
enum class StocktakeListKind {
    Summary,   // by class, holding location and shelf: copies, counted, lent, missing, value
    Missing,   // expected, never scanned and not lent
    Misplaced, // scanned, but out of the scope
    Lent,      // scanned while a loan of it is still open
    Unknown,   // numbers of no item
    Scans,     // the stored scans themselves (not one of the results proper)
};

// One result list: its words, grid columns and query. The query lists a whole SELECT over
// the stocktake's rows as a derived table (the window narrows it, the command line runs it in
// its order); its columns are named by the column captions.
struct StocktakeList {
    StocktakeListKind kind = StocktakeListKind::Summary;
    QString name;  // "missing", as the command line names it
    QString title; // "清点未见馆藏"
    QString reportTitle;
    QList<ListColumn> columns;
    ListQuery query;
};

// The results in the order the windows offer them (the scans are not among them).
QList<StocktakeListKind> stocktakeListKinds();
std::optional<StocktakeListKind> stocktakeListNamed(const QString& name);
// "清点未见馆藏": the title of the list's window.
QString stocktakeListTitle(StocktakeListKind kind);

StocktakeList stocktakeList(const StocktakeInfo& stocktake, StocktakeListKind kind);

// The stored scans, latest first; with a batch, the lines of that collector's file in order.
StocktakeList scanJournal(const StocktakeInfo& stocktake, const QString& batch = {});

} // namespace cangshu
