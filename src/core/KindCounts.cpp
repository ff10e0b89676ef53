#include "KindCounts.h"
#include "CatalogueTotalsDetail.h"
#include "DerivedTables.h"
#include "KindCondition.h"
#include "SchemaUpgrade.h"

namespace cangshu {

using namespace Qt::StringLiterals;
using namespace totals;

namespace {

// PostgreSQL: longer keys are stored as their digest (an index entry has a size limit).
constexpr int kLongestKey = 1000;

// One column's value as a piece of the key. SQLite groups by value and storage class: NULL
// alone, text by its bytes, an integer and a real together when they are the same number.
// PostgreSQL groups by the type's equality: numerics of different scales, dates and times
// by their instant (whatever the session's time zone or date style).
QString keyPiece(const Database& db, const QString& value, const QString& postgresType) {
    if (!db.isPostgres())
        return u"CASE typeof(%1) WHEN 'null' THEN 'N' WHEN 'text' THEN 'T' || "
               "length(CAST(%1 AS BLOB)) || ':' || %1 WHEN 'blob' THEN 'B' || hex(%1) || ':' "
               "WHEN 'integer' THEN 'I' || %1 || ':' ELSE CASE WHEN %1 = CAST(%1 AS INTEGER) THEN "
               "'I' || CAST(%1 AS INTEGER) ELSE 'R' || printf('%!.17g', %1) END || ':' END"_s.arg(
                   value);
    QString text = value + u"::text"_s;
    if (postgresType == u"numeric"_s)
        text = u"trim_scale(%1)::text"_s.arg(value);
    else if (postgresType == u"real"_s || postgresType == u"double precision"_s)
        text = u"(%1::float8 + 0)::text"_s.arg(value); // -0 and 0 alike
    else if (postgresType == u"date"_s || postgresType.startsWith(u"timestamp"_s) ||
             postgresType == u"interval"_s)
        text = u"extract(epoch FROM %1)::text"_s.arg(value);
    return u"CASE WHEN %1 IS NULL THEN 'N' ELSE 'V' || length(%2) || ':' || %2 END"_s.arg(value,
                                                                                          text);
}

} // namespace

namespace totals {

bool changedByDesks(const ItemKind& kind, const QStringList& columns) {
    const QStringList excluded = volatileColumns(kind);
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const QString& c) { return containsName(excluded, c); });
}

// The kind key of a row ("NEW", "OLD" or a table's alias): equal for two rows exactly when
// grouping by the columns puts them together.
QString kindKey(const Database& db, const ItemKind& kind, const QStringList& columns,
                const QString& row) {
    QStringList pieces;
    for (const QString& c : columns) {
        const QString type =
            db.isPostgres() ? db.scalar(u"SELECT data_type FROM information_schema.columns WHERE "
                                        "table_schema = current_schema() AND table_name = ? AND "
                                        "lower(column_name) = lower(?)"_s,
                                        {db.dialect().storedName(kind.itemTable), c})
                                  .toString()
                            : QString();
        pieces << keyPiece(db, row + u".["_s + c + u']', type);
    }
    const QString key = u'(' + pieces.join(u" || "_s) + u')';
    if (!db.isPostgres())
        return key;
    return u"CASE WHEN octet_length(%1) > %2 THEN 'H' || md5(%1) ELSE 'K' || %1 END"_s.arg(
        key, QString::number(kLongestKey));
}

QStringList ensureCountsOfKinds(Database& db, const QStringList& tables,
                                void (*createTables)(Database&),
                                void (*remake)(Database&, const ItemKind&, const QStringList&),
                                const QList<const ItemKind*>& kinds) {
    QStringList made;
    Transaction tx(db);
    if (!hasTables(db, tables)) {
        for (const QString& t : tables)
            db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(t));
        createTables(db);
        made << tables;
    }
    const QStringList columns = kindColumns(db, storedKindCondition(db));
    for (const ItemKind* kind : kinds)
        if (db.hasTable(kind->itemTable))
            remake(db, *kind, columns);
    if (db.isPostgres())
        grantAsItemTables(db, tables, true);
    tx.commit();
    return made;
}

void dropCountsOfKinds(Database& db, const QStringList& tables, const QString& triggerPrefix,
                       const QList<const ItemKind*>& kinds) {
    Transaction tx(db);
    dropCounterTriggers(db, kinds, triggerPrefix);
    for (const QString& t : tables)
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(t));
    tx.commit();
}

void forgetCountsOfKinds(Database& db, const QStringList& tables, const QString& triggerPrefix,
                         const QList<const ItemKind*>& kinds) {
    Transaction tx(db);
    dropCounterTriggers(db, kinds, triggerPrefix);
    if (hasTables(db, tables))
        for (const ItemKind* kind : kinds)
            for (const QString& t : tables)
                db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(t), {kind->itemTable});
    tx.commit();
}

} // namespace totals

