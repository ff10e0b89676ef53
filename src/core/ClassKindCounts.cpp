#include "ClassKindCounts.h"
#include "CatalogueTotalsDetail.h"
#include "ClassTotals.h"
#include "DerivedTables.h"
#include "KindCondition.h"
#include "SchemaUpgrade.h"

#include <set>

namespace cangshu {

using namespace Qt::StringLiterals;
using namespace totals;

namespace {

const QString kCounts = u"分类种类计数"_s;
const QString kTotals = u"分类种类合计"_s;
const QString kLines = u"分类种类合计变动"_s;

QList<const ItemKind*> keptKinds() {
    return kindsKeeping(keepsClassKindCounts);
}

QString triggerName(const ItemKind& kind, const QString& what) {
    return counterTriggerName(kCounts, kind, what);
}

bool hasTables(const Database& db) {
    return totals::hasTables(db, {kCounts, kTotals, kLines});
}

void createTables(Database& db) {
    const Dialect& d = db.dialect();
    const bool pg = db.isPostgres();
    db.execute(u"CREATE TABLE [%1] ([表名] %2 NOT NULL, [分类号] TEXT NOT NULL, [键] TEXT %3 NOT "
               "NULL, [数] BIGINT NOT NULL, PRIMARY KEY ([表名], [分类号], [键]))%4"_s.arg(
                   kCounts, d.textType(50), pg ? u"COLLATE \"C\""_s : QString(),
                   pg ? QString() : u" WITHOUT ROWID"_s));
    db.execute(
        u"CREATE TABLE [%1] ([表名] %2 NOT NULL, [分类号] TEXT NOT NULL, [种类条件] TEXT NOT "
        "NULL, [种类] BIGINT NOT NULL, PRIMARY KEY ([表名], [分类号]))"_s.arg(kTotals,
                                                                              d.textType(50)));
    db.execute(u"CREATE TABLE [%1] ([序号] %2, [表名] %3 NOT NULL, [分类号] TEXT NOT NULL, [增减] "
               "BIGINT NOT NULL)"_s.arg(kLines, d.keyColumnType(), d.textType(50)));
}

// The top-level class numbers of the kind's scheme now, each once (a missing number is the
// empty one, as the statistics read it).
QStringList topLevelCodes(const Database& db, const ItemKind& kind) {
    if (kind.classScheme.table.isEmpty() || !db.hasTable(kind.classScheme.table))
        return {};
    QStringList out;
    for (const QSqlRecord& r : db.rows(u"SELECT DISTINCT coalesce([分类号], '') FROM [%1] WHERE "
                                       "[父号]=0"_s.arg(kind.classScheme.table)))
        out << r.value(0).toString();
    out.sort();
    return out;
}

QStringList distinctSorted(QStringList codes) {
    codes.sort();
    codes.removeDuplicates();
    return codes;
}

// The lengths, in characters, of these class numbers, each once.
QList<int> lengthsOf(const QStringList& codes) {
    std::set<int> lengths;
    for (const QString& c : codes)
        lengths.insert(int(c.toUcs4().size()));
    return {lengths.cbegin(), lengths.cend()};
}

// The beginnings of a row's class number as long as the top-level numbers are.
QStringList prefixes(const ItemKind& kind, const QString& row, const QList<int>& lengths) {
    QStringList out;
    for (const int n : lengths)
        out << u"substr(%1.[%2], 1, %3)"_s.arg(row, kind.classColumn).arg(n);
    return out;
}

// One row's ("NEW", "OLD") top-level classes, as [c]: FROM and WHERE, to go on with AND.
QString classesOfRow(const ItemKind& kind, const QString& row, const QList<int>& lengths) {
    return u"FROM [%1] AS [c] WHERE [c].[表名]=%2 AND [c].[分类号] IN (%3)"_s.arg(
        kTotals, literal(kind.itemTable), prefixes(kind, row, lengths).join(u", "_s));
}

// The rows of `rows` ("<table> AS [r]") once for each top-level class they belong to, as [r]
// and [c]: FROM and WHERE, to go on with AND. SQLite looks each row's classes up by the key;
// PostgreSQL hashes the classes and joins each row's beginnings to them.
QString rowsInClasses(const Database& db, const ItemKind& kind, const QList<int>& lengths,
                      const QString& rows) {
    const QString table = literal(kind.itemTable);
    if (!db.isPostgres())
        return u"FROM %1 CROSS JOIN [%2] AS [c] WHERE [c].[表名]=%3 AND [c].[分类号] IN (%4)"_s.arg(
            rows, kTotals, table, prefixes(kind, u"[r]"_s, lengths).join(u", "_s));
    // A class number shorter than a length begins with itself at both lengths: each beginning
    // meets only the numbers of its length.
    QStringList values;
    const QStringList p = prefixes(kind, u"[r]"_s, lengths);
    for (qsizetype i = 0; i < p.size(); ++i)
        values << u"(%1, %2)"_s.arg(p[i]).arg(lengths[i]);
    return u"FROM %1 CROSS JOIN LATERAL (VALUES %2) AS [v]([p], [n]) JOIN [%3] AS [c] ON "
           "[c].[分类号]=[v].[p] AND char_length([c].[分类号])=[v].[n] WHERE [c].[表名]=%4"_s.arg(
               rows, values.join(u", "_s), kTotals, table);
}

QString addLines(const ItemKind& kind, const QString& select) {
    return u"INSERT INTO [%1]([表名], [分类号], [增减]) %2"_s.arg(kLines, select)
        .arg(literal(kind.itemTable));
}

QString upsertCounts(const QString& select, const QString& added) {
    return u"INSERT INTO [%1]([表名], [分类号], [键], [数]) %2 ON CONFLICT([表名], [分类号], [键]) "
           "DO UPDATE SET [数]=[%1].[数]+%3"_s.arg(kCounts, select, added);
}

// SQLite, one row: whether its key comes into being in a class is read before it is counted;
// SQLite has one writer at a time, so nobody counts the same key in between.
QString sqliteCountIn(const ItemKind& kind, const QString& key, const QString& classes) {
    const QString table = literal(kind.itemTable);
    return addLines(kind, u"SELECT %1, [c].[分类号], 1 %2 AND NOT EXISTS (SELECT 1 FROM [%3] AS "
                          "[k] WHERE [k].[表名]=%1 AND [k].[分类号]=[c].[分类号] AND [k].[键]=%4 "
                          "AND [k].[数]>0)"_s.arg(u"%1"_s, classes, kCounts, key)) +
           u"; "_s +
           upsertCounts(u"SELECT %1, [c].[分类号], %2, 1 %3"_s.arg(table, key, classes), u"1"_s);
}

QString sqliteCountOut(const ItemKind& kind, const QString& key, const QString& classes) {
    const QString table = literal(kind.itemTable);
    const QString ofRow = u"[表名]=%1 AND [键]=%2 AND [分类号] IN (SELECT [c].[分类号] %3)"_s.arg(
        table, key, classes);
    return u"UPDATE [%1] SET [数]=[数]-1 WHERE %2; "_s.arg(kCounts, ofRow) +
           addLines(kind, u"SELECT %1, [分类号], -1 FROM [%2] WHERE %3 AND [数]=0"_s.arg(
                              u"%1"_s, kCounts, ofRow));
}

QStringList changedColumns(const ItemKind& kind, const QStringList& kindColumns) {
    QStringList out = kindColumns;
    if (!containsName(out, kind.classColumn))
        out << kind.classColumn;
    return out;
}

void createSqliteTriggers(Database& db, const ItemKind& kind, const QStringList& columns,
                          const QList<int>& lengths) {
    const QString added = kindKey(db, kind, columns, u"NEW"_s),
                  gone = kindKey(db, kind, columns, u"OLD"_s);
    const QString newClasses = classesOfRow(kind, u"NEW"_s, lengths),
                  oldClasses = classesOfRow(kind, u"OLD"_s, lengths);
    db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[0]), kind.itemTable,
        sqliteCountIn(kind, added, newClasses)));
    db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[1]), kind.itemTable,
        sqliteCountOut(kind, gone, oldClasses)));
    db.execute(u"CREATE TRIGGER [%1] %2 BEGIN %3; %4; END"_s.arg(
        triggerName(kind, kCounterTriggers[2]),
        updateEventOf(db, kind, changedColumns(kind, columns)),
        sqliteCountOut(kind, gone, oldClasses), sqliteCountIn(kind, added, newClasses)));
}

