#pragma once
#include "Database.h"

#include <QString>
#include <functional>

namespace cangshu {

struct GenerateOptions {
    qint64 books = 0;
    qint64 readers = 0;
    qint64 loans = 0;             // open loans, each on a different generated book
    qint64 history = 0;           // return-history rows
    quint64 seed = 1;             // the same seed gives the same data
    qint64 periodicals = 0;       // periodical issues, all on the shelf
    qint64 audioVisual = 0;       // audio-visual items, all on the shelf
    qint64 periodicalHistory = 0; // return-history rows of periodical issues
    // Rows written per transaction; 0 writes everything in one. Only for a library that is
    // thrown away when generating fails (see generateData).
    qint64 rowsPerCommit = 0;
};

struct GenerateSummary {
    qint64 books = 0;
    qint64 readers = 0;
    int readerTypes = 0; // types the readers were spread over
    qint64 loans = 0;
    qint64 overdueLoans = 0;
    qint64 history = 0;
    qint64 periodicals = 0;
    qint64 audioVisual = 0;
    qint64 periodicalHistory = 0;
};

// Called now and then with the table being filled and how far it got.
using GenerateProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

// Why the options cannot be generated (for example more loans than books), or empty.
QString checkGenerateOptions(const GenerateOptions& options);

// Synthetic data for benchmarks: readers of the reader types, books (lent ones marked so,
// with their counts), open loans and return history, periodical issues and audio-visual items,
// numbered from the counters of 系统信息, which are advanced past what was used. Seeds the database
// first when needed. Rows go in batches through one prepared multi-row statement per table; a
// table that was empty gets its indexes after its rows. One transaction, unless rowsPerCommit
// asks for parts (and the caller has none open, which they would join). Throws
// std::invalid_argument when checkGenerateOptions objects and DatabaseError when a statement
// fails: then nothing is kept, or, with parts, the parts committed before, with the indexes of
// the table being filled and the ranking lines' triggers missing: a library to throw away.
GenerateSummary generateData(Database& db, const GenerateOptions& options,
                             const GenerateProgress& progress = {});

} // namespace cangshu
