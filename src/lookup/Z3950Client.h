#pragma once
#include "listtools/ProgressSink.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace cangshu {

// One Z39.50 server and how to ask it.
struct Z3950Target {
    QString host;
    int port = 210;
    QString database;
    QString user;     // sent only when not empty
    QString password; // likewise
    QString recordSyntax = QStringLiteral("USmarc");
    QString elementSet = QStringLiteral("F");
    // A server silent this long ends the retrieval: one that never answers must not hold
    // the editor's search for good.
    int timeoutSeconds = 15;
    // The whole retrieval (connect, search, every record) ends after this long, however
    // steadily a slow server keeps sending.
    int totalSeconds = 60;
};

// What a retrieval takes from a server: a record, and a message holding records, no larger
// than these (a MARC record holds at most 99999 bytes); a server that sends more loses the
// connection.
inline constexpr int kZ3950MaxRecordBytes = 1 << 20;
inline constexpr int kZ3950MaxMessageBytes = 2 << 20;

// The prefix queries the editors send: use attribute 7 (ISBN) or 8 (ISSN) with the text as
// typed, quoted, so that blanks or "@" in it stay part of the term.
QString isbnQuery(const QString& isbn);
QString issnQuery(const QString& issn);

// What one retrieval brought back: the hit count and the raw bytes of up to the maximum
// records. A failure keeps what was fetched before it.
struct Z3950Retrieval {
    bool ok = false;
    QString error; // the server's or the connection's diagnostic when !ok
    int hits = 0;
    QList<QByteArray> records;
    int emptyRecords = 0; // fetched positions that gave no data
    bool cancelled = false;
};

// The caption before the progress texts of a retrieval.
inline const QString kZ3950Caption = QStringLiteral("正在搜索:");

// Connects, searches with the prefix query and fetches records 0 .. min(hits, maxRecords)-1
// raw in one present request, within the target's total time and the size limits above; a
// record past the limit ends the retrieval, keeping those before it. Blocking: call it from a
// background job. Progress: "<caption> :正在连接...",
// "<caption> 连接成功", "<caption><i+1> / <n>"; a cancel stops before the next record.
Z3950Retrieval retrieveZ3950(const Z3950Target& target, const QString& pqf, int maxRecords,
                             ProgressSink& progress);

} // namespace cangshu