// PostgreSQL: whether a key came into being or went out in a class is told by the count the
// changed row holds after the change, which a writer reads under the row's lock: two
// cataloguers adding the first two books of one kind in one class at once count one kind.
void createPostgresTriggers(Database& db, const ItemKind& kind, const QStringList& columns,
                            const QList<int>& lengths) {
    const QString table = literal(kind.itemTable);
    const auto statementBody = [&](const QString& sign, const QString& rows) {
        const QString grouped =
            u"WITH [s] AS (SELECT [c].[分类号] AS [p], %1 AS [k], count(*) AS [n] %2 GROUP BY 1, "
            "2) "_s.arg(kindKey(db, kind, columns, u"[r]"_s),
                        rowsInClasses(db, kind, lengths, u'[' + rows + u"] AS [r]"_s));
        if (sign.isEmpty())
            return grouped + u", [up] AS ("_s +
                   upsertCounts(u"SELECT %1, [p], [k], [n] FROM [s] ORDER BY [p], [k]"_s.arg(table),
                                u"EXCLUDED.[数]"_s) +
                   u" RETURNING [分类号], [键], [数]) "_s +
                   addLines(kind, u"SELECT %1, [up].[分类号], count(*) FROM [up] JOIN [s] ON "
                                  "[s].[p]=[up].[分类号] AND [s].[k]=[up].[键] WHERE "
                                  "[up].[数]=[s].[n] GROUP BY [up].[分类号]"_s);
        return grouped +
               u", [down] AS (UPDATE [%1] SET [数]=[%1].[数]-[s].[n] FROM [s] WHERE "
               "[%1].[表名]=%2 AND [%1].[分类号]=[s].[p] AND [%1].[键]=[s].[k] RETURNING "
               "[%1].[分类号], [%1].[数]) "_s.arg(kCounts, table) +
               addLines(kind, u"SELECT %1, [分类号], -count(*) FROM [down] WHERE [数]=0 GROUP BY "
                              "[分类号]"_s);
    };
    const QString updateBody =
        u"WITH [down] AS (UPDATE [%1] SET [数]=[数]-1 WHERE [表名]=%2 AND [键]=%3 AND [分类号] IN "
        "(SELECT [c].[分类号] %4) RETURNING [分类号], [数]) "_s.arg(
            kCounts, table, kindKey(db, kind, columns, u"OLD"_s),
            classesOfRow(kind, u"OLD"_s, lengths)) +
        addLines(kind, u"SELECT %1, [分类号], -1 FROM [down] WHERE [数]=0"_s) +
        u"; WITH [up] AS ("_s +
        upsertCounts(
            u"SELECT %1, [c].[分类号], %2, 1 %3 ORDER BY 2"_s.arg(
                table, kindKey(db, kind, columns, u"NEW"_s), classesOfRow(kind, u"NEW"_s, lengths)),
            u"1"_s) +
        u" RETURNING [分类号], [数]) "_s +
        addLines(kind, u"SELECT %1, [分类号], 1 FROM [up] WHERE [数]=1"_s);
    const QString truncateBody =
        u"DELETE FROM [%1] WHERE [表名]=%4; DELETE FROM [%2] WHERE [表名]=%4; UPDATE [%3] SET "
        "[种类]=0 WHERE [表名]=%4"_s.arg(kCounts, kLines, kTotals, table);
    createPostgresCounterTriggers(db, kind, kCounts, statementBody, updateBody, truncateBody,
                                  updateEventOf(db, kind, changedColumns(kind, columns)));
}

