/*
 * Keeps derived ranking tables in the database and answers period rankings from them. The static
 * source and history lists are built from ItemKind, and they drive both the change triggers and
 * the full rebuild. rebuildRankingLines groups each source table's rows into lines ([排行线]) and
 * records each member's line ([排行成员]). It then packs each day's returns per line into [排行计数] and
 * sums them by month into [排行月计], and this order matters because each step reads the one before.
 * The triggers, written in SQLite SQL or PL/pgSQL, only queue rows in [排行变动]. periodRanking reads
 * the day and month counts through a threshold search, with a whole-period array count as a
 * fallback.
 */
#include "RankingLines.h"
#include "CatalogueTotalsDetail.h"
#include "DerivedTables.h"
#include "ItemKind.h"
#include "RankingLinesDetail.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace ranking {

namespace {

const QString kReaders = u"读者资料"_s;

// These six columns, in this order, group an item kind's records into one line, and six is also
// the number of value columns [排行线] is created with.
QStringList itemColumns(const ItemKind& k) {
    return {k.titleColumn, k.isbnColumn,     k.authorColumn,
            k.classColumn, k.categoryColumn, k.publisherColumn};
}

// The kinds whose rankings are kept in lines.
QList<const ItemKind*> keptKinds() {
    // Collects the kinds whose keptLines code is positive, in ItemKind::all() order; the assertion
    // checks that no item code falls inside the Readers..Departments range, which the reader
    // rankings use.
    QList<const ItemKind*> out;
    for (const ItemKind* k : ItemKind::all()) {
        const int code = k->ranking.keptLines;
        if (code <= 0)
            continue;
        Q_ASSERT(code < int(RankingLines::Readers) || code > int(RankingLines::Departments));
        out << k;
    }
    return out;
}

// Returns the first kept kind whose code equals the ranking, or nullptr for reader rankings and
// for codes no kind keeps.
const ItemKind* kindOfLines(RankingLines which) {
    for (const ItemKind* k : keptKinds())
        if (k->ranking.keptLines == int(which))
            return k;
    return nullptr;
}

// The three reader rankings share the reader source, so a queued change to one reader row refiles
// it in all three.
const QList<RankingLines> kReaderRankings{RankingLines::Readers, RankingLines::ReaderTypes,
                                          RankingLines::Departments};

// A source's returns are filed under its code past this.
constexpr int kHistoryCodes = 10;

} // namespace

const QList<Source>& sources() {
    // Built once, on first use: one source per kept kind, with a numeric key and its own single
    // ranking, then the reader source last with a text key; sourceOf and allRankings follow this
    // order.
    static const QList<Source> list = [] {
        QList<Source> out;
        for (const ItemKind* k : keptKinds()) {
            const int code = k->ranking.keptLines;
            // The kind's code serves as both source code and ranking code; for example, a kind
            // keeping lines under 4 gives source 4 with ranking 4.
            out << Source{.code = code,
                          .table = k->itemTable,
                          .key = k->keyColumn,
                          .numericKey = true,
                          .count = k->lendCountColumn,
                          .rankings = {RankingLines(code)}};
        }
        out << Source{.code = int(RankingLines::Readers),
                      .table = kReaders,
                      .key = u"读者编号"_s,
                      .numericKey = false,
                      .count = u"借阅次数"_s,
                      .rankings = kReaderRankings};
        return out;
    }();
    return list;
}

const QList<History>& histories() {
    // Holds one history per kept kind, coded 10 plus the kind's code (code 2 gives 12), then one
    // more per kind that counts for readers, on that kind's history table and keyed by 读者索引. So a
    // table can carry two histories, and the reader code can repeat.
    static const QList<History> list = [] {
        const QString date = u"归还日期"_s;
        QList<History> out;
        for (const ItemKind* k : keptKinds())
            out << History{kHistoryCodes + k->ranking.keptLines, k->historyTable, k->indexColumn,
                           date, k->ranking.keptLines};
        for (const ItemKind* k : keptKinds())
            if (k->ranking.countsForReaders)
                out << History{kHistoryCodes + int(RankingLines::Readers), k->historyTable,
                               u"读者索引"_s, date, int(RankingLines::Readers)};
        return out;
    }();
    return list;
}

QList<RankingLines> allRankings() {
    QList<RankingLines> out;
    for (const Source& s : sources())
        out << s.rankings;
    return out;
}

// Returns the first source listing the ranking; a ranking no source lists is treated as
// impossible.
const Source& sourceOf(RankingLines which) {
    for (const Source& s : sources())
        if (s.rankings.contains(which))
            return s;
    Q_UNREACHABLE();
}

// Matches on the source code, so for reader rankings, which several histories share, this gives
// the first counting kind's history.
const History& historyOf(RankingLines which) {
    const int source = sourceOf(which).code;
    for (const History& h : histories())
        if (h.source == source)
            return h;
    Q_UNREACHABLE();
}

QStringList watchedColumns(const Source& source) {
    // Puts key and count first, then each ranking's columns once: for readers, 读者类型 and 单位部门
    // appear once although two rankings repeat them. Update triggers watch these columns, and
    // counted() requires all of them.
    QStringList out{source.key, source.count};
    for (RankingLines r : source.rankings)
        for (const QString& c : rankingLineColumns(r))
            if (!out.contains(c))
                out << c;
    return out;
}

namespace {
// 0x1F separates column values and 0x01 marks a null, so a null column gives a different key from
// an empty string.
const QChar kSeparator(0x1F);
const QChar kMissing(0x01);
} // namespace

// For example, the values "A", null, "B" give "A", 0x1F, 0x01, 0x1F, "B"; an empty list gives an
// empty key.
QString lineKey(const QVariantList& values) {
    QString key;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            key += kSeparator;
        key += values[i].isNull() ? QString(kMissing) : values[i].toString();
    }
    return key;
}

// Builds the same key as an SQL expression and appends its parameters in the order of its ? marks.
// With columns a and b and prefix "s.", it gives (coalesce(cast(s.[a] as
// text),?)||?||coalesce(cast(s.[b] as text),?)) and appends 0x01, 0x1F, 0x01, so the caller must
// put the expression where those parameters fall.
QString lineKeySql(const QStringList& columns, const QString& prefix, QVariantList* params) {
    QStringList parts;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            parts << u"?"_s;
            *params << QString(kSeparator);
        }
        parts << u"coalesce(cast(%1[%2] as text),?)"_s.arg(prefix, columns[i]);
        *params << QString(kMissing);
    }
    return u'(' + parts.join(u"||"_s) + u')';
}

