// Folding the changes the triggers queued into the ranking lines and their counts.
//
// The counts of a line are kept true to the library's tables as they were when the changes
// were claimed, in one transaction (on PostgreSQL one snapshot):
// - a return added or removed moves the count of its record's line on its day;
// - a record whose line changed (or that came or went) takes all its returns, as the return
//   table holds them now, to its new line; its old line loses them as they were before the
//   claimed changes, which is the same less the claimed returns of that record.
#include "RankingLines.h"
#include "RankingLinesDetail.h"

#include <QSet>

namespace cangshu {

using namespace Qt::StringLiterals;
using namespace ranking;

namespace {

// The counts went below nothing: they were not the library's; made again from it.
struct OutOfStep {};

struct Filed {
    qint64 line = 0;
    qint64 count = 0;
};

// The lines of given column values in one ranking, found or made.
class LineFinder {
public:
    LineFinder(const Database& db, RankingLines which)
        : m_db(db), m_which(which), m_code(rankingCode(which)) {}

    void want(const QVariantList& values) {
        const QString key = lineKey(values);
        if (!m_lines.contains(key) && !m_wanted.contains(key))
            m_wanted.insert(key, values);
    }

    // Looks up every wanted line, making those that are missing.
    void resolve() {
        if (m_wanted.isEmpty())
            return;
        QVariantList keys;
        for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it)
            keys << it.key();
        const Dialect& d = m_db.dialect();
        forChunks(
            m_db,
            u"SELECT [键], [线号] FROM [排行线] WHERE [排行] = ? AND %1 IN (%2)"_s.arg(
                d.indexedText(u"[键]"_s), u"%1"_s),
            {m_code}, keys,
            [&](const QSqlRecord& r) {
                const QString key = r.value(0).toString();
                if (m_wanted.contains(key)) // the digest matched: the key must too
                    m_lines.insert(key, r.value(1).toLongLong());
            },
            d.indexedText(u"?"_s));
        QList<QVariantList> missing;
        for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it)
            if (!m_lines.contains(it.key()))
                missing << it.value();
        m_wanted.clear();
        insert(missing);
    }

    qint64 line(const QVariantList& values) const { return m_lines.value(lineKey(values), 0); }

private:
    void insert(const QList<QVariantList>& lines) {
        const QStringList columns = rankingLineValueColumns(m_which);
        const QString row = u'(' + QStringList(columns.size() + 2, u"?"_s).join(u',') + u')';
        constexpr qsizetype kRows = 100;
        for (qsizetype at = 0; at < lines.size(); at += kRows) {
            QStringList rows;
            QVariantList params;
            for (const QVariantList& values : lines.mid(at, kRows)) {
                rows << row;
                params << m_code << lineKey(values) << values;
            }
            QStringList names;
            for (const QString& c : columns)
                names << u'[' + c + u']';
            for (const QSqlRecord& r :
                 m_db.rows(u"INSERT INTO [排行线] ([排行], [键], %1) VALUES %2 RETURNING [键], "
                           "[线号]"_s.arg(names.join(u", "_s), rows.join(u", "_s)),
                           params))
                m_lines.insert(r.value(0).toString(), r.value(1).toLongLong());
        }
    }

    const Database& m_db;
    RankingLines m_which;
    int m_code;
    QHash<QString, QVariantList> m_wanted;
    QHash<QString, qint64> m_lines;
};

// What one fold changes, gathered before anything is written.
struct Deltas {
    QHash<qint64, std::pair<qint64, int>> lines;           // line -> count, records
    QHash<int, QHash<int, QHash<qint64, qint64>>> days;    // ranking -> day -> line -> returns
    QList<std::tuple<int, QString, qint64, qint64>> filed; // ranking, record, line, count
    QList<std::pair<int, QString>> unfiled;                // ranking, record

    void returns(int code, int day, qint64 line, qint64 n) {
        if (line > 0 && n != 0)
            days[code][day][line] += n;
    }
};

// The returns of the records by day, as the return table holds them now.
QHash<QString, QHash<int, qint64>> returnsNow(const Database& db, const History& h, const Source& s,
                                              const QStringList& records) {
    QHash<QString, QHash<int, qint64>> out;
    QVariantList keys;
    for (const QString& r : records)
        keys << boundKey(s, r);
    forChunks(db,
              u"SELECT [%1], [%2], count(*) FROM [%3] WHERE [%1] IN (%4) GROUP BY [%1], [%2]"_s.arg(
                  h.key, h.date, h.table, u"%1"_s),
              {}, keys, [&](const QSqlRecord& r) {
                  const QDate d = storedDate(r.value(1));
                  if (d.isValid())
                      out[r.value(0).toString()][dayNumber(d)] += r.value(2).toLongLong();
              });
    return out;
}

