/*
 * Keeps each kind's counters per class number (rows, copies, value, shelf and loan counts,
 * changes, prices) current through triggers that only ever append signed lines to 分类合计变动. A reader
 * that finds more than kFoldAfter lines folds them into 分类合计. Every read adds the stored totals
 * and the pending lines per class, so its result is current whether or not a fold ran.
 * ensureClassTotals has to run first: it makes the three tables and remakes each kept kind's
 * triggers and counts. 分类种类 remembers a class's number of kinds against the class's count of
 * changes, so a row added, deleted or described differently since makes it miss.
 */
#include "ClassTotals.h"
#include "CatalogueTotals.h"
#include "CatalogueTotalsDetail.h"
#include "DerivedTables.h"

namespace cangshu {

using namespace Qt::StringLiterals;
using namespace totals;

namespace {

const QString kTotals = u"分类合计"_s;
const QString kChanges = u"分类合计变动"_s;
const QString kKinds = u"分类种类"_s;

// The counters, in the column order of both tables: those of rowCounters, then the price.
const QStringList kCounters{u"行数"_s, u"总量"_s,   u"总价"_s, u"在馆"_s, u"借出"_s,
                            u"剩余"_s, u"借出量"_s, u"变动"_s, u"单价"_s};

QList<const ItemKind*> keptKinds() {
    return kindsKeeping(keepsClassTotals);
}

// SQLite's IS and PostgreSQL's IS NOT DISTINCT FROM both treat two NULLs as equal, which matching
// by class number needs, since 分类号 may be NULL in these tables.
QString nullSafeEquals(const Database& db) {
    return db.isPostgres() ? u"IS NOT DISTINCT FROM"_s : u"IS"_s;
}

// One row's line: its counters with the sign, the description change as given (never
// negative: the count of changes only grows).
QStringList rowLine(const ItemKind& kind, const QString& row, const QString& sign,
                    const QString& changed) {
    QStringList out;
    // rowCounters' last entry, the description flag, is dropped for the price column, and the flag
    // goes back unsigned. For OLD with sign "-", the copies become "-(…)" while 变动 stays as given.
    QStringList counters = rowCounters(kind, row, {});
    counters.removeLast();
    counters << row + u".["_s + kind.priceColumn + u']';
    for (const QString& c : counters)
        out << sign + u'(' + c + u')';
    // Index 7 lines the list up with kCounters, where 变动 comes before 单价.
    out.insert(7, changed);
    return out;
}

// The same summed over the rows of a statement ("FROM [r]").
QStringList summedLine(const ItemKind& kind, const QString& sign) {
    QStringList out;
    // The changed value "1" marks the 变动 slot, which becomes an unsigned count(*). Deleting 3 rows
    // of a class then gives 行数 -3 but 变动 +3.
    for (const QString& c : rowLine(kind, u"r"_s, {}, u"1"_s))
        out << (c == u"1"_s ? u"count(*)"_s : sign + u"sum"_s + c);
    // The rows counter is replaced by the signed number of rows in the group.
    out[0] = sign + u"count(*)"_s;
    return out;
}

// Only the head: callers append VALUES or a SELECT whose columns follow 表名, 分类号 and then
// kCounters' order.
QString insertLines() {
    return u"INSERT INTO [%1]([表名], [分类号], [%2]) "_s.arg(kChanges, kCounters.join(u"], ["_s));
}

QString lineValues(const ItemKind& kind, const QString& row, const QString& sign,
                   const QString& changed) {
    return u"(%1, %2.[%3], %4)"_s.arg(literal(kind.itemTable), row, kind.classColumn,
                                      rowLine(kind, row, sign, changed).join(u", "_s));
}

// Whether an update changed the row's description.
QString describedDifferently(const Database& db, const ItemKind& kind) {
    QStringList differs;
    const QString op = db.isPostgres() ? u"IS DISTINCT FROM"_s : u"IS NOT"_s;
    for (const QString& c : describingColumns(db, kind))
        differs << u"OLD.[%1] %2 NEW.[%1]"_s.arg(c, op);
    // A kind with no describing columns gets the constant 0; otherwise the flag is 1 when any of
    // them differs, NULLs compared as values.
    return differs.isEmpty() ? u"0"_s
                             : u"CASE WHEN %1 THEN 1 ELSE 0 END"_s.arg(differs.join(u" OR "_s));
}

// An update: the row taken out of its old class and put into its new one.
QString updateLines(const Database& db, const ItemKind& kind) {
    const QString changed = describedDifferently(db, kind);
    // Both lines carry the same flag, and the OLD line negates the counters. A row moving from
    // class A to B is subtracted from A and added to B; a row staying in its class nets to zero
    // apart from the flag.
    return insertLines() + u"VALUES "_s + lineValues(kind, u"OLD"_s, u"-"_s, changed) + u", "_s +
           lineValues(kind, u"NEW"_s, {}, changed);
}

QString triggerName(const ItemKind& kind, const QString& what) {
    return counterTriggerName(kTotals, kind, what);
}

void createTables(Database& db) {
    const Dialect& d = db.dialect();
    const QString counters =
        u"[行数] BIGINT, [总量] BIGINT, [总价] NUMERIC(18,2), [在馆] BIGINT, [借出] BIGINT, "
        "[剩余] BIGINT, [借出量] BIGINT, [变动] BIGINT, [单价] NUMERIC(18,2)"_s;
    db.execute(u"CREATE TABLE [%1] ([表名] %2 NOT NULL, [分类号] TEXT, %3)"_s.arg(
        kTotals, d.textType(50), counters));
    db.execute(u"CREATE TABLE [%1] ([序号] %2, [表名] %3 NOT NULL, [分类号] TEXT, %4)"_s.arg(
        kChanges, d.keyColumnType(), d.textType(50), counters));
    db.execute(u"CREATE TABLE [%1] ([表名] %2 NOT NULL, [种类条件] TEXT NOT NULL, [分类号] TEXT "
               "NOT NULL, [种类] BIGINT, [变动] BIGINT)"_s.arg(kKinds, d.textType(50)));
}

void createSqliteTriggers(Database& db, const ItemKind& kind) {
    // Dropped first so that remaking over existing triggers does not fail on CREATE.
    for (const QString& t : kCounterTriggers)
        db.execute(u"DROP TRIGGER IF EXISTS [%1]"_s.arg(triggerName(kind, t)));
    db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3 VALUES %4; END"_s.arg(
        triggerName(kind, kCounterTriggers[0]), kind.itemTable, insertLines(),
        lineValues(kind, u"NEW"_s, {}, u"1"_s)));
    db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3 VALUES %4; END"_s.arg(
        triggerName(kind, kCounterTriggers[1]), kind.itemTable, insertLines(),
        lineValues(kind, u"OLD"_s, u"-"_s, u"1"_s)));
    // updateEvent limits this trigger to updates that change a counted or describing column, so
    // other updates add no lines.
    db.execute(u"CREATE TRIGGER [%1] %2 BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[2]), updateEvent(db, kind), updateLines(db, kind)));
}