// Writes the year, month and day as decimal digits, so numeric order is calendar order; month 3,
// day 7 adds 307 to the year times 10000.
int dayNumber(const QDate& day) {
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// A null gives an invalid date. Date and datetime values convert directly; text is cut to its
// first ten characters and parsed as ISO, so a time after the date is ignored. Text that does not
// parse gives an invalid date, which buildCounts skips.
QDate storedDate(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

namespace {

// Writes seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02, and any value under 128 takes one byte.
void putVarint(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(v & 0x7F) | char(0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Advances p past the bytes it reads. It returns false, leaving *v untouched, when the data ends
// before a byte without the high bit or after ten bytes (shifts 0 to 63).
bool getVarint(const char*& p, const char* end, quint64* v) {
    quint64 out = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const auto byte = quint8(*p++);
        out |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            *v = out;
            return true;
        }
    }
    return false;
}

} // namespace

// Writes, in ascending key order, pairs of (key minus the previous written key, count) and drops
// zero counts. For example, {3:5, 4:0, 10:2} gives the varints 3, 5, 7, 2, and an empty or
// all-zero map gives an empty array.
QByteArray packCounts(const QMap<qint64, qint64>& counts) {
    QByteArray out;
    out.reserve(counts.size() * 4);
    qint64 previous = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() == 0)
            continue;
        putVarint(out, quint64(it.key() - previous));
        putVarint(out, quint64(it.value()));
        previous = it.key();
    }
    return out;
}

// Rebuilds each line by adding the steps, and passes each pair to add as soon as it is read. A
// truncated pair returns false after the earlier pairs have already been added; an empty array
// returns true without any call.
bool unpackCounts(const QByteArray& packed, const std::function<void(qint64, qint64)>& add) {
    const char* p = packed.constData();
    const char* end = p + packed.size();
    qint64 line = 0;
    while (p < end) {
        quint64 step = 0, count = 0;
        if (!getVarint(p, end, &step) || !getVarint(p, end, &count))
            return false;
        line += qint64(step);
        add(line, qint64(count));
    }
    return true;
}

// Runs sql once per 500 values, with its %1 replaced by that many marks and its parameters
// followed by that chunk. For example, 1200 values run three statements of 500, 500 and 200; no
// values run none.
void forChunks(const Database& db, const QString& sql, const QVariantList& params,
               const QVariantList& values, const std::function<void(const QSqlRecord&)>& row,
               const QString& mark) {
    constexpr qsizetype kChunk = 500;
    for (qsizetype at = 0; at < values.size(); at += kChunk) {
        const QVariantList chunk = values.mid(at, kChunk);
        const QString marks = QStringList(chunk.size(), mark).join(u',');
        for (const QSqlRecord& r : db.rows(sql.arg(marks), params + chunk))
            row(r);
    }
}

// For a numeric-key source, member text that parses as an integer is bound as a number, otherwise
// it stays text.
QVariant boundKey(const Source& source, const QString& member) {
    if (!source.numericKey)
        return member;
    bool ok = false;
    const qint64 n = member.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(member);
}

} // namespace ranking

using namespace ranking;

QStringList rankingLineColumns(RankingLines which) {
    // The reader rankings have fixed column lists; item rankings take their kind's six columns, or
    // an empty list (after the debug assertion) when no kind keeps that code.
    switch (which) {
    case RankingLines::Readers:
        return {u"读者姓名"_s, u"读者类型"_s, u"单位部门"_s};
    case RankingLines::ReaderTypes:
        return {u"读者类型"_s};
    case RankingLines::Departments:
        return {u"单位部门"_s};
    }
    const ItemKind* kind = kindOfLines(which);
    Q_ASSERT(kind);
    return kind ? itemColumns(*kind) : QStringList();
}

// Gives 列1..列n, one per grouping column: a reader type ranking uses only 列1, and an item ranking
// uses 列1 to 列6.
QStringList rankingLineValueColumns(RankingLines which) {
    QStringList out;
    for (qsizetype i = 0; i < rankingLineColumns(which).size(); ++i)
        out << u"列%1"_s.arg(i + 1);
    return out;
}

// Gives nullopt when the kind keeps no lines; otherwise its code read as a ranking.
std::optional<RankingLines> keptItemLines(const ItemKind& kind) {
    if (kind.ranking.keptLines <= 0)
        return std::nullopt;
    return RankingLines(kind.ranking.keptLines);
}

// The enum's value is what the [排行] columns store.
int rankingCode(RankingLines which) {
    return int(which);
}