void forget(Database& db, const ItemKind& kind) {
    for (const QString& t : {kCounts, kLines, kTotals})
        db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(t), {kind.itemTable});
}

void dropTriggersOf(Database& db, const ItemKind& kind) {
    dropCounterTriggers(db, {&kind}, kCounts);
}

// What is kept of a kind: the classes it was made for, with their numbers of kinds now.
struct Kept {
    QStringList conditions; // each once; one when it can serve
    QHash<QString, qint64> kinds;
    qint64 lines = 0;

    QStringList codes() const { return distinctSorted(kinds.keys()); }
    bool madeFor(const QString& condition, const QStringList& wanted) const {
        return conditions.size() == 1 && sameColumns(conditions.first(), condition) &&
               codes() == wanted;
    }
};

Kept read(const Database& db, const ItemKind& kind) {
    Kept kept;
    for (const QSqlRecord& r :
         db.rows(u"SELECT [t].[分类号], [t].[种类条件], [t].[种类] + coalesce([l].[n], 0), "
                 "coalesce([l].[m], 0) FROM [%1] AS [t] LEFT JOIN (SELECT [分类号], sum([增减]) AS "
                 "[n], count(*) AS [m] FROM [%2] WHERE [表名]=? GROUP BY [分类号]) AS [l] ON "
                 "[l].[分类号]=[t].[分类号] WHERE [t].[表名]=?"_s.arg(kTotals, kLines),
                 {kind.itemTable, kind.itemTable})) {
        kept.kinds.insert(r.value(0).toString(), r.value(2).toLongLong());
        if (!kept.conditions.contains(r.value(1).toString()))
            kept.conditions << r.value(1).toString();
        kept.lines += r.value(3).toLongLong();
    }
    return kept;
}