namespace {

const QString kCounts = u"种类计数"_s;
const QString kTotal = u"种类合计"_s;
const QString kLines = u"种类合计变动"_s;

QList<const ItemKind*> keptKinds() {
    return kindsKeeping(keepsKindCounts);
}

QString triggerName(const ItemKind& kind, const QString& what) {
    return counterTriggerName(kCounts, kind, what);
}

QString addLine(const ItemKind& kind, const QString& select) {
    return u"INSERT INTO [%1]([表名], [增减]) %2"_s.arg(kLines, select)
        .arg(literal(kind.itemTable));
}

// SQLite, one row: whether its key comes into being is read before it is counted; SQLite has
// one writer at a time, so nobody counts the same key in between.
QString sqliteCountIn(const ItemKind& kind, const QString& key) {
    return addLine(kind, u"SELECT %1, 1 WHERE NOT EXISTS (SELECT 1 FROM [%2] WHERE [表名]=%1 AND "
                         "[键]=%3 AND [数]>0)"_s.arg(u"%1"_s, kCounts, key)) +
           u"; INSERT INTO [%1]([表名], [键], [数]) VALUES (%2, %3, 1) ON CONFLICT([表名], [键]) "
           u"DO "
           "UPDATE SET [数]=[数]+1"_s.arg(kCounts, literal(kind.itemTable), key);
}

QString sqliteCountOut(const ItemKind& kind, const QString& key) {
    return u"UPDATE [%1] SET [数]=[数]-1 WHERE [表名]=%2 AND [键]=%3; "_s.arg(
               kCounts, literal(kind.itemTable), key) +
           addLine(kind, u"SELECT %1, -1 FROM [%2] WHERE [表名]=%1 AND [键]=%3 AND [数]=0"_s.arg(
                             u"%1"_s, kCounts, key));
}

void createSqliteTriggers(Database& db, const ItemKind& kind, const QStringList& columns) {
    const QString added = kindKey(db, kind, columns, u"NEW"_s),
                  gone = kindKey(db, kind, columns, u"OLD"_s);
    db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[0]), kind.itemTable, sqliteCountIn(kind, added)));
    db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[1]), kind.itemTable, sqliteCountOut(kind, gone)));
    db.execute(u"CREATE TRIGGER [%1] %2 BEGIN %3; %4; END"_s.arg(
        triggerName(kind, kCounterTriggers[2]), updateEventOf(db, kind, columns),
        sqliteCountOut(kind, gone), sqliteCountIn(kind, added)));
}

// PostgreSQL: whether a key came into being or went out is told by the count the changed row
// holds after the change, which a writer reads under the row's lock: two cataloguers adding
// the first two books of one kind at once count one kind.
void createPostgresTriggers(Database& db, const ItemKind& kind, const QStringList& columns) {
    const QString table = literal(kind.itemTable);
    const auto statementBody = [&](const QString& sign, const QString& rows) {
        const QString grouped =
            u"WITH [s] AS (SELECT %1 AS [k], count(*) AS [n] FROM [%2] AS [r] GROUP BY 1) "_s.arg(
                kindKey(db, kind, columns, u"[r]"_s), rows);
        if (sign.isEmpty())
            return grouped +
                   u", [up] AS (INSERT INTO [%1]([表名], [键], [数]) SELECT %2, [k], [n] FROM [s] "
                   "ORDER BY [k] ON CONFLICT ([表名], [键]) DO UPDATE SET [数]=[%1].[数]+"
                   "EXCLUDED.[数] RETURNING [键], [数]) "_s.arg(kCounts, table) +
                   addLine(kind, u"SELECT %1, count(*) FROM [up] JOIN [s] ON [s].[k]=[up].[键] "
                                 "WHERE [up].[数]=[s].[n] HAVING count(*) > 0"_s);
        return grouped +
               u", [down] AS (UPDATE [%1] SET [数]=[%1].[数]-[s].[n] FROM [s] WHERE "
               "[%1].[表名]=%2 AND [%1].[键]=[s].[k] RETURNING [%1].[数]) "_s.arg(kCounts, table) +
               addLine(kind,
                       u"SELECT %1, -count(*) FROM [down] WHERE [数]=0 HAVING count(*) > 0"_s);
    };
    const QString updateBody =
        u"WITH [down] AS (UPDATE [%1] SET [数]=[数]-1 WHERE [表名]=%2 AND [键]=%3 RETURNING [数]) "_s
            .arg(kCounts, table, kindKey(db, kind, columns, u"OLD"_s)) +
        addLine(kind, u"SELECT %1, -1 FROM [down] WHERE [数]=0"_s) +
        u"; WITH [up] AS (INSERT INTO [%1]([表名], [键], [数]) VALUES (%2, %3, 1) ON CONFLICT "
        "([表名], [键]) DO UPDATE SET [数]=[%1].[数]+1 RETURNING [数]) "_s.arg(
            kCounts, table, kindKey(db, kind, columns, u"NEW"_s)) +
        addLine(kind, u"SELECT %1, 1 FROM [up] WHERE [数]=1"_s);
    const QString truncateBody =
        u"DELETE FROM [%1] WHERE [表名]=%4; DELETE FROM [%2] WHERE [表名]=%4; UPDATE [%3] SET "
        "[种类]=0 WHERE [表名]=%4"_s.arg(kCounts, kLines, kTotal, table);
    createPostgresCounterTriggers(db, kind, kCounts, statementBody, updateBody, truncateBody,
                                  updateEventOf(db, kind, columns));
}