namespace {

constexpr int kValueColumns = 6;

bool isTable(const QString& name) {
    return kDerivedTables.contains(name);
}

// Each table is created with its statements (the table, then its indexes) only when it is absent,
// and its name is added to made; tables already present are left untouched. [线号] and [序号] take the
// dialect's key type, whose sequences grantToWriters later looks up.
void createTables(Database& db, QStringList* made) {
    const Dialect& d = db.dialect();
    QStringList values;
    for (int i = 1; i <= kValueColumns; ++i)
        values << u"[列%1] TEXT"_s.arg(i);
    // WITHOUT ROWID is SQLite syntax, so it is left out on PostgreSQL.
    const QString withoutRowid = d.isPostgres() ? QString() : u" WITHOUT ROWID"_s;
    const QList<std::pair<QString, QStringList>> tables{
        {kRankingLinesTable,
         {u"CREATE TABLE [排行线] ([线号] %1, [排行] INTEGER NOT NULL, [键] TEXT NOT NULL, "
          "[次数] BIGINT NOT NULL DEFAULT 0, [册数] INTEGER NOT NULL DEFAULT 0, %2)"_s.arg(
              d.keyColumnType(), values.join(u", "_s)),
          u"CREATE UNIQUE INDEX [ix_排行线_键] ON [排行线] ([排行], %1)"_s.arg(
              d.indexedText(u"[键]"_s)),
          u"CREATE INDEX [ix_排行线_次数] ON [排行线] ([排行], [次数])"_s}},
        {kMembers,
         {u"CREATE TABLE [排行成员] ([排行] INTEGER NOT NULL, [成员] TEXT NOT NULL, [线号] "
          "INTEGER NOT NULL, [次数] BIGINT NOT NULL DEFAULT 0, PRIMARY KEY ([排行], [成员]))"_s +
          withoutRowid}},
        {kCounts,
         {u"CREATE TABLE [排行计数] ([排行] INTEGER NOT NULL, [日期] INTEGER NOT NULL, [计数] "
          "%1 NOT NULL, PRIMARY KEY ([排行], [日期]))"_s.arg(d.imageType())}},
        // Keyed by line first for a line's months; the index reads a month best first.
        {kMonths,
         {u"CREATE TABLE [排行月计] ([排行] INTEGER NOT NULL, [线号] BIGINT NOT NULL, [月份] "
          "INTEGER NOT NULL, [计数] BIGINT NOT NULL, PRIMARY KEY ([排行], [线号], [月份]))"_s +
              withoutRowid,
          u"CREATE INDEX [ix_排行月计_计数] ON [排行月计] ([排行], [月份], [计数] DESC, [线号])"_s}},
        {kChanges,
         {u"CREATE TABLE [排行变动] ([序号] %1, [来源] INTEGER NOT NULL, [成员] TEXT, [日期] "
          "DATE, [增减] INTEGER NOT NULL DEFAULT 0)"_s.arg(d.keyColumnType())}}};
    for (const auto& [name, statements] : tables) {
        if (db.hasTable(name))
            continue;
        for (const QString& sql : statements)
            db.execute(sql);
        *made << name;
    }
}

// Returns false when the table is missing, when its column list comes back empty, or when any
// wanted column is absent. Names are compared case-insensitively after the dialect's storedName
// mapping.
bool hasColumns(const Database& db, const QString& table, const QStringList& columns) {
    // Asked first: reading a missing table would end a PostgreSQL transaction.
    if (!db.hasTable(table))
        return false;
    const QStringList there = db.columns(table);
    return !there.isEmpty() && std::all_of(columns.cbegin(), columns.cend(), [&](const QString& c) {
        return there.contains(db.dialect().storedName(c), Qt::CaseInsensitive);
    });
}

// A source or history is counted only where its table has what it needs (a library's tables
// always have; a database made by hand for a test may not).
bool counted(const Database& db, const Source& s) {
    return hasColumns(db, s.table, watchedColumns(s));
}

// Declared ahead so counted() can use it; defined below.
QStringList historyColumns(const QString& table);

bool counted(const Database& db, const QString& historyTable) {
    return hasColumns(db, historyTable, historyColumns(historyTable));
}

// Table T with what 增 gives 排行_T_增; both engines use the same names, so dropTriggers can find
// everything the create functions made.
QString triggerName(const QString& table, const QString& what) {
    return u"排行_%1_%2"_s.arg(table, what);
}

// A source's changes and a history's returns, as the statements of a trigger body write them
// for one row (`row` is new or old).
QString sourceRowSql(const Database& db, const Source& s, const QString& row) {
    // Gives one VALUES tuple: code 4, row new and key K give (4, CAST(new.[K] AS TEXT)) on SQLite
    // and (4, new.[K]::text) on PostgreSQL.
    const QString cast = db.isPostgres() ? u"%1.[%2]::text"_s.arg(row, s.key)
                                         : u"CAST(%1.[%2] AS TEXT)"_s.arg(row, s.key);
    return u"(%1, %2)"_s.arg(s.code).arg(cast);
}

// Writes one tuple per history on the table (code, key as text, the row's date, delta). A table
// carrying both an item history and a reader history writes two tuples, so one return is queued
// for both.
QString historyRowsSql(const Database& db, const QString& table, const QString& row, int delta) {
    QStringList rows;
    for (const History& h : histories()) {
        if (h.table != table)
            continue;
        const QString cast = db.isPostgres() ? u"%1.[%2]::text"_s.arg(row, h.key)
                                             : u"CAST(%1.[%2] AS TEXT)"_s.arg(row, h.key);
        rows << u"(%1, %2, %3.[%4], %5)"_s.arg(h.code).arg(cast, row, h.date).arg(delta);
    }
    return u"INSERT INTO [排行变动] ([来源], [成员], [日期], [增减]) VALUES "_s +
           rows.join(u", "_s);
}

// Gives each distinct key and date column of the table's histories, such as its index column, 读者索引
// and 归还日期.
QStringList historyColumns(const QString& table) {
    QStringList out;
    for (const History& h : histories())
        if (h.table == table) {
            if (!out.contains(h.key))
                out << h.key;
            if (!out.contains(h.date))
                out << h.date;
        }
    return out;
}

// Gives the distinct history tables, in the order of histories().
QStringList historyTables() {
    QStringList out;
    for (const History& h : histories())
        if (!out.contains(h.table))
            out << h.table;
    return out;
}

QString bracketedList(const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        out << u'[' + c + u']';
    return out.join(u", "_s);
}

// Drops every trigger and function name the create functions use, on every source and history
// table. On PostgreSQL the triggers go first, since a function that a trigger still uses cannot be
// dropped without CASCADE.
void dropTriggers(Database& db) {
    QStringList tables;
    for (const Source& s : sources())
        tables << s.table;
    tables << historyTables();
    for (const QString& t : tables) {
        if (db.isPostgres()) {
            // 增删: the row trigger of inserts and deletes that earlier releases made.
            for (const QString& what : {u"增删"_s, u"改"_s, u"增"_s, u"删"_s})
                db.execute(u"DROP TRIGGER IF EXISTS [%1] ON [%2]"_s.arg(triggerName(t, what), t));
            for (const QString& what : {u"变动"_s, u"增"_s, u"删"_s})
                db.execute(u"DROP FUNCTION IF EXISTS [%1]()"_s.arg(triggerName(t, what)));
        } else {
            for (const QString& what : {u"增"_s, u"删"_s, u"改"_s})
                db.execute(u"DROP TRIGGER IF EXISTS [%1]"_s.arg(triggerName(t, what)));
        }
    }
}

// Triggers of built-in SQL that only add rows to 排行变动.
void createSqliteTriggers(Database& db) {
    // The shared statement head; sourceRowSql's tuple follows it.
    const QString change = u"INSERT INTO [排行变动] ([来源], [成员]) VALUES "_s;
    for (const Source& s : sources()) {
        if (!counted(db, s))
            continue;
        const QStringList watched = watchedColumns(s);
        // An insert queues the new row's key, and a delete queues the old row's key.
        db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3%4; END"_s.arg(
            triggerName(s.table, u"增"_s), s.table, change, sourceRowSql(db, s, u"new"_s)));
        db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3%4; END"_s.arg(
            triggerName(s.table, u"删"_s), s.table, change, sourceRowSql(db, s, u"old"_s)));
        // Fires only when the UPDATE names a watched column and rowChanged's condition holds. It
        // queues the old key, and also the new key when the key changed (IS NOT counts two nulls
        // as equal), so both the member leaving and the member arriving are refolded.
        db.execute(u"CREATE TRIGGER [%1] AFTER UPDATE OF %3 ON [%2] WHEN %4 BEGIN %5%6; "
                   "INSERT INTO [排行变动] ([来源], [成员]) SELECT %7, CAST(new.[%8] AS TEXT) "
                   "WHERE new.[%8] IS NOT old.[%8]; END"_s
                       .arg(triggerName(s.table, u"改"_s), s.table, bracketedList(watched),
                            totals::rowChanged(db, watched), change, sourceRowSql(db, s, u"old"_s))
                       .arg(s.code)
                       .arg(s.key));
    }
    for (const QString& t : historyTables()) {
        if (!counted(db, t))
            continue;
        const QStringList watched = historyColumns(t);
        // An insert adds +1 under the new row's date, and a delete adds -1 under the old row's; an
        // update does both, so a changed return date moves the return from one day to the other.
        db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3; END"_s.arg(
            triggerName(t, u"增"_s), t, historyRowsSql(db, t, u"new"_s, 1)));
        db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3; END"_s.arg(
            triggerName(t, u"删"_s), t, historyRowsSql(db, t, u"old"_s, -1)));
        db.execute(
            u"CREATE TRIGGER [%1] AFTER UPDATE OF %3 ON [%2] WHEN %4 BEGIN %5; %6; END"_s.arg(
                triggerName(t, u"改"_s), t, bracketedList(watched), totals::rowChanged(db, watched),
                historyRowsSql(db, t, u"old"_s, -1), historyRowsSql(db, t, u"new"_s, 1)));
    }
}