// Folds the lines into the numbers, as one change: on PostgreSQL one statement, whose lines
// deleted are exactly those added; on SQLite one writer's transaction.
void fold(Database& db, const ItemKind& kind) {
    if (db.isPostgres()) {
        db.execute(u"WITH [gone] AS (DELETE FROM [%1] WHERE [表名]=? RETURNING [分类号], [增减]), "
                   "[s] AS (SELECT [分类号], sum([增减]) AS [n] FROM [gone] GROUP BY [分类号]) "
                   "UPDATE [%2] SET [种类]=[%2].[种类]+[s].[n] FROM [s] WHERE [%2].[表名]=? AND "
                   "[%2].[分类号]=[s].[分类号]"_s.arg(kLines, kTotals),
                   {kind.itemTable, kind.itemTable});
        return;
    }
    Transaction tx(db);
    db.execute(u"UPDATE [%1] SET [种类]=[种类]+coalesce((SELECT sum([l].[增减]) FROM [%2] AS [l] "
               "WHERE [l].[表名]=[%1].[表名] AND [l].[分类号]=[%1].[分类号]), 0) WHERE "
               "[表名]=?"_s.arg(kTotals, kLines),
               {kind.itemTable});
    db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(kLines), {kind.itemTable});
    tx.commit();
}

} // namespace

bool keepsClassKindCounts(const ItemKind& kind) {
    return keepsClassTotals(kind) && kind.titleKinds;
}

std::optional<QHash<QString, qint64>> keptClassKinds(const Database& db, const ItemKind& kind,
                                                     const QStringList& kindColumns,
                                                     const QStringList& codes) {
    if (!keepsClassKindCounts(kind) || changedByDesks(kind, kindColumns))
        return std::nullopt;
    const QStringList wanted = distinctSorted(codes);
    if (wanted.isEmpty())
        return QHash<QString, qint64>{};
    if (!hasTables(db))
        return std::nullopt;
    const QString condition = kindColumns.join(u',');
    Kept kept = read(db, kind);
    if (kept.madeFor(condition, wanted)) {
        if (kept.lines > kFoldAfter && !db.inTransaction()) {
            try {
                fold(const_cast<Database&>(db), kind);
                kept = read(db, kind);
            } catch (const DatabaseError&) {
                // read unfolded by a login that may not write them
            }
        }
        return kept.kinds;
    }
    // Made for other classes or columns: made again only for the stored columns, so that two
    // workstations with different columns in their sessions never remake them in turn.
    if (db.inTransaction() ||
        !sameColumns(cangshu::kindColumns(db, storedKindCondition(db)).join(u','), condition) ||
        !mayChangeSchema(db))
        return std::nullopt;
    remakeClassKindCounts(const_cast<Database&>(db), kind, kindColumns);
    kept = read(db, kind);
    return kept.madeFor(condition, wanted) ? std::optional(kept.kinds) : std::nullopt;
}