bool hasTables(const Database& db) {
    return totals::hasTables(db, {kCounts, kTotal, kLines});
}

void createTables(Database& db) {
    const Dialect& d = db.dialect();
    const bool pg = db.isPostgres();
    db.execute(u"CREATE TABLE [%1] ([表名] %2 NOT NULL, [键] TEXT %3 NOT NULL, [数] BIGINT NOT "
               "NULL, PRIMARY KEY ([表名], [键]))%4"_s.arg(kCounts, d.textType(50),
                                                           pg ? u"COLLATE \"C\""_s : QString(),
                                                           pg ? QString() : u" WITHOUT ROWID"_s));
    db.execute(u"CREATE TABLE [%1] ([表名] %2 PRIMARY KEY, [种类条件] TEXT NOT NULL, [种类] BIGINT "
               "NOT NULL)"_s.arg(kTotal, d.textType(50)));
    db.execute(u"CREATE TABLE [%1] ([序号] %2, [表名] %3 NOT NULL, [增减] BIGINT NOT NULL)"_s.arg(
        kLines, d.keyColumnType(), d.textType(50)));
}

void forget(Database& db, const ItemKind& kind) {
    for (const QString& t : {kCounts, kLines, kTotal})
        db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(t), {kind.itemTable});
}

struct Kept {
    QString condition;
    qint64 kinds = 0;
    qint64 lines = 0;
};

std::optional<Kept> read(const Database& db, const ItemKind& kind) {
    const auto r = db.row(u"SELECT [种类条件], [种类] + (SELECT coalesce(sum([增减]), 0) FROM [%1] "
                          "WHERE [表名]=?), (SELECT count(*) FROM [%1] WHERE [表名]=?) FROM [%2] "
                          "WHERE [表名]=?"_s.arg(kLines, kTotal),
                          {kind.itemTable, kind.itemTable, kind.itemTable});
    if (!r)
        return std::nullopt;
    return Kept{r->value(0).toString(), r->value(1).toLongLong(), r->value(2).toLongLong()};
}

// Folds the lines into the number, as one change: on PostgreSQL one statement, whose lines
// deleted are exactly those added; on SQLite one writer's transaction.
void fold(Database& db, const ItemKind& kind) {
    if (db.isPostgres()) {
        db.execute(u"WITH [gone] AS (DELETE FROM [%1] WHERE [表名]=? RETURNING [增减]) UPDATE [%2] "
                   "SET [种类]=[种类]+(SELECT coalesce(sum([增减]), 0) FROM [gone]) WHERE "
                   "[表名]=?"_s.arg(kLines, kTotal),
                   {kind.itemTable, kind.itemTable});
        return;
    }
    Transaction tx(db);
    db.execute(u"UPDATE [%1] SET [种类]=[种类]+(SELECT coalesce(sum([增减]), 0) FROM [%2] WHERE "
               "[表名]=?) WHERE [表名]=?"_s.arg(kTotal, kLines),
               {kind.itemTable, kind.itemTable});
    db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(kLines), {kind.itemTable});
    tx.commit();
}

void dropTriggersOf(Database& db, const ItemKind& kind) {
    dropCounterTriggers(db, {&kind}, kCounts);
}

} // namespace

bool keepsKindCounts(const ItemKind& kind) {
    return kind.titleKinds;
}