// The same as functions of PL/pgSQL, run with their owner's rights, so that whichever role
// changes the library's tables (the web catalogue's too) may add its rows to the queue. Inserts
// and deletes queue a statement's rows all at once (an import writes hundreds in a statement);
// an update, which changes one row at a time, queues its row when a watched column changed.
void createPostgresTriggers(Database& db) {
    // The current schema is quoted as an identifier, with each double quote doubled, so it can be
    // named in search_path.
    QString schema = db.scalar(u"select current_schema()"_s).toString();
    schema = u'"' + schema.replace(u'"', u"\"\""_s) + u'"';
    // Each function runs SECURITY DEFINER with search_path fixed to that schema and then pg_temp,
    // so names in the body resolve there whichever role fires it. An AFTER trigger's result is
    // ignored, hence RETURN NULL.
    const auto function = [&](const QString& name, const QString& body) {
        db.execute(
            u"CREATE OR REPLACE FUNCTION [%1]() RETURNS trigger LANGUAGE plpgsql SECURITY "
            "DEFINER SET search_path = %2, pg_temp %3 AS $$ BEGIN %4 RETURN NULL; END $$"_s.arg(
                name, schema, triggerFunctionSettings(), body));
    };
    // The statement triggers' bodies read the statement's rows as [排行_行] r.
    const auto triggers = [&](const QString& table, const QStringList& watched,
                              const QString& inserted, const QString& deleted) {
        // Inserts and deletes each get a function and a FOR EACH STATEMENT trigger that reads the
        // NEW or OLD transition table under one alias.
        for (const auto& [what, event, rows, body] :
             {std::tuple(u"增"_s, u"INSERT"_s, u"NEW"_s, inserted),
              std::tuple(u"删"_s, u"DELETE"_s, u"OLD"_s, deleted)}) {
            function(triggerName(table, what), body);
            db.execute(
                u"CREATE TRIGGER [%1] AFTER %2 ON [%3] REFERENCING %4 TABLE AS [排行_行] FOR "
                "EACH STATEMENT EXECUTE FUNCTION [%1]()"_s.arg(triggerName(table, what), event,
                                                               table, rows));
        }
        // The row-level update trigger calls the table's 变动 function, created separately from the
        // 增 and 删 ones.
        db.execute(u"CREATE TRIGGER [%1] AFTER UPDATE OF %3 ON [%2] FOR EACH ROW WHEN (%4) "
                   "EXECUTE FUNCTION [%5]()"_s.arg(
                       triggerName(table, u"改"_s), table, bracketedList(watched),
                       totals::rowChanged(db, watched), triggerName(table, u"变动"_s)));
    };
    const QString change = u"INSERT INTO [排行变动] ([来源], [成员]) VALUES "_s;
    for (const Source& s : sources()) {
        if (!counted(db, s))
            continue;
        // On an update, this queues the old key, then the new key if it IS DISTINCT FROM the old
        // one, which treats nulls as equal; on an insert, it queues only the new key.
        function(triggerName(s.table, u"变动"_s),
                 u"IF TG_OP <> 'INSERT' THEN %1%2; END IF; IF TG_OP = 'INSERT' OR (TG_OP = "
                 "'UPDATE' AND NEW.[%3] IS DISTINCT FROM OLD.[%3]) THEN %1%4; END IF;"_s.arg(
                     change, sourceRowSql(db, s, u"OLD"_s), s.key, sourceRowSql(db, s, u"NEW"_s)));
        // An inserted row and a deleted one each queue their member.
        const QString rows =
            u"INSERT INTO [排行变动] ([来源], [成员]) SELECT %1, [r].[%2]::text FROM [排行_行] [r];"_s
                .arg(QString::number(s.code), s.key);
        triggers(s.table, watchedColumns(s), rows, rows);
    }
    for (const QString& t : historyTables()) {
        if (!counted(db, t))
            continue;
        // On an update, this takes back the old row's returns with -1 and adds the new row's with
        // +1; the IF tests keep only one half on an insert or a delete.
        function(
            triggerName(t, u"变动"_s),
            u"IF TG_OP <> 'INSERT' THEN %1; END IF; IF TG_OP <> 'DELETE' THEN %2; END IF;"_s.arg(
                historyRowsSql(db, t, u"OLD"_s, -1), historyRowsSql(db, t, u"NEW"_s, 1)));
        // Writes one SELECT per history on the table, joined by UNION ALL, with the delta as a
        // literal; for example, a table with two histories queues two rows for each row the
        // statement touched.
        const auto rows = [&](int delta) {
            QStringList selects;
            for (const History& h : histories())
                if (h.table == t)
                    selects << u"SELECT %1, [r].[%2]::text, [r].[%3], %4 FROM [排行_行] [r]"_s.arg(
                        QString::number(h.code), h.key, h.date, QString::number(delta));
            return u"INSERT INTO [排行变动] ([来源], [成员], [日期], [增减]) "_s +
                   selects.join(u" UNION ALL "_s) + u';';
        };
        triggers(t, historyColumns(t), rows(1), rows(-1));
    }
}

