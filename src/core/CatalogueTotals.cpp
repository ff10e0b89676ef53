/*
 * Keeps each kind's catalogue counters current without summing the whole item table on every read.
 * Triggers on each item table append delta lines to 目录合计变动. 目录合计 holds one row per table with the
 * folded counters and a remembered count of kinds. A reader adds the pending lines to that row and
 * folds them in once they exceed kFoldAfter. The totals helpers build counter expressions,
 * triggers and checks from a table-name prefix and per-kind step functions, and
 * ensureCatalogueTotals applies them to every kept kind inside one transaction.
 */
#include "CatalogueTotals.h"
#include "CatalogueTotalsDetail.h"
#include "DerivedTables.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace totals {

// Doubles each single quote and wraps the text in quotes, so O'Neil becomes 'O''Neil'. Trigger
// bodies embed the table name this way because they cannot take bound parameters.
QString literal(QString text) {
    return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
}

// Columns whose changes never touch a count of kinds worth remembering: the desks' and the
// marks' (a kind condition naming one is counted afresh every time).
QStringList volatileColumns(const ItemKind& kind) {
    QStringList out{kind.statusColumn, kind.stockColumn, kind.lendCountColumn, u"选中"_s,
                    u"收藏次数"_s};
    if (!kind.pictureColumn.isEmpty())
        out << kind.pictureColumn;
    return out;
}