std::optional<qint64> keptKindCount(const Database& db, const ItemKind& kind,
                                    const QStringList& kindColumns) {
    if (!keepsKindCounts(kind) || changedByDesks(kind, kindColumns) || !hasTables(db))
        return std::nullopt;
    const QString condition = kindColumns.join(u',');
    std::optional<Kept> kept = read(db, kind);
    if (kept && sameColumns(kept->condition, condition)) {
        if (kept->lines > kFoldAfter && !db.inTransaction()) {
            try {
                fold(const_cast<Database&>(db), kind);
                kept = read(db, kind);
            } catch (const DatabaseError&) {
                // read unfolded by a login that may not write them
            }
        }
        return kept->kinds;
    }
    // Made for other columns: made again only for the stored ones, so that two workstations
    // with different columns in their sessions never remake them in turn.
    if (db.inTransaction() ||
        !sameColumns(cangshu::kindColumns(db, storedKindCondition(db)).join(u','), condition) ||
        !mayChangeSchema(db))
        return std::nullopt;
    remakeKindCounts(const_cast<Database&>(db), kind, kindColumns);
    kept = read(db, kind);
    return kept && sameColumns(kept->condition, condition) ? std::optional(kept->kinds)
                                                           : std::nullopt;
}

void remakeKindCounts(Database& db, const ItemKind& kind, const QStringList& kindColumns) {
    Transaction tx(db);
    holdWritersOf(db, kind.itemTable);
    if (!hasTables(db))
        createTables(db);
    dropTriggersOf(db, kind);
    forget(db, kind);
    if (!changedByDesks(kind, kindColumns)) {
        db.execute(
            u"INSERT INTO [%1]([表名], [键], [数]) SELECT ?, %2, count(*) FROM [%3] AS [r] "
            "GROUP BY 2"_s.arg(kCounts, kindKey(db, kind, kindColumns, u"[r]"_s), kind.itemTable),
            {kind.itemTable});
        db.execute(u"INSERT INTO [%1]([表名], [种类条件], [种类]) SELECT ?, ?, count(*) FROM [%2] "
                   "WHERE [表名]=?"_s.arg(kTotal, kCounts),
                   {kind.itemTable, kindColumns.join(u','), kind.itemTable});
        (db.isPostgres() ? createPostgresTriggers : createSqliteTriggers)(db, kind, kindColumns);
    }
    tx.commit();
}

QStringList ensureKindCounts(Database& db) {
    return ensureCountsOfKinds(db, {kCounts, kTotal, kLines}, createTables, remakeKindCounts,
                               keptKinds());
}

void dropKindCountTriggers(Database& db) {
    forgetCountsOfKinds(db, {kCounts, kTotal, kLines}, kCounts, keptKinds());
}

void dropKindCounts(Database& db) {
    dropCountsOfKinds(db, {kCounts, kTotal, kLines}, kCounts, keptKinds());
}

bool isKindCountsTable(const QString& table) {
    return containsName({kCounts, kTotal, kLines}, table);
}

QString kindCountsInsertTrigger(const ItemKind& kind) {
    return keepsKindCounts(kind) ? triggerName(kind, kCounterTriggers[0]) : QString();
}

void addKindCountsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    const std::optional<Kept> kept = read(db, kind);
    if (!kept)
        return; // not kept: the trigger lifted was not there either
    // The columns as recorded, only when they are still the table's: otherwise what is kept is
    // forgotten, to be made again at the next read.
    const QStringList columns = kindColumns(db, kept->condition);
    if (!sameColumns(columns.join(u','), kept->condition)) {
        forget(db, kind);
        return;
    }
    const QString key = kindKey(db, kind, columns, u"[r]"_s);
    // The new rows' keys and how many rows each has, gathered once: a key is a long expression
    // over several columns, and both statements below want every one of them.
    const QString added = u"temp.[种类计数_新增]"_s;
    db.execute(u"DROP TABLE IF EXISTS %1"_s.arg(added));
    db.execute(u"CREATE TEMP TABLE %1 AS SELECT %2 AS [k], count(*) AS [n] FROM [%3] AS [r] "
               "WHERE [r].[%4] > ? GROUP BY 1"_s.arg(added, key, kind.itemTable, kind.keyColumn),
               {afterKey});
    // The keys that come into being first, then the counts.
    db.execute(addLine(kind, u"SELECT %1, count(*) FROM %2 AS [n] WHERE NOT EXISTS (SELECT 1 "
                             "FROM [%3] WHERE [表名]=%1 AND [键]=[n].[k] AND [数]>0) HAVING "
                             "count(*) > 0"_s.arg(u"%1"_s, added, kCounts)));
    db.execute(u"INSERT INTO [%1]([表名], [键], [数]) SELECT ?, [k], [n] FROM %2 WHERE true ON "
               "CONFLICT([表名], [键]) DO UPDATE SET [数]=[数]+excluded.[数]"_s.arg(kCounts, added),
               {kind.itemTable});
    db.execute(u"DROP TABLE %1"_s.arg(added));
}

} // namespace cangshu