// PostgreSQL: the roles that may change the book table may read and write these tables too
// (the workstations fold the queue before a ranking).
void grantToWriters(Database& db) {
    // On SQLite there are no roles, so nothing is granted.
    if (!db.isPostgres())
        return;
    // Finds each role holding UPDATE directly on the books' item table, other than its owner, with
    // grantee 0 read as PUBLIC. The name is passed to to_regclass in double quotes so its case and
    // characters are kept.
    const auto grantees = db.rows(
        u"SELECT DISTINCT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE a.grantee::regrole::text END "
        "FROM pg_class c, aclexplode(c.relacl) a WHERE c.oid = to_regclass(?) AND "
        "a.privilege_type = 'UPDATE' AND a.grantee <> c.relowner"_s,
        {u'"' + ItemKind::books().itemTable + u'"'});
    for (const QSqlRecord& r : grantees) {
        const QString role = r.value(0).toString();
        for (const QString& t : kDerivedTables)
            db.execute(u"GRANT SELECT, INSERT, UPDATE, DELETE ON [%1] TO %2"_s.arg(t, role));
        // These two tables take their [线号] and [序号] from sequences, and inserting needs USAGE on
        // them. pg_get_serial_sequence gives null for a column without one, and that case is
        // skipped.
        for (const QString& t : {kRankingLinesTable, kChanges}) {
            const QVariant sequence =
                db.scalar(u"select pg_get_serial_sequence(?, ?)"_s,
                          {u'"' + t + u'"', t == kChanges ? u"序号"_s : u"线号"_s});
            if (!sequence.isNull())
                db.execute(u"GRANT USAGE, SELECT, UPDATE ON SEQUENCE %1 TO %2"_s.arg(
                    sequence.toString(), role));
        }
    }
}

// One source's lines and members, grouped by the engine.
void buildLines(Database& db, const Source& s, RankingLines which) {
    // The first statement makes one line per distinct combination of the columns. [次数] is the sum
    // of the count column (0 when all are null), [册数] is the row count, the value columns copy the
    // grouping columns, and the parameters are the code for the first ?, then the key's.
    const QStringList columns = rankingLineColumns(which);
    const QStringList valueColumns = rankingLineValueColumns(which);
    const int code = rankingCode(which);
    QVariantList params{code};
    const QString key = lineKeySql(columns, {}, &params);
    db.execute(u"INSERT INTO [排行线] ([排行], [键], [次数], [册数], %1) SELECT ?, %2, "
               "coalesce(sum([%3]), 0), count(*), %4 FROM [%5] GROUP BY %4"_s.arg(
                   bracketedList(valueColumns), key, s.count, bracketedList(columns), s.table),
               params);
    // The parameters run in this order: the code for SELECT ?, the code for l.[排行] = ?, the key's
    // parameters for memberKey inside indexedText, then the same again for the bare memberKey,
    // copied by mid(2). The indexedText comparison matches the unique index's expression; rows
    // with a null key are skipped.
    QVariantList memberParams{code, code};
    const QString memberKey = lineKeySql(columns, u"s."_s, &memberParams);
    memberParams += memberParams.mid(2);
    const Dialect& d = db.dialect();
    db.execute(
        u"INSERT INTO [排行成员] ([排行], [成员], [线号], [次数]) SELECT ?, CAST(s.[%1] AS TEXT), "
        "l.[线号], coalesce(s.[%2], 0) FROM [%3] s JOIN [排行线] l ON l.[排行] = ? AND %4 = %5 "
        "AND l.[键] = %6 WHERE s.[%1] IS NOT NULL"_s.arg(s.key, s.count, s.table,
                                                         d.indexedText(u"l.[键]"_s),
                                                         d.indexedText(memberKey), memberKey),
        memberParams);
}

// Every record's line in each ranking, to count a history's returns with.
QHash<QString, qint64> memberLines(const Database& db, RankingLines which) {
    // Maps each member's key text to its line in one ranking, read from [排行成员].
    QHash<QString, qint64> out;
    QSqlQuery q =
        db.run(u"SELECT [成员], [线号] FROM [排行成员] WHERE [排行] = ?"_s, {rankingCode(which)});
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toLongLong());
    return out;
}

// Expects a source with that code; the histories only carry source codes taken from sources().
const Source& sourceByCode(int code) {
    return *std::find_if(sources().cbegin(), sources().cend(),
                         [&](const Source& s) { return s.code == code; });
}