// SQL identifiers match regardless of case, so the column lists are compared the same way.
bool containsName(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

// The item table's columns whose changes count as changes of the catalogue's description.
QStringList describingColumns(const Database& db, const ItemKind& kind) {
    QStringList out;
    const QStringList excluded = volatileColumns(kind);
    // The key column is also left out, so only descriptive columns remain.
    for (const QString& c : db.columns(kind.itemTable))
        if (!containsName(excluded, c) && c.compare(kind.keyColumn, Qt::CaseInsensitive) != 0)
            out << c;
    return out;
}

// Returns one SQL expression per counter, in kCounters order, for the row named by row (NEW, OLD
// or r). The last expression is the caller's changed text. A row with total 3, price 20, status 借出
// and stock 1 gives 1, 3, 60, 0, 1, 1, 2. A NULL column makes its expression NULL, and callers
// coalesce or sum it.
QStringList rowCounters(const ItemKind& kind, const QString& row, const QString& changed) {
    const auto c = [&](const QString& column) { return row + u".["_s + column + u']'; };
    return {u"1"_s,
            c(kind.totalColumn),
            c(kind.priceColumn) + u" * "_s + c(kind.totalColumn),
            u"CASE WHEN %1 = '在馆' THEN 1 ELSE 0 END"_s.arg(c(kind.statusColumn)),
            u"CASE WHEN %1 = '借出' THEN 1 ELSE 0 END"_s.arg(c(kind.statusColumn)),
            c(kind.stockColumn),
            c(kind.totalColumn) + u" - "_s + c(kind.stockColumn),
            changed};
}

// The update trigger's columns and WHEN: a counter's column or a describing one changed.
QString updateEvent(const Database& db, const ItemKind& kind) {
    // The counted columns come first, and describing columns are appended only when not already
    // listed, so no column is named twice in UPDATE OF.
    QStringList columns{kind.totalColumn, kind.priceColumn, kind.statusColumn, kind.stockColumn};
    for (const QString& c : describingColumns(db, kind))
        if (!containsName(columns, c))
            columns << c;
    return updateEventOf(db, kind, columns);
}

// UPDATE OF makes the trigger fire only for statements that set one of these columns. The WHEN
// clause then skips rows whose values did not actually differ.
QString updateEventOf(const Database& db, const ItemKind& kind, const QStringList& columns) {
    QStringList bracketed;
    for (const QString& c : columns)
        bracketed << u'[' + c + u']';
    return u"AFTER UPDATE OF %1 ON [%2] FOR EACH ROW WHEN (%3)"_s.arg(
        bracketed.join(u", "_s), kind.itemTable, rowChanged(db, columns));
}

// PostgreSQL compares the whole row, so any column difference passes. SQLite checks only the
// listed columns with IS NOT, which treats two NULLs as equal and NULL against a value as a
// difference.
QString rowChanged(const Database& db, const QStringList& columns) {
    if (db.isPostgres())
        return u"OLD IS DISTINCT FROM NEW"_s;
    QStringList differs;
    for (const QString& c : columns)
        differs << u"OLD.[%1] IS NOT NEW.[%1]"_s.arg(c);
    return differs.join(u" OR "_s);
}

// For example, prefix 目录合计, table books and what X give 目录合计_books_X. Each trigger function has
// the same name as its trigger.
QString counterTriggerName(const QString& prefix, const ItemKind& kind, const QString& what) {
    return prefix + u'_' + kind.itemTable + u'_' + what;
}

// Makes, for one kind, a plpgsql function and trigger for each event. Insert and delete triggers
// fire per statement over a transition table named prefix_新行 or prefix_旧行. statementBody receives
// the sign, empty for insert and "-" for delete, and that table's name. The update trigger fires
// per row with updateBody. An empty updateOn selects updateEvent's columns and WHEN.
void createPostgresCounterTriggers(
    const Database& db, const ItemKind& kind, const QString& prefix,
    const std::function<QString(const QString& sign, const QString& rows)>& statementBody,
    const QString& updateBody, const QString& truncateBody, const QString& updateOn) {
    const auto name = [&](const QString& what) { return counterTriggerName(prefix, kind, what); };
    const QString function =
        u"CREATE OR REPLACE FUNCTION [%1]() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path FROM CURRENT "_s +
        triggerFunctionSettings() + u" AS $f$ BEGIN %2; RETURN NULL; END $f$"_s;
    // The same name is used twice: once for the trigger and once for the function it executes.
    const QString create = u"CREATE OR REPLACE TRIGGER [%1] %2 EXECUTE FUNCTION [%1]()"_s;
    const struct {
        QString name, sign, rows, event;
    } statements[] = {{kCounterTriggers[0], {}, prefix + u"_新行"_s, u"INSERT"_s},
                      {kCounterTriggers[1], u"-"_s, prefix + u"_旧行"_s, u"DELETE"_s}};
    for (const auto& s : statements) {
        db.execute(function.arg(name(s.name), statementBody(s.sign, s.rows)));
        db.execute(create.arg(
            name(s.name),
            u"AFTER %1 ON [%2] REFERENCING %3 TABLE AS [%4] FOR EACH STATEMENT"_s.arg(
                s.event, kind.itemTable, s.event == u"INSERT"_s ? u"NEW"_s : u"OLD"_s, s.rows)));
    }
    // The update trigger is dropped and created afresh, while the other triggers are replaced in
    // place.
    db.execute(function.arg(name(kCounterTriggers[2]), updateBody));
    db.execute(
        u"DROP TRIGGER IF EXISTS [%1] ON [%2]"_s.arg(name(kCounterTriggers[2]), kind.itemTable));
    db.execute(create.arg(name(kCounterTriggers[2]),
                          updateOn.isEmpty() ? updateEvent(db, kind) : updateOn));
    db.execute(function.arg(name(kTruncateTrigger), truncateBody));
    db.execute(create.arg(name(kTruncateTrigger),
                          u"AFTER TRUNCATE ON [%1] FOR EACH STATEMENT"_s.arg(kind.itemTable)));
}

// Drops every counter trigger and the truncate trigger, under the given prefix, for each listed
// kind.
void dropCounterTriggers(const Database& db, const QList<const ItemKind*>& kinds,
                         const QString& prefix) {
    for (const ItemKind* kind : kinds)
        for (const QString& t : kCounterTriggers + QStringList{kTruncateTrigger})
            dropItemTrigger(db, kind->itemTable, counterTriggerName(prefix, *kind, t));
}

// Keeps other writers out of the item table until the transaction ends. PostgreSQL uses a lock
// mode that conflicts with row writes and with itself. On SQLite, a delete that matches no row
// still takes the database's write lock.
void holdWritersOf(const Database& db, const QString& itemTable) {
    if (db.isPostgres())
        db.execute(u"LOCK TABLE [%1] IN SHARE ROW EXCLUSIVE MODE"_s.arg(itemTable));
    else
        db.execute(u"DELETE FROM [%1] WHERE 0"_s.arg(itemTable));
}

// True only when every named table exists. PostgreSQL resolves each double-quoted name with
// to_regclass, keeping case and Chinese names. SQLite compares the count of matching sqlite_master
// tables with the list's size.
bool hasTables(const Database& db, const QStringList& tables) {
    if (db.isPostgres()) {
        QStringList found;
        QVariantList names;
        for (const QString& t : tables) {
            found << u"to_regclass(?) IS NOT NULL"_s;
            names << u'"' + t + u'"';
        }
        return db.scalar(u"SELECT "_s + found.join(u" AND "_s), names).toBool();
    }
    QVariantList names;
    for (const QString& t : tables)
        names << t;
    return db.scalar(
                 u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN (%1)"_s.arg(
                     QStringList(tables.size(), u"?"_s).join(u", "_s)),
                 names, 0)
               .toInt() == tables.size();
}