// Whole statements add one line per class for all the rows they insert or delete; an update
// adds two lines per row whose counted or describing columns changed.
void createPostgresTriggers(Database& db, const ItemKind& kind) {
    // An emptied table: no counters, and no remembered counts of kinds.
    createPostgresCounterTriggers(
        db, kind, kTotals,
        [&](const QString& sign, const QString& rows) {
            // `rows` is the statement's transition table: one line per class number, with sums
            // signed by `sign` ("-" for deletes).
            return insertLines() +
                   u"SELECT %1, [r].[%2], %3 FROM [%4] AS [r] GROUP BY [r].[%2]"_s.arg(
                       literal(kind.itemTable), kind.classColumn,
                       summedLine(kind, sign).join(u", "_s), rows);
        },
        updateLines(db, kind),
        u"DELETE FROM [%1] WHERE [表名]=%4; DELETE FROM [%2] WHERE [表名]=%4; "
        "DELETE FROM [%3] WHERE [表名]=%4"_s.arg(kChanges, kTotals, kKinds,
                                                 literal(kind.itemTable)));
}

// The counters afresh from the whole table; the lines so far are in them, and what was
// remembered against the old counts of changes is forgotten.
void recount(Database& db, const ItemKind& kind) {
    // The kind's lines are cleared because the recount already covers every row they describe.
    // 分类种类 is cleared because its rows are keyed on a count of changes that restarts here.
    for (const QString& t : {kChanges, kTotals, kKinds})
        db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(t), {kind.itemTable});
    QStringList sums = summedLine(kind, {});
    // 变动 starts at 0 rather than at the number of rows.
    sums[7] = u"0"_s;
    db.execute(u"INSERT INTO [%1]([表名], [分类号], [%2]) SELECT ?, [r].[%3], %4 FROM [%5] AS [r] "
               "GROUP BY [r].[%3]"_s.arg(kTotals, kCounters.join(u"], ["_s), kind.classColumn,
                                         sums.join(u", "_s), kind.itemTable),
               {kind.itemTable});
}

