#pragma once
#include "StocktakeScan.h"
#include "listtools/ProgressSink.h"

namespace cangshu {

// One number of a collector's file with the line it stands on.
struct CollectorLine {
    int line = 0;
    QString number;
};

// A collector's file as read: the numbers, one a line (a byte-order mark, blank lines, blanks
// around a number and CRLF line ends are allowed), or the refusal naming the bad lines (a line
// longer than any number, control characters, text that is not UTF-8) and nothing else.
struct CollectorFile : Outcome {
    QList<CollectorLine> lines;
};

namespace collector {
// Past these a file is refused before it is read further: no handheld holds more.
constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
constexpr int kMaxLines = 1'000'000;
} // namespace collector

CollectorFile readCollectorFile(const QString& path);

// One line's scan.
struct CollectorLineResult {
    int line = 0;
    QString number;
    ScanOutcome result = ScanOutcome::Unknown;
    QString title;
    QString detail;
};

// A collector's file loaded into a stocktake: every line's result; `batch` names its stored
// scans.
struct CollectorLoad : Outcome {
    QString batch;
    QList<CollectorLineResult> results;
    int counted = 0;
};

// Reads the file and scans its numbers in order with the scanner's rules, all in one
// transaction: a bad file, a cancel, a stocktake closed meanwhile or a database failure
// leaves nothing of it stored.
CollectorLoad loadCollectorFile(StocktakeScanner& scanner, Database& db, const QString& path,
                                ProgressSink* progress = nullptr);

} // namespace cangshu