QList<const ItemKind*> kindsKeeping(bool (*keeps)(const ItemKind&)) {
    QList<const ItemKind*> out;
    for (const ItemKind* k : ItemKind::all())
        if (keeps(*k))
            out << k;
    return out;
}

// Kinds whose item table is absent are skipped. Each other kind gets the engine's triggers and is
// then recounted, so the counters start in step with its triggers.
void remakeKindCounters(Database& db, const QList<const ItemKind*>& kinds,
                        KindStep createSqliteTriggers, KindStep createPostgresTriggers,
                        KindStep recount) {
    for (const ItemKind* kind : kinds) {
        if (!db.hasTable(kind->itemTable))
            continue;
        (db.isPostgres() ? createPostgresTriggers : createSqliteTriggers)(db, *kind);
        recount(db, *kind);
    }
}

} // namespace totals

namespace {

using namespace totals;

const QString kTotals = u"目录合计"_s;
const QString kChanges = u"目录合计变动"_s;

// The counters, in the column order of both tables.
const QStringList kCounters{u"行数"_s, u"总量"_s, u"总价"_s,   u"在馆"_s,
                            u"借出"_s, u"剩余"_s, u"借出量"_s, u"变动"_s};

QList<const ItemKind*> keptKinds() {
    return kindsKeeping(keepsTotals);
}

// The counters over a set of rows ("FROM [t]") as one line's values.
QStringList summedCounters(const ItemKind& kind, const QString& sign) {
    // The first value is a signed count(*), the middle ones signed sums, and the last an unsigned
    // count(*). Deleting 3 rows holding 5 copies gives -3, -5, and so on, ending with 3.
    const QStringList one = rowCounters(kind, u"r"_s, u"1"_s);
    QStringList out;
    // A row gone is a change of the description too: the last counter only ever grows, so
    // that one row added and another removed never look like no change at all.
    for (qsizetype i = 0; i < one.size(); ++i)
        out << (i + 1 == one.size() ? u"count(*)"_s
                : i == 0            ? sign + u"count(*)"_s
                                    : sign + u"sum("_s + one[i] + u')');
    return out;
}

// The values must leave a %1 for the 表名 column. The final arg fills it with the quoted table name,
// because the earlier three-argument arg does not rescan the text it inserts.
QString insertLine(const ItemKind& kind, const QString& values) {
    return u"INSERT INTO [%1]([表名], [%2]) %3"_s.arg(kChanges, kCounters.join(u"], ["_s), values)
        .arg(literal(kind.itemTable));
}

// What an update changed, as one line: the differences, and whether the description changed.
QString updateValues(const Database& db, const ItemKind& kind) {
    // The first value is 0 because an update neither adds nor removes a row. Each middle value is
    // new minus old. Lending a 在馆 row whose stock goes from 2 to 1 gives 在馆 -1, 借出 +1, 剩余 -1, 借出量
    // +1, and 变动 0, since status and stock are not describing columns.
    QStringList differs;
    const QString op = db.isPostgres() ? u"IS DISTINCT FROM"_s : u"IS NOT"_s;
    for (const QString& c : describingColumns(db, kind))
        differs << u"OLD.[%1] %2 NEW.[%1]"_s.arg(c, op);
    // With no describing columns, the flag is a constant 0 rather than an empty CASE.
    const QString changed = differs.isEmpty()
                                ? u"0"_s
                                : u"CASE WHEN %1 THEN 1 ELSE 0 END"_s.arg(differs.join(u" OR "_s));
    const QStringList before = rowCounters(kind, u"OLD"_s, {}),
                      after = rowCounters(kind, u"NEW"_s, {});
    QStringList values{u"0"_s};
    for (qsizetype i = 1; i + 1 < kCounters.size(); ++i)
        values << u"coalesce(%1, 0) - coalesce(%2, 0)"_s.arg(after[i], before[i]);
    values << changed;
    return u"VALUES (%1, "_s + values.join(u", "_s) + u')';
}

QString triggerName(const ItemKind& kind, const QString& what) {
    return counterTriggerName(kTotals, kind, what);
}

// 目录合计 has one row per item table keyed by 表名, plus the remembered kind count (种类), its column
// list (种类条件) and the 变动 value it was counted at. In 目录合计变动, 序号 takes the dialect's key type and
// orders the lines for folding on SQLite.
void createTables(Database& db) {
    const Dialect& d = db.dialect();
    db.execute(u"CREATE TABLE [%1] ([表名] %2 PRIMARY KEY, [行数] BIGINT, [总量] BIGINT, [总价] "
               "NUMERIC(18,2), [在馆] BIGINT, [借出] BIGINT, [剩余] BIGINT, [借出量] BIGINT, "
               "[变动] BIGINT, [种类] BIGINT, [种类条件] TEXT, [种类变动] BIGINT)"_s.arg(
                   kTotals, d.textType(50)));
    db.execute(u"CREATE TABLE [%1] ([序号] %2, [表名] %3 NOT NULL, [行数] BIGINT, [总量] BIGINT, "
               "[总价] NUMERIC(18,2), [在馆] BIGINT, [借出] BIGINT, [剩余] BIGINT, [借出量] "
               "BIGINT, [变动] BIGINT)"_s.arg(kChanges, d.keyColumnType(), d.textType(50)));
}

// The old triggers are dropped first because SQLite has no CREATE OR REPLACE TRIGGER. The insert
// line carries the new row's counters with 变动 1. The delete line carries the old row's counters
// negated.
void createSqliteTriggers(Database& db, const ItemKind& kind) {
    for (const QString& t : kCounterTriggers)
        db.execute(u"DROP TRIGGER IF EXISTS [%1]"_s.arg(triggerName(kind, t)));
    db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[0]), kind.itemTable,
        insertLine(kind,
                   u"VALUES (%1, "_s + rowCounters(kind, u"NEW"_s, u"1"_s).join(u", "_s) + u')')));
    QStringList negated;
    for (const QString& c : rowCounters(kind, u"OLD"_s, {}))
        negated << u"-("_s + c + u')';
    negated.last() = u"1"_s; // the description changed: the count only grows
    db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[1]), kind.itemTable,
        insertLine(kind, u"VALUES (%1, "_s + negated.join(u", "_s) + u')')));
    db.execute(u"CREATE TRIGGER [%1] %2 BEGIN %3; END"_s.arg(
        triggerName(kind, kCounterTriggers[2]), updateEvent(db, kind),
        insertLine(kind, updateValues(db, kind))));
}