// Folds the lines into the counters: on PostgreSQL one statement, whose lines deleted are
// exactly those added, while another workstation's fold waits; on SQLite under a savepoint
// that begins with a write, so that the lines read are the latest.
void fold(Database& db, const ItemKind& kind) {
    QStringList set, sums, columns;
    for (const QString& c : kCounters) {
        // The stored value plus the summed lines, with coalesce so that a NULL on either side
        // counts as 0.
        set << u"[%1] = coalesce([%2].[%1], 0) + coalesce([s].[%1], 0)"_s.arg(c, kTotals);
        sums << u"sum([%1]) AS [%1]"_s.arg(c);
        columns << u"[s].[%1]"_s.arg(c);
    }
    const QString same = nullSafeEquals(db);
    Transaction tx(db);
    if (db.isPostgres()) {
        // EXCLUSIVE mode makes another fold, or any write to 分类合计, wait until commit, while plain
        // reads go on.
        db.execute(u"LOCK TABLE [%1] IN EXCLUSIVE MODE"_s.arg(kTotals));
        // In one statement: delete the kind's lines, sum them per class, update the classes
        // already stored, and insert the classes no update reached. The three parameters are the
        // item table for each part.
        db.execute(
            u"WITH [gone] AS (DELETE FROM [%1] WHERE [表名]=? RETURNING *), [s] AS (SELECT "
            "[分类号], %3 FROM [gone] GROUP BY [分类号]), [up] AS (UPDATE [%2] SET %4 FROM [s] "
            "WHERE [%2].[表名]=? AND [%2].[分类号] %6 [s].[分类号] RETURNING [%2].[分类号]) "
            "INSERT INTO [%2]([表名], [分类号], [%5]) SELECT ?, [s].[分类号], %7 FROM [s] WHERE "
            "NOT EXISTS (SELECT 1 FROM [up] WHERE [up].[分类号] %6 [s].[分类号])"_s.arg(
                kChanges, kTotals, sums.join(u", "_s), set.join(u", "_s), kCounters.join(u"], ["_s),
                same, columns.join(u", "_s)),
            {kind.itemTable, kind.itemTable, kind.itemTable});
        tx.commit();
        return;
    }
    db.execute(u"DELETE FROM [%1] WHERE [序号]<0"_s.arg(kChanges));
    // The highest line now bounds each step below, so the lines summed are exactly the lines
    // deleted.
    const qint64 last = db.scalar(u"SELECT max([序号]) FROM [%1] WHERE [表名]=?"_s.arg(kChanges),
                                  {kind.itemTable}, 0)
                            .toLongLong();
    const QVariantList params{kind.itemTable, last};
    // Classes that so far appear only in lines get an empty totals row first, so the UPDATE … FROM
    // below has a row to add to; IS matches NULL class numbers.
    db.execute(u"INSERT INTO [%1]([表名], [分类号]) SELECT DISTINCT [c].[表名], [c].[分类号] FROM "
               "[%2] [c] WHERE [c].[表名]=? AND [c].[序号]<=? AND NOT EXISTS (SELECT 1 FROM [%1] "
               "[t] WHERE [t].[表名]=[c].[表名] AND [t].[分类号] IS [c].[分类号])"_s.arg(kTotals,
                                                                                         kChanges),
               params);
    db.execute(u"UPDATE [%1] SET %2 FROM (SELECT [分类号], %3 FROM [%4] WHERE [表名]=? AND "
               "[序号]<=? GROUP BY [分类号]) [s] WHERE [%1].[表名]=? AND [%1].[分类号] IS "
               "[s].[分类号]"_s.arg(kTotals, set.join(u", "_s), sums.join(u", "_s), kChanges),
               params + QVariantList{kind.itemTable});
    db.execute(u"DELETE FROM [%1] WHERE [表名]=? AND [序号]<=?"_s.arg(kChanges), params);
    tx.commit();
}