// A history table's returns, day by day, into the counts of every ranking counting them.
void buildCounts(Database& db, const QString& table) {
    // column is keys.size() after appending, which is the key's position after the date at column
    // 0: the first history's key is column 1 and the second's is column 2. All three reader
    // rankings share their history's column.
    struct Counted {
        int code;                     // the ranking's
        int column;                   // of the statement below: the record's key
        QHash<QString, qint64> lines; // record -> line
    };
    QList<Counted> counted;
    QStringList keys;
    QString date;
    for (const History& h : histories()) {
        if (h.table != table)
            continue;
        keys << u'[' + h.key + u']';
        date = h.date;
        // Adds one entry per ranking of the history's source, each with its own member-to-line
        // map.
        for (RankingLines r : sourceByCode(h.source).rankings)
            counted.append({rankingCode(r), int(keys.size()), memberLines(db, r)});
    }
    if (counted.isEmpty())
        return;
    // The counts are written once the returns are read: a server's rows come as they are read,
    // and the connection runs nothing else meanwhile.
    QHash<std::pair<int, int>, QByteArray> packed; // ranking, day -> counts
    QHash<int, QMap<qint64, qint64>> day;          // ranking -> line -> returns
    int current = 0;
    // Merges each ranking's counts for the current day into the packed entry of (ranking,
    // current), adding whatever that day already held.
    const auto flush = [&] {
        for (auto it = day.begin(); it != day.end(); ++it) {
            QByteArray& bytes = packed[{it.key(), current}];
            // A day met twice (dates stored in more than one form) adds to what it had.
            unpackCounts(bytes, [&](qint64 line, qint64 n) { it.value()[line] += n; });
            bytes = packCounts(it.value());
        }
        day.clear();
    };
    {
        QSqlQuery q =
            db.run(u"SELECT [%1], %2 FROM [%3] WHERE [%1] IS NOT NULL ORDER BY [%1]"_s.arg(
                date, keys.join(u", "_s), table));
        while (q.next()) {
            const QDate d = storedDate(q.value(0));
            // A null or unparsable date is not counted.
            if (!d.isValid())
                continue;
            // A new day number flushes the previous day; current starts at 0, so the first flush
            // finds an empty map and writes nothing.
            if (const int n = dayNumber(d); n != current) {
                flush();
                current = n;
            }
            for (const Counted& c : std::as_const(counted))
                if (const qint64 line = c.lines.value(q.value(c.column).toString()))
                    ++day[c.code][line];
        }
        flush();
    }
    // Only (ranking, day) pairs with at least one nonzero count get a row.
    for (auto it = packed.cbegin(); it != packed.cend(); ++it)
        if (!it.value().isEmpty())
            db.execute(u"INSERT INTO [排行计数] ([排行], [日期], [计数]) VALUES (?, ?, ?)"_s,
                       {it.key().first, it.key().second, it.value()});
}

// The month counts summed from the day counts, which are read whole first: a server's rows
// come as they are read, and the connection runs nothing else meanwhile.
void buildMonths(Database& db) {
    struct Day {
        int code, day;
        QByteArray counts;
    };
    QList<Day> days;
    {
        QSqlQuery q =
            db.run(u"SELECT [排行], [日期], [计数] FROM [排行计数] ORDER BY [排行], [日期]"_s);
        while (q.next())
            days.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toByteArray()});
    }
    // Writes 250 rows per INSERT, four parameters each, so each statement binds 1000 values.
    constexpr qsizetype kRows = 250;
    QStringList rows;
    QVariantList params;
    const auto flushRows = [&] {
        if (rows.isEmpty())
            return;
        db.execute(u"INSERT INTO [排行月计] ([排行], [月份], [线号], [计数]) VALUES %1"_s.arg(
                       rows.join(u", "_s)),
                   params);
        rows.clear();
        params.clear();
    };
    QHash<qint64, qint64> month; // line -> returns
    for (qsizetype i = 0; i < days.size(); ++i) {
        const Day& d = days[i];
        // Adds up all the days of one ranking and month; an undecodable day throws DatabaseError.
        if (!unpackCounts(d.counts, [&](qint64 line, qint64 n) { month[line] += n; }))
            throw DatabaseError(u"排行计数已损坏"_s, kCounts);
        // The days are sorted by ranking and then day, so each (ranking, month) run is contiguous;
        // the run ends when the next day has another ranking or month, or there is none.
        const bool last = i + 1 == days.size() || days[i + 1].code != d.code ||
                          monthOfDay(days[i + 1].day) != monthOfDay(d.day);
        if (!last)
            continue;
        for (auto it = month.cbegin(); it != month.cend(); ++it) {
            // Lines whose month total is zero get no row.
            if (it.value() == 0)
                continue;
            rows << u"(?, ?, ?, ?)"_s;
            params << d.code << monthOfDay(d.day) << it.key() << it.value();
            if (rows.size() == kRows)
                flushRows();
        }
        month.clear();
    }
    flushRows();
}

} // namespace

bool keepsRankingLines(const Database& db) {
    // Checks only these three tables; [排行成员] and [排行计数] are not checked.
    return db.hasTable(kRankingLinesTable) && db.hasTable(kChanges) && db.hasTable(kMonths);
}

bool isRankingLinesTable(const QString& table) {
    return isTable(table);
}

// Names the insert trigger on the kind's item table (on PostgreSQL also its function), or an empty
// string when no source uses that table.
QString rankingInsertTrigger(const ItemKind& kind) {
    for (const Source& s : sources())
        if (s.table == kind.itemTable)
            return triggerName(s.table, u"增"_s);
    return {};
}

// Queues a change for each row whose kind key is above afterKey, in ascending key order; it does
// nothing when no source uses the kind's table.
void queueRankingChangesAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    for (const Source& s : sources())
        if (s.table == kind.itemTable)
            db.execute(
                u"INSERT INTO [排行变动] ([来源], [成员]) SELECT %1, CAST([%2] AS TEXT) FROM "
                "[%3] WHERE [%4] > ? ORDER BY [%4]"_s.arg(s.code)
                    .arg(s.key, s.table, kind.keyColumn),
                {afterKey});
}

void rebuildRankingLines(Database& db) {
    // Read before the Transaction opens. PostgreSQL accepts SET TRANSACTION only before a
    // transaction's first query, so the level is set only when this call began the transaction.
    const bool fresh = !db.inTransaction();
    Transaction tx(db);
    // One view of the library throughout: changes queued after it stay for the next fold.
    if (db.isPostgres() && fresh)
        db.execute(u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"_s);
    // Empties all derived tables first so the rebuild starts from nothing.
    for (const QString& t : kDerivedTables)
        db.execute(u"DELETE FROM [%1]"_s.arg(t));
    // Lines and members come first, because buildCounts maps records to lines through [排行成员];
    // buildMonths comes last, because it reads [排行计数].
    for (const Source& s : sources()) {
        if (!counted(db, s))
            continue;
        for (RankingLines r : s.rankings)
            buildLines(db, s, r);
    }
    for (const QString& t : historyTables())
        if (counted(db, t))
            buildCounts(db, t);
    buildMonths(db);
    tx.commit();
}

// Drops and recreates the triggers on every call, but rebuilds only when a table was just created.
// It returns the created table names, which is empty when all existed.
QStringList ensureRankingLines(Database& db) {
    Transaction tx(db);
    QStringList made;
    createTables(db, &made);
    dropTriggers(db);
    if (db.isPostgres())
        createPostgresTriggers(db);
    else
        createSqliteTriggers(db);
    if (!made.isEmpty())
        rebuildRankingLines(db);
    grantToWriters(db);
    tx.commit();
    return made;
}

void dropRankingTriggers(Database& db) {
    dropTriggers(db);
}

// The triggers are dropped before the tables they write to.
void dropRankingLines(Database& db) {
    Transaction tx(db);
    dropTriggers(db);
    for (const QString& t : kDerivedTables)
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(t));
    tx.commit();
}