// Whole statements add one line for all the rows they insert or delete; an update adds a
// line per row whose counted or describing columns changed.
void createPostgresTriggers(Database& db, const ItemKind& kind) {
    // An emptied table: counters at nought, and the remembered count of kinds forgotten.
    QStringList zero;
    // Every counter except 变动 is reset, so the change count keeps growing across a truncate.
    for (qsizetype i = 0; i + 1 < kCounters.size(); ++i)
        zero << u"[%1] = 0"_s.arg(kCounters[i]);
    createPostgresCounterTriggers(
        db, kind, kTotals,
        [&](const QString& sign, const QString& rows) {
            // Without HAVING, an aggregate over an empty transition table would still yield one
            // row. With it, a statement that inserts or deletes nothing adds no line.
            return insertLine(kind, u"SELECT %1, "_s + summedCounters(kind, sign).join(u", "_s) +
                                        u" FROM [%1] AS [r] HAVING count(*) > 0"_s.arg(rows));
        },
        insertLine(kind, updateValues(db, kind)),
        u"DELETE FROM [%1] WHERE [表名]=%3; UPDATE [%2] SET %4, [种类]=NULL WHERE [表名]=%3"_s.arg(
            kChanges, kTotals, literal(kind.itemTable), zero.join(u", "_s)));
}

// The counters afresh from the whole table; the lines so far are in them.
void recount(Database& db, const ItemKind& kind) {
    // Pending lines are deleted first, since the fresh sums already include them. The new totals
    // row starts with 变动 at 0 and no remembered kind count.
    db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(kChanges), {kind.itemTable});
    db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(kTotals), {kind.itemTable});
    QStringList sums = summedCounters(kind, {});
    sums.last() = u"0"_s;
    db.execute(u"INSERT INTO [%1]([表名], [%2]) SELECT ?, %3 FROM [%4] AS [r]"_s.arg(
                   kTotals, kCounters.join(u"], ["_s), sums.join(u", "_s), kind.itemTable),
               {kind.itemTable});
}

// lines is the number of pending lines not yet folded.
struct Read {
    CatalogueTotals totals;
    qint64 lines = 0;
    QVariant kinds, kindCondition, kindChanges;
};