void remakeClassKindCounts(Database& db, const ItemKind& kind, const QStringList& kindColumns) {
    Transaction tx(db);
    holdWritersOf(db, kind.itemTable);
    if (!hasTables(db))
        createTables(db);
    dropTriggersOf(db, kind);
    forget(db, kind);
    const QStringList codes = topLevelCodes(db, kind);
    if (keepsClassKindCounts(kind) && !changedByDesks(kind, kindColumns) && !codes.isEmpty()) {
        const QString condition = kindColumns.join(u',');
        for (const QString& code : codes)
            db.execute(u"INSERT INTO [%1]([表名], [分类号], [种类条件], [种类]) VALUES (?, ?, ?, "
                       "0)"_s.arg(kTotals),
                       {kind.itemTable, code, condition});
        const QList<int> lengths = lengthsOf(codes);
        db.execute(u"INSERT INTO [%1]([表名], [分类号], [键], [数]) SELECT ?, [c].[分类号], %2, "
                   "count(*) %3 GROUP BY 2, 3"_s.arg(
                       kCounts, kindKey(db, kind, kindColumns, u"[r]"_s),
                       rowsInClasses(db, kind, lengths, u'[' + kind.itemTable + u"] AS [r]"_s)),
                   {kind.itemTable});
        db.execute(u"UPDATE [%1] SET [种类]=(SELECT count(*) FROM [%2] AS [k] WHERE "
                   "[k].[表名]=[%1].[表名] AND [k].[分类号]=[%1].[分类号]) WHERE [表名]=?"_s.arg(
                       kTotals, kCounts),
                   {kind.itemTable});
        (db.isPostgres() ? createPostgresTriggers : createSqliteTriggers)(db, kind, kindColumns,
                                                                          lengths);
    }
    tx.commit();
}

QStringList ensureClassKindCounts(Database& db) {
    return ensureCountsOfKinds(db, {kCounts, kTotals, kLines}, createTables, remakeClassKindCounts,
                               keptKinds());
}

void dropClassKindCountTriggers(Database& db) {
    forgetCountsOfKinds(db, {kCounts, kTotals, kLines}, kCounts, keptKinds());
}

void dropClassKindCounts(Database& db) {
    dropCountsOfKinds(db, {kCounts, kTotals, kLines}, kCounts, keptKinds());
}

bool isClassKindCountsTable(const QString& table) {
    return containsName({kCounts, kTotals, kLines}, table);
}

QString classKindCountsInsertTrigger(const ItemKind& kind) {
    return keepsClassKindCounts(kind) ? triggerName(kind, kCounterTriggers[0]) : QString();
}

void addClassKindCountsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    const Kept kept = read(db, kind);
    if (kept.kinds.isEmpty())
        return; // not kept: the trigger lifted was not there either
    // The columns as recorded, only when they are still the table's: otherwise what is kept is
    // forgotten, to be made again at the next read.
    const QStringList columns =
        kept.conditions.size() == 1 ? kindColumns(db, kept.conditions.first()) : QStringList();
    if (kept.conditions.size() != 1 || !sameColumns(columns.join(u','), kept.conditions.first())) {
        forget(db, kind);
        return;
    }
    const QString key = kindKey(db, kind, columns, u"[r]"_s);
    const QString rows =
        rowsInClasses(db, kind, lengthsOf(kept.codes()), u'[' + kind.itemTable + u"] AS [r]"_s) +
        u" AND [r].[%1] > ?"_s.arg(kind.keyColumn);
    // The new rows' keys per class, made once (SQLite makes its temporary tables inside the
    // transaction; a bulk insert is SQLite's only). Counted into the keyed table row by row
    // rather than grouped: a grouping sorts all of them in memory as large as the import's page
    // cache, which an import of 100,000 rows took past its bound.
    const QString added = u"temp.[分类种类新增]"_s;
    db.execute(u"CREATE TEMP TABLE IF NOT EXISTS [分类种类新增] ([p] TEXT, [k] TEXT, [n] BIGINT, "
               "PRIMARY KEY ([p], [k])) WITHOUT ROWID"_s);
    db.execute(u"DELETE FROM %1"_s.arg(added));
    db.execute(u"INSERT INTO %1 SELECT [c].[分类号], %2, 1 %3 ON CONFLICT DO UPDATE SET "
               "[n]=[n]+1"_s.arg(added, key, rows),
               {afterKey});
    // The keys that come into being in a class first, then the counts.
    db.execute(
        addLines(kind, u"SELECT %1, [p], count(*) FROM %2 AS [a] WHERE NOT EXISTS "
                       "(SELECT 1 FROM [%3] WHERE [表名]=%1 AND [分类号]=[a].[p] AND "
                       "[键]=[a].[k] AND [数]>0) GROUP BY [p]"_s.arg(u"%1"_s, added, kCounts)));
    db.execute(
        upsertCounts(u"SELECT ?, [p], [k], [n] FROM %1 WHERE 1"_s.arg(added), u"excluded.[数]"_s),
        {kind.itemTable});
    db.execute(u"DELETE FROM %1"_s.arg(added));
}

} // namespace cangshu