bool hasClassTotals(const Database& db) {
    if (db.isPostgres())
        return db
            .scalar(u"SELECT to_regclass(?) IS NOT NULL AND to_regclass(?) IS NOT NULL AND "
                    "to_regclass(?) IS NOT NULL"_s,
                    {u'"' + kTotals + u'"', u'"' + kChanges + u'"', u'"' + kKinds + u'"'})
            .toBool();
    // The three names are distinct, so a count of 3 means each of them exists.
    return db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                     "(?, ?, ?)"_s,
                     {kTotals, kChanges, kKinds}, 0)
               .toInt() == 3;
}

// Whether the kind's table has its triggers: a kind registered after the library was made
// (or a table whose triggers were taken away) has counters that say nothing.
bool hasTriggers(const Database& db, const ItemKind& kind) {
    // Only the update trigger is looked for, standing for all three.
    const QString name = triggerName(kind, kCounterTriggers[2]);
    if (db.isPostgres())
        return db.scalar(
                     u"SELECT count(*) FROM pg_trigger WHERE tgname=? AND tgrelid=to_regclass(?)"_s,
                     {name, u'"' + kind.itemTable + u'"'}, 0)
                   .toInt() > 0;
    return db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name=?"_s,
                     {name}, 0)
               .toInt() > 0;
}

// The classes' totals with the pending lines added in, and how many lines are pending across all
// classes.
struct Read {
    QList<ClassNumberTotals> classes;
    qint64 lines = 0;
};

Read read(const Database& db, const ItemKind& kind) {
    QStringList summed;
    for (const QString& c : kCounters)
        summed << u"sum([%1])"_s.arg(c);
    const QString columns = u"[分类号], ["_s + kCounters.join(u"], ["_s) + u']';
    Read out;
    for (const QSqlRecord& r :
         db.rows(u"SELECT [分类号], %1, sum([n]) FROM (SELECT %2, 0 AS [n] FROM [%3] WHERE "
                 "[表名]=? UNION ALL SELECT %2, 1 AS [n] FROM [%4] WHERE [表名]=?) [a] GROUP BY "
                 "[分类号]"_s.arg(summed.join(u", "_s), columns, kTotals, kChanges),
                 {kind.itemTable, kind.itemTable})) {
        ClassNumberTotals c;
        c.classNumber = r.value(0);
        ClassTotals& t = c.totals;
        t.rows = r.value(1).toLongLong();
        t.holdings = r.value(2).toLongLong();
        t.value = Money::fromVariant(r.value(3));
        t.onShelf = r.value(4).toLongLong();
        t.lent = r.value(5).toLongLong();
        t.remaining = r.value(6).toLongLong();
        t.lentCopies = r.value(7).toLongLong();
        t.changes = r.value(8).toLongLong();
        t.prices = Money::fromVariant(r.value(9));
        out.lines += r.value(10).toLongLong();
        out.classes << c;
    }
    return out;
}

// A kind grouped by any column in volatileColumns is never remembered.
bool rememberable(const ItemKind& kind, const QStringList& kindColumns) {
    const QStringList excluded = volatileColumns(kind);
    return std::none_of(kindColumns.cbegin(), kindColumns.cend(),
                        [&](const QString& c) { return containsName(excluded, c); });
}

} // namespace

void ClassTotals::add(const ClassTotals& o) {
    rows += o.rows;
    holdings += o.holdings;
    // Money has no compound addition here, so value and prices are reassigned.
    value = value + o.value;
    prices = prices + o.prices;
    onShelf += o.onShelf;
    lent += o.lent;
    remaining += o.remaining;
    lentCopies += o.lentCopies;
    changes += o.changes;
}

bool keepsClassTotals(const ItemKind& kind) {
    return keepsTotals(kind) && !kind.classColumn.isEmpty() &&
           !kind.classStatistics.title.isEmpty();
}

std::optional<QList<ClassNumberTotals>> classTotals(const Database& db, const ItemKind& kind) {
    if (!keepsClassTotals(kind) || !hasClassTotals(db) || !hasTriggers(db, kind))
        return std::nullopt;
    Read r = read(db, kind);
    // Folding runs only outside the caller's transaction, because fold opens and commits its own.
    // If it fails, the unfolded read is still a correct sum.
    if (r.lines > kFoldAfter && !db.inTransaction()) {
        // A login that may not write them reads them unfolded.
        try {
            fold(const_cast<Database&>(db), kind);
            r = read(db, kind);
        } catch (const DatabaseError&) {
        }
    }
    return r.classes;
}