// Each counter is the totals row's value plus the sum of the pending lines. For example, 100 rows
// and pending lines of +1, +1 and -1 give 101. The result is none when the table has no totals
// row. Columns 0 to 7 are the counters, 8 the line count, and 9 to 11 the kind memory.
std::optional<Read> read(const Database& db, const ItemKind& kind) {
    QStringList added, summed;
    for (const QString& c : kCounters) {
        added << u"coalesce([b].[%1], 0) + coalesce([d].[%1], 0)"_s.arg(c);
        summed << u"sum([%1]) AS [%1]"_s.arg(c);
    }
    const auto r = db.row(
        u"SELECT %1, coalesce([d].[n], 0), [b].[种类], [b].[种类条件], [b].[种类变动] FROM [%2] "
        "[b] LEFT JOIN (SELECT [表名], %3, count(*) AS [n] FROM [%4] WHERE [表名]=? GROUP BY "
        "[表名]) [d] ON [d].[表名]=[b].[表名] WHERE [b].[表名]=?"_s.arg(
            added.join(u", "_s), kTotals, summed.join(u", "_s), kChanges),
        {kind.itemTable, kind.itemTable});
    if (!r)
        return std::nullopt;
    Read out;
    CatalogueTotals& t = out.totals;
    t.rows = r->value(0).toLongLong();
    t.holdings = r->value(1).toLongLong();
    t.value = Money::fromVariant(r->value(2));
    t.onShelf = r->value(3).toLongLong();
    t.lent = r->value(4).toLongLong();
    t.remaining = r->value(5).toLongLong();
    t.lentCopies = r->value(6).toLongLong();
    t.changes = r->value(7).toLongLong();
    out.lines = r->value(8).toLongLong();
    out.kinds = r->value(9);
    out.kindCondition = r->value(10);
    out.kindChanges = r->value(11);
    return out;
}

// Folds the lines into the counters, as one change: on PostgreSQL one statement, whose lines
// deleted are exactly those added (another workstation folding at the same time finds them
// gone); on SQLite under a savepoint that begins with a write, so that the lines read are
// the latest.
void fold(const Database& db, const ItemKind& kind) {
    QStringList set, sums;
    for (const QString& c : kCounters) {
        set << u"[%1] = coalesce([%2].[%1], 0) + coalesce([s].[%1], 0)"_s.arg(c, kTotals);
        sums << u"sum([%1]) AS [%1]"_s.arg(c);
    }
    if (db.isPostgres()) {
        db.execute(u"WITH [gone] AS (DELETE FROM [%1] WHERE [表名]=? RETURNING *) UPDATE [%2] SET "
                   "%3 FROM (SELECT %4 FROM [gone]) [s] WHERE [%2].[表名]=?"_s.arg(
                       kChanges, kTotals, set.join(u", "_s), sums.join(u", "_s)),
                   {kind.itemTable, kind.itemTable});
        return;
    }
    db.execute(u"SAVEPOINT [合计]"_s);
    try {
        // The write comes before the max is read. Both the sum and the delete below stop at that
        // same 序号, so they fold exactly the same lines.
        db.execute(u"DELETE FROM [%1] WHERE [序号]<0"_s.arg(kChanges));
        const qint64 last =
            db.scalar(u"SELECT max([序号]) FROM [%1] WHERE [表名]=?"_s.arg(kChanges),
                      {kind.itemTable}, 0)
                .toLongLong();
        db.execute(u"UPDATE [%1] SET %2 FROM (SELECT %3 FROM [%4] WHERE [表名]=? AND [序号]<=?) "
                   "[s] WHERE [%1].[表名]=?"_s.arg(kTotals, set.join(u", "_s), sums.join(u", "_s),
                                                   kChanges),
                   {kind.itemTable, last, kind.itemTable});
        db.execute(u"DELETE FROM [%1] WHERE [表名]=? AND [序号]<=?"_s.arg(kChanges),
                   {kind.itemTable, last});
    } catch (const DatabaseError&) {
        db.tryExecute(u"ROLLBACK TO [合计]"_s);
        db.tryExecute(u"RELEASE [合计]"_s);
        throw;
    }
    db.execute(u"RELEASE [合计]"_s);
}

// Asked at every list of a whole catalogue: one cheap look at the catalog.
bool hasTotals(const Database& db) {
    if (db.isPostgres())
        return db
            .scalar(u"SELECT to_regclass(?) IS NOT NULL AND to_regclass(?) IS NOT NULL"_s,
                    {u'"' + kTotals + u'"', u'"' + kChanges + u'"'})
            .toBool();
    return db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN (?, ?)"_s,
                     {kTotals, kChanges}, 0)
               .toInt() == 2;
}

} // namespace

