#pragma once
// What the ranking lines' creation, fold and reading share (RankingLines.h).
#include "RankingLines.h"

#include <QMap>
#include <functional>

namespace cangshu::ranking {

inline const QString kMembers = QStringLiteral("排行成员");
inline const QString kCounts = QStringLiteral("排行计数");
inline const QString kChanges = QStringLiteral("排行变动");
// Per ranking, month (yyyymm) and line, the returns of that month: each month's lines can be
// read best first, so a period's top lines are found from the heads of its months' lists.
inline const QString kMonths = QStringLiteral("排行月计");
// The tables of our own, in the order they are emptied.
inline const QStringList kDerivedTables{kChanges, kMonths, kCounts, kMembers, kRankingLinesTable};

// A table whose records are filed in lines: the catalogue tables and the readers.
struct Source {
    int code = 0; // 排行变动.[来源] of a change of one of its records
    QString table;
    QString key; // what the returns refer to: ID, 读者编号
    bool numericKey = false;
    QString count; // the counter of all time: 借出次数, 借阅次数
    QList<RankingLines> rankings;
};

// The returns of a source's records: the table and its column naming the record.
struct History {
    int code = 0; // 排行变动.[来源] of a return
    QString table;
    QString key;
    QString date; // 归还日期
    int source = 0;
};

const QList<Source>& sources();
const QList<History>& histories();
const Source& sourceOf(RankingLines which);
const History& historyOf(RankingLines which);
QList<RankingLines> allRankings();

// The columns whose change files a record again: its key, its counter and the lines' columns.
QStringList watchedColumns(const Source& source);

// The text that names a line: its columns' values, a missing value told from an empty one.
QString lineKey(const QVariantList& values);
// The same computed by the engine over the columns (with `prefix`, e.g. "s."); appends the
// values it binds to params.
QString lineKeySql(const QStringList& columns, const QString& prefix, QVariantList* params);

// A day as 排行计数.[日期] holds it: yyyymmdd.
int dayNumber(const QDate& day);
// The month of a day number: yyyymm.
inline int monthOfDay(int day) {
    return day / 100;
}
// A stored date, read from a DATE (PostgreSQL) or a "yyyy-mm-dd..." text (SQLite).
QDate storedDate(const QVariant& value);

// The counts of one day: line -> returns, packed as varints of the line's distance from the
// previous line and of its count, in line order.
QByteArray packCounts(const QMap<qint64, qint64>& counts);
// Calls add(line, count) for every line of the packed counts; false when they are damaged.
bool unpackCounts(const QByteArray& packed, const std::function<void(qint64, qint64)>& add);

// Runs the statement once per chunk of the values, the chunk bound in place of "%1" as a list
// of placeholders after `params`, and hands each result row on.
// `mark` is what stands for each value ("?", or the engine's digest of one).
void forChunks(const Database& db, const QString& sql, const QVariantList& params,
               const QVariantList& values, const std::function<void(const QSqlRecord&)>& row,
               const QString& mark = QStringLiteral("?"));

// The key of a record as the queue and 排行成员 hold it (text), bound as the source wants it.
QVariant boundKey(const Source& source, const QString& member);

} // namespace cangshu::ranking