namespace {

// Adds the returns of the days from..to (day numbers, both included) to the totals.
void addDays(const Database& db, int code, int from, int to, QHash<qint64, qint64>& totals) {
    bool damaged = false;
    QSqlQuery q =
        db.run(u"SELECT [计数] FROM [排行计数] WHERE [排行] = ? AND [日期] >= ? AND [日期] <= ?"_s,
               {code, from, to});
    while (q.next())
        damaged |= !unpackCounts(q.value(0).toByteArray(),
                                 [&](qint64 line, qint64 n) { totals[line] += n; });
    if (damaged)
        throw DatabaseError(u"排行计数已损坏"_s, kCounts);
}

// The N-th greatest of the totals (0 when there are fewer).
qint64 nthBest(const QHash<qint64, qint64>& totals, int n) {
    // For example, totals {5, 9, 3} with n 2 give 5. The totals are copied, so the hash is
    // unchanged.
    if (totals.size() < n)
        return 0;
    std::vector<qint64> counts(totals.cbegin(), totals.cend());
    std::nth_element(counts.begin(), counts.begin() + (n - 1), counts.end(), std::greater<>());
    return counts[size_t(n - 1)];
}

// The lines that are among the top over the days from..to (day numbers), with their totals:
// every day's counts added up in an array by line number (the lines' keys are small integers),
// which takes a few nanoseconds a return where a table of totals takes a hundred.
QHash<qint64, qint64> countedWhole(const Database& db, int code, int top, int from, int to) {
    // lastLine is the highest line over all rankings. Line numbers index the vector, so index 0
    // stays unused, and a line outside 1..lastLine counts as damage.
    const qint64 lastLine = db.scalar(u"SELECT max([线号]) FROM [排行线]"_s, {}, 0).toLongLong();
    std::vector<qint64> counts(size_t(std::max<qint64>(lastLine, 0)) + 1, 0);
    bool damaged = false;
    QSqlQuery q =
        db.run(u"SELECT [计数] FROM [排行计数] WHERE [排行] = ? AND [日期] >= ? AND [日期] <= ?"_s,
               {code, from, to});
    while (q.next())
        damaged |= !unpackCounts(q.value(0).toByteArray(), [&](qint64 line, qint64 n) {
            if (line > 0 && line <= lastLine)
                counts[size_t(line)] += n;
            else
                damaged = true;
        });
    if (damaged)
        throw DatabaseError(u"排行计数已损坏"_s, kCounts);
    std::vector<qint64> counted;
    for (qint64 n : counts)
        if (n > 0)
            counted.push_back(n);
    // bar is the top-th greatest positive count, or 1 when no more than top lines have returns.
    // Ties at the bar are kept: counts 9, 7, 7, 4 with top 2 give bar 7 and three lines.
    qint64 bar = 1;
    if (qsizetype(counted.size()) > top) {
        std::nth_element(counted.begin(), counted.begin() + (top - 1), counted.end(),
                         std::greater<>());
        bar = counted[size_t(top - 1)];
    }
    QHash<qint64, qint64> out;
    for (size_t line = 1; line < counts.size(); ++line)
        if (counts[line] >= bar)
            out.insert(qint64(line), counts[line]);
    return out;
}

// The period's totals of every line that can be among its top lines (threshold algorithm):
// the part months at either end are counted from the days; the whole months between are read
// best first, a block of each in turn, and every line met is totalled over all of them. Once
// the top-th best total exceeds what a line not met could reach at most (the sum of the counts
// where each list stands), no other line can reach the top.
QHash<qint64, qint64> topCandidates(const Database& db, int code, int top, const QDate& from,
                                    const QDate& to, qsizetype mostLookedUp) {
    QHash<qint64, qint64> totals;
    // For example, from the 15th of month 3 to the 10th of month 6 gives firstWhole on the 1st of
    // month 4 and afterWhole on the 1st of month 6. The whole months are 4 and 5, and the ends are
    // read from the days. When to is its month's last day, afterWhole moves one month on, so that
    // month counts as whole.
    const QDate firstWhole =
        from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate afterWhole =
        QDate(to.year(), to.month(), 1).addMonths(to.day() == to.daysInMonth());
    // Without a whole month, the days give exact totals directly.
    if (firstWhole >= afterWhole) {
        addDays(db, code, dayNumber(from), dayNumber(to), totals);
        return totals;
    }
    // The end days' totals serve both as one more best-first list and as the starting total of
    // each line met.
    QHash<qint64, qint64> ends;
    if (from < firstWhole)
        addDays(db, code, dayNumber(from), dayNumber(firstWhole.addDays(-1)), ends);
    if (afterWhole <= to)
        addDays(db, code, dayNumber(afterWhole), dayNumber(to), ends);

    struct List {
        int month = 0; // 0: the ends, held here
        qint64 read = 0;
        qint64 bar = 0; // no line not yet read has more in this list
        bool done = false;
    };
    // One list per whole month, in order, then the ends list last, which is why lastMonth is read
    // at size minus 2.
    std::vector<List> lists;
    for (QDate m = firstWhole; m < afterWhole; m = m.addMonths(1))
        lists.push_back(List{monthOfDay(dayNumber(m))});
    std::vector<std::pair<qint64, qint64>> endsBestFirst; // count, line
    endsBestFirst.reserve(size_t(ends.size()));
    for (auto it = ends.cbegin(); it != ends.cend(); ++it)
        endsBestFirst.emplace_back(it.value(), it.key());
    // Sorted by count descending, and by line descending among equal counts.
    std::sort(endsBestFirst.begin(), endsBestFirst.end(), std::greater<>());
    lists.push_back(List{0});

    const int firstMonth = lists.front().month;
    const int lastMonth = lists[lists.size() - 2].month;
    // block starts at top and doubles each round; every unfinished list reads its next block,
    // starting from l.read.
    qint64 block = top;
    for (;;) {
        QVariantList met;
        QSet<qint64> metNow;
        const auto meet = [&](qint64 line) {
            if (!totals.contains(line) && !metNow.contains(line)) {
                metNow.insert(line);
                met << line;
            }
        };
        for (List& l : lists) {
            if (l.done)
                continue;
            qint64 got = 0;
            if (l.month == 0) {
                for (; got < block && size_t(l.read + got) < endsBestFirst.size(); ++got) {
                    const auto& [n, line] = endsBestFirst[size_t(l.read + got)];
                    meet(line);
                    l.bar = n;
                }
            } else {
                // LIMIT and OFFSET continue where the last round stopped; ordering equal counts by
                // line keeps successive pages from overlapping.
                for (const QSqlRecord& r :
                     db.rows(u"SELECT [线号], [计数] FROM [排行月计] WHERE [排行] = ? AND [月份] "
                             "= ? ORDER BY [计数] DESC, [线号] LIMIT ? OFFSET ?"_s,
                             {code, l.month, block, l.read})) {
                    meet(r.value(0).toLongLong());
                    l.bar = r.value(1).toLongLong();
                    ++got;
                }
            }
            l.read += got;
            // A short page means the list is used up, and its bar drops to 0, since no unread line
            // remains in it.
            if (got < block) {
                l.done = true;
                l.bar = 0;
            }
        }
        // The lines met for the first time, totalled over the whole months and the ends.
        for (const QVariant& line : std::as_const(met))
            totals.insert(line.toLongLong(), ends.value(line.toLongLong()));
        forChunks(db,
                  u"SELECT [线号], sum([计数]) FROM [排行月计] WHERE [排行] = ? AND [月份] >= ? "
                  "AND [月份] <= ? AND [线号] IN (%1) GROUP BY [线号]"_s,
                  {code, firstMonth, lastMonth}, met, [&](const QSqlRecord& r) {
                      totals[r.value(0).toLongLong()] += r.value(1).toLongLong();
                  });
        // The sum of the bars is the most that a line not yet met could total.
        qint64 threshold = 0;
        bool done = true;
        for (const List& l : std::as_const(lists)) {
            threshold += l.bar;
            done &= l.done;
        }
        // A line not met that reaches the threshold may tie with the last and come before it.
        if (done || nthBest(totals, top) > threshold)
            break;
        // Counts spread thin over many lines (every copy its own line, each lent once or twice
        // a month) keep the threshold above the top: counting every return of the period
        // then costs less than looking up every line met in all the months.
        if (totals.size() > mostLookedUp)
            return countedWhole(db, code, top, dayNumber(from), dayNumber(to));
        // Doubling the block keeps the number of rounds logarithmic in how deep the lists must be
        // read.
        block *= 2;
    }
    return totals;
}

} // namespace