// Counters are kept only for kinds with stock counts, a status column and a price column.
bool keepsTotals(const ItemKind& kind) {
    return kind.hasStockCounts() && !kind.statusColumn.isEmpty() && !kind.priceColumn.isEmpty();
}

// Folding is skipped inside a caller's transaction. The answer is the same either way, because
// read already adds the pending lines.
std::optional<CatalogueTotals> catalogueTotals(const Database& db, const ItemKind& kind) {
    if (!keepsTotals(kind) || !hasTotals(db))
        return std::nullopt;
    std::optional<Read> r = read(db, kind);
    if (r && r->lines > kFoldAfter && !db.inTransaction()) {
        fold(db, kind);
        r = read(db, kind);
    }
    return r ? std::optional(r->totals) : std::nullopt;
}

// The memory is keyed by the column list joined with commas (for example 作者,出版社) and by the 变动
// value at counting time. It is used only while the list and 变动 both still match.
qint64 rememberedKindCount(const Database& db, const ItemKind& kind, const QStringList& kindColumns,
                           const std::function<qint64()>& count) {
    const QStringList excluded = volatileColumns(kind);
    // Any transaction, a missing totals table, or a column that changes without a 变动 line makes
    // every call count afresh.
    const bool rememberable =
        keepsTotals(kind) && !db.inTransaction() && hasTotals(db) &&
        std::none_of(kindColumns.cbegin(), kindColumns.cend(),
                     [&](const QString& c) { return containsName(excluded, c); });
    if (!rememberable)
        return count();
    const QString condition = kindColumns.join(u',');
    const std::optional<Read> before = read(db, kind);
    if (!before)
        return count();
    if (!before->kinds.isNull() && before->kindCondition.toString() == condition &&
        before->kindChanges.toLongLong() == before->totals.changes)
        return before->kinds.toLongLong();
    const qint64 kinds = count();
    // Remembered only when no description changed while it was counted: the count is then
    // that of this number of changes.
    const std::optional<Read> after = read(db, kind);
    // The write uses tryExecute, so a failure to remember still returns the count.
    if (after && after->totals.changes == before->totals.changes)
        db.tryExecute(
            u"UPDATE [%1] SET [种类]=?, [种类条件]=?, [种类变动]=? WHERE [表名]=?"_s.arg(kTotals),
            {kinds, condition, before->totals.changes, kind.itemTable});
    return kinds;
}

// Empty for kinds whose counters are not kept.
QString totalsInsertTrigger(const ItemKind& kind) {
    return keepsTotals(kind) ? triggerName(kind, kCounterTriggers[0]) : QString();
}

// Adds one line covering every row keyed past afterKey. For example, 500 new rows give a line with
// 行数 500 and 变动 500. When no row lies past afterKey, HAVING adds nothing.
void addTotalsOfRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    db.execute(
        insertLine(kind, u"SELECT %1, "_s + summedCounters(kind, {}).join(u", "_s) +
                             u" FROM [%1] AS [r] WHERE [r].[%2] > ? HAVING count(*) > 0"_s.arg(
                                 kind.itemTable, kind.keyColumn)),
        {afterKey});
}

// Runs in one transaction. If either table is missing, both are dropped and made anew. Triggers
// and counters are always remade for every kept kind. The result is empty when both tables already
// existed.
QStringList ensureCatalogueTotals(Database& db) {
    QStringList made;
    Transaction tx(db);
    if (!hasTotals(db)) {
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kTotals));
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kChanges));
        createTables(db);
        made << kTotals << kChanges;
    }
    remakeKindCounters(db, keptKinds(), createSqliteTriggers, createPostgresTriggers, recount);
    if (db.isPostgres())
        grantAsItemTables(db, {kTotals, kChanges}, true);
    tx.commit();
    return made;
}

// The triggers are dropped before the tables, so no remaining trigger writes to a missing table.
void dropCatalogueTotals(Database& db) {
    Transaction tx(db);
    dropCounterTriggers(db, keptKinds(), kTotals);
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kTotals));
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kChanges));
    tx.commit();
}

// The match ignores case, like the database's table names.
bool isCatalogueTotalsTable(const QString& table) {
    return table.compare(kTotals, Qt::CaseInsensitive) == 0 ||
           table.compare(kChanges, Qt::CaseInsensitive) == 0;
}

} // namespace cangshu