void foldSource(const Database& db, const Source& s, const QSet<QString>& changed,
                const QHash<QString, QHash<int, qint64>>& claimed, Deltas& out) {
    const History& h = historyOf(s.rankings.first());
    QSet<QString> records = changed;
    for (auto it = claimed.cbegin(); it != claimed.cend(); ++it)
        records.insert(it.key());
    QVariantList recordList;
    for (const QString& r : std::as_const(records))
        recordList << r;

    // Where each record is filed, and each changed record as it is now.
    QHash<int, QHash<QString, Filed>> filed;
    for (RankingLines r : s.rankings) {
        auto& map = filed[rankingCode(r)];
        forChunks(db,
                  u"SELECT [成员], [线号], [次数] FROM [排行成员] WHERE [排行] = ? AND [成员] IN "
                  "(%1)"_s,
                  {rankingCode(r)}, recordList, [&](const QSqlRecord& row) {
                      map.insert(row.value(0).toString(),
                                 {row.value(1).toLongLong(), row.value(2).toLongLong()});
                  });
    }
    QStringList columns;
    for (RankingLines r : s.rankings)
        for (const QString& c : rankingLineColumns(r))
            if (!columns.contains(c))
                columns << c;
    QVariantList changedKeys;
    for (const QString& r : changed)
        changedKeys << boundKey(s, r);
    QHash<QString, QSqlRecord> now;
    QStringList bracketed;
    for (const QString& c : std::as_const(columns))
        bracketed << u'[' + c + u']';
    forChunks(db,
              u"SELECT CAST([%1] AS TEXT), [%2], %3 FROM [%4] WHERE [%1] IN (%5)"_s.arg(
                  s.key, s.count, bracketed.join(u", "_s), s.table, u"%1"_s),
              {}, changedKeys,
              [&](const QSqlRecord& row) { now.insert(row.value(0).toString(), row); });
    const auto valuesOf = [&](const QSqlRecord& row, RankingLines r) {
        QVariantList values;
        for (const QString& c : rankingLineColumns(r))
            values << row.value(2 + int(columns.indexOf(c)));
        return values;
    };

    // The lines of the changed records now.
    QHash<int, std::shared_ptr<LineFinder>> finders;
    for (RankingLines r : s.rankings) {
        auto finder = std::make_shared<LineFinder>(db, r);
        for (const QString& key : changed)
            if (now.contains(key))
                finder->want(valuesOf(now.value(key), r));
        finder->resolve();
        finders.insert(rankingCode(r), finder);
    }

    // Records that changed line take their returns with them.
    struct Move {
        int code;
        QString record;
        std::optional<Filed> from;
        qint64 to = 0; // 0: the record is gone
        qint64 count = 0;
    };
    QList<Move> moves;
    QSet<QString> moved; // records whose returns are read again
    QSet<std::pair<int, QString>> taken;
    for (const QString& key : changed) {
        for (RankingLines r : s.rankings) {
            const int code = rankingCode(r);
            const auto was = filed[code].constFind(key);
            const std::optional<Filed> from =
                was == filed[code].constEnd() ? std::nullopt : std::optional<Filed>(*was);
            qint64 to = 0, count = 0;
            if (now.contains(key)) {
                to = finders[code]->line(valuesOf(now.value(key), r));
                count = now.value(key).value(1).toLongLong();
            }
            if (from && to == from->line) {
                // Same line: only its counter over all time may have moved.
                if (count != from->count) {
                    out.lines[to].first += count - from->count;
                    out.filed.append({code, key, to, count});
                }
                continue;
            }
            moves.append({code, key, from, to, count});
            moved.insert(key);
            taken.insert({code, key});
        }
    }
    const QHash<QString, QHash<int, qint64>> held =
        moved.isEmpty() ? QHash<QString, QHash<int, qint64>>()
                        : returnsNow(db, h, s, QStringList(moved.cbegin(), moved.cend()));
    for (const Move& m : std::as_const(moves)) {
        const QHash<int, qint64> nowByDay = held.value(m.record);
        const QHash<int, qint64> claimedByDay = claimed.value(m.record);
        if (m.from) {
            // Before the claimed returns, the record had its returns now less those.
            QHash<int, qint64> before = nowByDay;
            for (auto it = claimedByDay.cbegin(); it != claimedByDay.cend(); ++it)
                before[it.key()] -= it.value();
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                out.returns(m.code, it.key(), m.from->line, -it.value());
            out.lines[m.from->line].first -= m.from->count;
            out.lines[m.from->line].second -= 1;
        }
        if (m.to) {
            for (auto it = nowByDay.cbegin(); it != nowByDay.cend(); ++it)
                out.returns(m.code, it.key(), m.to, it.value());
            out.lines[m.to].first += m.count;
            out.lines[m.to].second += 1;
            out.filed.append({m.code, m.record, m.to, m.count});
        } else if (m.from) {
            out.unfiled.append({m.code, m.record});
        }
    }

    // The other claimed returns count for the line their record is filed in.
    for (auto it = claimed.cbegin(); it != claimed.cend(); ++it) {
        for (RankingLines r : s.rankings) {
            const int code = rankingCode(r);
            if (taken.contains({code, it.key()}))
                continue;
            const auto f = filed[code].constFind(it.key());
            if (f == filed[code].constEnd())
                continue; // no such record: its returns count nowhere
            for (auto d = it.value().cbegin(); d != it.value().cend(); ++d)
                out.returns(code, d.key(), f->line, d.value());
        }
    }
}