QList<RankedLine> periodRanking(const Database& db, RankingLines which, int top, const QDate& from,
                                const QDate& to, qsizetype mostLookedUp) {
    QList<RankedLine> out;
    // top below 1, an invalid date or a reversed period gives an empty ranking.
    if (top < 1 || !from.isValid() || !to.isValid() || from > to)
        return out;
    const QHash<qint64, qint64> totals =
        topCandidates(db, rankingCode(which), top, from, to, mostLookedUp);

    // The count the last line of the ranking has; lines above it all belong, lines at it in
    // the order of their columns.
    std::vector<qint64> counts;
    for (qint64 n : totals)
        if (n > 0)
            counts.push_back(n);
    if (counts.empty())
        return out;
    // bar is worked out as in countedWhole: the top-th greatest positive total, or 1 when there
    // are fewer.
    qint64 bar = 1;
    if (qsizetype(counts.size()) > top) {
        std::nth_element(counts.begin(), counts.begin() + (top - 1), counts.end(),
                         std::greater<>());
        bar = counts[size_t(top - 1)];
    }
    // The lines above the bar are strictly greater, so there are fewer than top of them; the lines
    // at the bar compete for the places left.
    QVariantList above, at;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        if (it.value() > bar)
            above << it.key();
        else if (it.value() == bar)
            at << it.key();
    }
    const QStringList values = rankingLineValueColumns(which);
    const QString order = bracketedList(values);
    // The single multi-argument arg puts "%1" in the IN list without substituting it again, so
    // select.arg(marks) fills it in later; rows come ordered by the value columns.
    const QString select =
        u"SELECT [线号], %1 FROM [排行线] WHERE [线号] IN (%2) ORDER BY %3"_s.arg(order, u"%1"_s,
                                                                                  order);
    // The count comes from totals, and the values from every column after [线号].
    const auto lineOf = [&](const QSqlRecord& r) {
        RankedLine l;
        l.count = totals.value(r.value(0).toLongLong());
        for (int i = 1; i < r.count(); ++i)
            l.values << r.value(i);
        return l;
    };
    // Fewer than top lines are above the bar: one statement orders them by their columns.
    QList<RankedLine> best;
    if (!above.isEmpty())
        for (const QSqlRecord& r :
             db.rows(select.arg(QStringList(above.size(), u"?"_s).join(u',')), above))
            best << lineOf(r);
    // A stable sort by count keeps the column order among equal counts.
    std::stable_sort(best.begin(), best.end(),
                     [](const RankedLine& a, const RankedLine& b) { return a.count > b.count; });
    // Of the lines at the bar, the first in the order of their columns: each chunk's first
    // ones, then the first of those.
    const qsizetype wanted = top - best.size();
    QVariantList candidates = at;
    constexpr qsizetype kChunk = 2000;
    const QString first = u"SELECT [线号] FROM [排行线] WHERE [线号] IN (%1) ORDER BY %2 LIMIT %3"_s
                              .arg(u"%1"_s, order)
                              .arg(wanted);
    while (candidates.size() > kChunk) {
        QVariantList kept;
        for (qsizetype i = 0; i < candidates.size(); i += kChunk) {
            const QVariantList chunk = candidates.mid(i, kChunk);
            for (const QSqlRecord& r :
                 db.rows(first.arg(QStringList(chunk.size(), u"?"_s).join(u',')), chunk))
                kept << r.value(0);
        }
        candidates = kept;
    }
    // The remaining candidates come back ordered by their columns, and at most wanted of them
    // follow the lines above the bar.
    if (!candidates.isEmpty() && wanted > 0) {
        const QString marks = QStringList(candidates.size(), u"?"_s).join(u',');
        const QList<QSqlRecord> rows = db.rows(select.arg(marks), candidates);
        for (qsizetype i = 0; i < rows.size() && i < wanted; ++i)
            best << lineOf(rows[i]);
    }
    return best;
}

} // namespace cangshu