std::optional<qint64> rememberedClassKinds(const Database& db, const ItemKind& kind,
                                           const QStringList& kindColumns, const QString& code,
                                           qint64 changes) {
    if (!rememberable(kind, kindColumns))
        return std::nullopt;
    // A remembered number serves only for the same columns joined by commas (compared exactly) and
    // the same count of changes. A NULL result, meaning no such row, gives none.
    const QVariant kinds = db.scalar(
        u"SELECT [种类] FROM [%1] WHERE [表名]=? AND [种类条件]=? AND [分类号]=? AND [变动]=?"_s
            .arg(kKinds),
        {kind.itemTable, kindColumns.join(u','), code, changes});
    return kinds.isNull() ? std::nullopt : std::optional(kinds.toLongLong());
}

void rememberClassKinds(const Database& db, const ItemKind& kind, const QStringList& kindColumns,
                        const QString& code, qint64 changes, qint64 kinds) {
    // Skipped inside the caller's transaction. Its own transaction replaces the single row per
    // table, columns and class, and errors are swallowed.
    if (!rememberable(kind, kindColumns) || db.inTransaction())
        return;
    const QVariantList key{kind.itemTable, kindColumns.join(u','), code};
    try {
        Transaction tx(const_cast<Database&>(db));
        db.execute(u"DELETE FROM [%1] WHERE [表名]=? AND [种类条件]=? AND [分类号]=?"_s.arg(kKinds),
                   key);
        db.execute(u"INSERT INTO [%1]([表名], [种类条件], [分类号], [变动], [种类]) VALUES "
                   "(?, ?, ?, ?, ?)"_s.arg(kKinds),
                   key + QVariantList{changes, kinds});
        tx.commit();
    } catch (const DatabaseError&) {
        // Not remembered: counted again next time.
    }
}

QString classTotalsInsertTrigger(const ItemKind& kind) {
    return keepsClassTotals(kind) ? triggerName(kind, kCounterTriggers[0]) : QString();
}

void addClassTotalsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    // For a bulk insert made with the insert trigger lifted: one line per class for the rows whose
    // key lies past afterKey, each row counted as one change.
    db.execute(insertLines() +
                   u"SELECT %1, [r].[%2], %3 FROM [%4] AS [r] WHERE [r].[%5] > ? GROUP BY "
                   "[r].[%2]"_s.arg(literal(kind.itemTable), kind.classColumn,
                                    summedLine(kind, {}).join(u", "_s), kind.itemTable,
                                    kind.keyColumn),
               {afterKey});
}

QStringList ensureClassTotals(Database& db) {
    QStringList made;
    Transaction tx(db);
    // When any of the three tables is missing, all three are dropped and made again, so that
    // totals, lines and remembered kinds always start together.
    if (!hasClassTotals(db)) {
        for (const QString& t : {kTotals, kChanges, kKinds})
            db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(t));
        createTables(db);
        made << kTotals << kChanges << kKinds;
    }
    // Replaces the triggers of each kept kind whose item table exists and recounts it, inside the
    // same transaction.
    remakeKindCounters(db, keptKinds(), createSqliteTriggers, createPostgresTriggers, recount);
    if (db.isPostgres())
        grantAsItemTables(db, {kTotals, kChanges, kKinds}, true);
    tx.commit();
    return made;
}

void dropClassTotals(Database& db) {
    Transaction tx(db);
    // The triggers go first, since each of them appends to 分类合计变动, which is dropped next.
    dropCounterTriggers(db, keptKinds(), kTotals);
    for (const QString& t : {kTotals, kChanges, kKinds})
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(t));
    tx.commit();
}

bool isClassTotalsTable(const QString& table) {
    // Compared regardless of case, as both engines compare table names.
    return table.compare(kTotals, Qt::CaseInsensitive) == 0 ||
           table.compare(kChanges, Qt::CaseInsensitive) == 0 ||
           table.compare(kKinds, Qt::CaseInsensitive) == 0;
}

} // namespace cangshu