void writeDeltas(const Database& db, const Deltas& d) {
    // Counts by day.
    for (auto r = d.days.cbegin(); r != d.days.cend(); ++r) {
        for (auto day = r.value().cbegin(); day != r.value().cend(); ++day) {
            QMap<qint64, qint64> counts;
            const QVariant packed =
                db.scalar(u"SELECT [计数] FROM [排行计数] WHERE [排行] = ? AND [日期] = ?"_s,
                          {r.key(), day.key()});
            if (packed.isValid() &&
                !unpackCounts(packed.toByteArray(), [&](qint64 l, qint64 n) { counts[l] += n; }))
                throw OutOfStep{};
            for (auto l = day.value().cbegin(); l != day.value().cend(); ++l) {
                const qint64 n = counts.value(l.key()) + l.value();
                if (n < 0)
                    throw OutOfStep{};
                counts.insert(l.key(), n);
            }
            const QByteArray bytes = packCounts(counts);
            if (bytes.isEmpty())
                db.execute(u"DELETE FROM [排行计数] WHERE [排行] = ? AND [日期] = ?"_s,
                           {r.key(), day.key()});
            else
                db.execute(u"INSERT INTO [排行计数] ([排行], [日期], [计数]) VALUES (?, ?, ?) ON "
                           "CONFLICT ([排行], [日期]) DO UPDATE SET [计数] = excluded.[计数]"_s,
                           {r.key(), day.key(), bytes});
        }
    }

    // Counts by month, added to what they hold; a month's count never goes below nothing.
    constexpr qsizetype kRows = 200;
    for (auto r = d.days.cbegin(); r != d.days.cend(); ++r) {
        QMap<int, QHash<qint64, qint64>> months;
        for (auto day = r.value().cbegin(); day != r.value().cend(); ++day)
            for (auto l = day.value().cbegin(); l != day.value().cend(); ++l)
                months[monthOfDay(day.key())][l.key()] += l.value();
        for (auto m = months.cbegin(); m != months.cend(); ++m) {
            QList<std::pair<qint64, qint64>> changes;
            for (auto l = m.value().cbegin(); l != m.value().cend(); ++l)
                if (l.value() != 0)
                    changes.append({l.key(), l.value()});
            bool emptied = false;
            for (qsizetype at = 0; at < changes.size(); at += kRows) {
                QStringList rows;
                QVariantList params;
                for (const auto& [line, n] : changes.mid(at, kRows)) {
                    rows << u"(?, ?, ?, ?)"_s;
                    params << r.key() << line << m.key() << n;
                }
                for (const QSqlRecord& now : db.rows(
                         u"INSERT INTO [排行月计] ([排行], [线号], [月份], [计数]) VALUES %1 ON "
                         "CONFLICT ([排行], [线号], [月份]) DO UPDATE SET [计数] = "
                         "[排行月计].[计数] "
                         "+ excluded.[计数] RETURNING [计数]"_s.arg(rows.join(u", "_s)),
                         params)) {
                    const qint64 n = now.value(0).toLongLong();
                    if (n < 0)
                        throw OutOfStep{};
                    emptied |= n == 0;
                }
            }
            if (emptied)
                db.execute(
                    u"DELETE FROM [排行月计] WHERE [排行] = ? AND [月份] = ? AND [计数] = 0"_s,
                    {r.key(), m.key()});
        }
    }

    // Lines: their counts and records, a few hundred to a statement.
    QList<std::tuple<qint64, qint64, int>> lines;
    QVariantList emptied;
    for (auto it = d.lines.cbegin(); it != d.lines.cend(); ++it) {
        if (it.value().first != 0 || it.value().second != 0)
            lines.append({it.key(), it.value().first, it.value().second});
        if (it.value().second < 0)
            emptied << it.key();
    }
    for (qsizetype at = 0; at < lines.size(); at += kRows) {
        QStringList rows;
        QVariantList params;
        for (const auto& [line, count, records] : lines.mid(at, kRows)) {
            rows << u"(CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS INTEGER))"_s;
            params << line << count << records;
        }
        db.execute(u"UPDATE [排行线] SET [次数] = [排行线].[次数] + v.column2, [册数] = "
                   "[排行线].[册数] + v.column3 FROM (VALUES %1) AS v WHERE [排行线].[线号] = "
                   "v.column1"_s.arg(rows.join(u", "_s)),
                   params);
    }
    forChunks(db, u"DELETE FROM [排行线] WHERE [册数] <= 0 AND [线号] IN (%1)"_s, {}, emptied,
              [](const QSqlRecord&) {});

    // Where the records are filed.
    for (qsizetype at = 0; at < d.filed.size(); at += kRows) {
        QStringList rows;
        QVariantList params;
        for (const auto& [code, record, line, count] : d.filed.mid(at, kRows)) {
            rows << u"(?, ?, ?, ?)"_s;
            params << code << record << line << count;
        }
        db.execute(u"INSERT INTO [排行成员] ([排行], [成员], [线号], [次数]) VALUES %1 ON CONFLICT "
                   "([排行], [成员]) DO UPDATE SET [线号] = excluded.[线号], [次数] = "
                   "excluded.[次数]"_s.arg(rows.join(u", "_s)),
                   params);
    }
    for (const auto& [code, record] : d.unfiled)
        db.execute(u"DELETE FROM [排行成员] WHERE [排行] = ? AND [成员] = ?"_s, {code, record});
}

} // namespace

bool foldRankingChanges(Database& db) {
    const bool fresh = !db.inTransaction();
    Transaction tx(db);
    if (db.isPostgres()) {
        // One snapshot for the claimed changes and the tables read; folds one after another.
        if (fresh)
            db.execute(u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"_s);
        db.execute(u"LOCK TABLE [排行线] IN EXCLUSIVE MODE"_s);
    }
    // Claimed by deleting them: on SQLite this takes the write lock before anything is read.
    const QList<QSqlRecord> changes =
        db.rows(u"DELETE FROM [排行变动] RETURNING [来源], [成员], [日期], [增减]"_s);
    if (changes.isEmpty()) {
        tx.commit();
        return true;
    }
    QHash<int, QSet<QString>> changed;                      // source -> records
    QHash<int, QHash<QString, QHash<int, qint64>>> claimed; // source -> record -> day -> n
    for (const QSqlRecord& c : changes) {
        const int code = c.value(0).toInt();
        if (c.value(1).isNull())
            continue;
        const QString record = c.value(1).toString();
        if (code < 10) {
            changed[code].insert(record);
            continue;
        }
        for (const History& h : histories())
            if (h.code == code) {
                const QDate day = storedDate(c.value(2));
                if (day.isValid())
                    claimed[h.source][record][dayNumber(day)] += c.value(3).toLongLong();
                else
                    claimed[h.source][record]; // a return without a date counts nowhere
            }
    }
    bool inStep = true;
    try {
        Deltas deltas;
        for (const Source& s : sources())
            if (changed.contains(s.code) || claimed.contains(s.code))
                foldSource(db, s, changed.value(s.code), claimed.value(s.code), deltas);
        writeDeltas(db, deltas);
    } catch (const OutOfStep&) {
        rebuildRankingLines(db);
        inStep = false;
    }
    tx.commit();
    return inStep;
}

} // namespace cangshu
