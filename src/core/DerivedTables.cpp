#include "DerivedTables.h"
#include "CatalogueTotals.h"
#include "ClassKindCounts.h"
#include "ClassTotals.h"
#include "ItemKind.h"
#include "KindCounts.h"
#include "RankingLines.h"
#include "SearchIndex.h"
#include "ServerRole.h"

namespace cangshu {

using namespace Qt::StringLiterals;

QStringList ensureDerivedTables(Database& db) {
    Transaction tx(db);
    QStringList made = ensureSearchIndex(db);
    made << ensureCatalogueTotals(db);
    made << ensureClassTotals(db);
    made << ensureKindCounts(db);
    made << ensureClassKindCounts(db);
    made << ensureRankingLines(db);
    tx.commit();
    return made;
}

void rebuildDerivedTables(Database& db) {
    Transaction tx(db);
    rebuildSearchIndex(db);
    ensureCatalogueTotals(db); // counts afresh every time
    ensureClassTotals(db);     // so does this
    ensureKindCounts(db);      // and this
    ensureClassKindCounts(db); // and this
    rebuildRankingLines(db);
    tx.commit();
}

void dropDerivedTables(Database& db) {
    Transaction tx(db);
    dropSearchIndex(db);
    dropCatalogueTotals(db);
    dropClassTotals(db);
    dropKindCounts(db);
    dropClassKindCounts(db);
    dropRankingLines(db);
    tx.commit();
}

bool isDerivedTable(const QString& table) {
    return isSearchIndexTable(table) || isCatalogueTotalsTable(table) ||
           isClassTotalsTable(table) || isKindCountsTable(table) || isClassKindCountsTable(table) ||
           isRankingLinesTable(table);
}

BulkItemInsert::BulkItemInsert(Database& db, const ItemKind& kind, qint64 expectedRows)
    : m_db(db), m_kind(kind) {
    if (db.isPostgres() || !db.inTransaction())
        return;
    // A write first, before anything is read, waiting for another workstation's write to end:
    // what follows reads the database as it is now, not as it was when a read of this
    // transaction began (SQLite cannot write from an outdated view; it would fail at once
    // rather than wait). From here on nobody else writes, so the rows added are those whose
    // key lies past the largest now. No such table: nothing to lift.
    if (!db.tryExecute(u"DELETE FROM [%1] WHERE 0"_s.arg(kind.itemTable)))
        return;
    // The rows added are told by their keys, which SQLite gives in order only where the key is
    // the table's row number (INTEGER PRIMARY KEY); a table another program made otherwise
    // keeps its triggers.
    if (db.scalar(u"SELECT count(*) FROM pragma_table_info(?) WHERE name=? AND pk=1 AND "
                  "upper(type)='INTEGER' AND (SELECT count(*) FROM pragma_table_info(?) WHERE "
                  "pk>0)=1"_s,
                  {kind.itemTable, kind.keyColumn, kind.itemTable}, 0)
            .toInt() != 1)
        return;
    const QList<std::pair<QString, std::function<void(Database&, const ItemKind&, qint64)>>>
        triggers{{searchInsertTrigger(kind), indexRowsAfter},
                 {totalsInsertTrigger(kind), addTotalsOfRowsAfter},
                 {classTotalsInsertTrigger(kind), addClassTotalsOfRowsAfter},
                 {kindCountsInsertTrigger(kind), addKindCountsOfRowsAfter},
                 {classKindCountsInsertTrigger(kind), addClassKindCountsOfRowsAfter},
                 {rankingInsertTrigger(kind), queueRankingChangesAfter}};
    m_afterKey =
        db.scalar(u"SELECT max([%1]) FROM [%2]"_s.arg(kind.keyColumn, kind.itemTable), {}, 0)
            .toLongLong();
    for (const auto& [name, catchUp] : triggers) {
        if (name.isEmpty())
            continue;
        const QString sql =
            db.scalar(u"SELECT [sql] FROM sqlite_master WHERE type='trigger' AND name=? AND "
                      "tbl_name=?"_s,
                      {name, kind.itemTable})
                .toString();
        if (sql.isEmpty())
            continue; // not made here (a database that predates it): nothing to catch up
        db.execute(u"DROP TRIGGER [%1]"_s.arg(name));
        m_lifted << Lifted{sql, catchUp};
    }
    liftIndexes(expectedRows);
}

void BulkItemInsert::liftIndexes(qint64 expectedRows) {
    if (expectedRows <= 0)
        return;
    // Counted no further than the rows coming: a large table keeps its indexes.
    const qint64 present =
        m_db.scalar(u"SELECT count(*) FROM (SELECT 1 FROM [%1] LIMIT ?)"_s.arg(m_kind.itemTable),
                    {expectedRows}, expectedRows)
            .toLongLong();
    // Statistics of an index go with it: where someone gathered them, the indexes stay.
    if (present >= expectedRows || m_db.hasTable(u"sqlite_stat1"_s))
        return;
    // Indexes that only speed up reading: a unique one refuses rows, and must do so as each
    // row comes; the engine's own (a key's, a constraint's) have no statement to make them again.
    const QList<QSqlRecord> indexes = m_db.rows(
        u"SELECT m.[name], m.[sql] FROM sqlite_master m JOIN pragma_index_list(?) l ON "
        "l.[name] = m.[name] WHERE m.[type] = 'index' AND m.[sql] IS NOT NULL AND l.[unique] = 0 "
        "AND l.[origin] = 'c'"_s,
        {m_kind.itemTable});
    for (const QSqlRecord& index : indexes) {
        m_db.execute(u"DROP INDEX [%1]"_s.arg(index.value(0).toString()));
        m_liftedIndexes << index.value(1).toString();
    }
}

void BulkItemInsert::finish() {
    for (const QString& createSql : std::as_const(m_liftedIndexes))
        m_db.execute(createSql);
    m_liftedIndexes.clear();
    for (const Lifted& l : std::as_const(m_lifted)) {
        l.catchUp(m_db, m_kind, m_afterKey);
        m_db.execute(l.createSql);
    }
    m_lifted.clear();
}

void vacuumFilledTables(Database& db, const QStringList& tables) {
    // VACUUM cannot run in a transaction, and a failed statement would end the caller's.
    if (!db.isPostgres() || db.inTransaction())
        return;
    for (const QString& table : tables)
        if (db.hasTable(table))
            db.tryExecute(QStringLiteral("VACUUM (ANALYZE) [%1]").arg(table));
}

void dropItemTrigger(const Database& db, const QString& itemTable, const QString& name) {
    if (!db.isPostgres()) {
        db.execute(u"DROP TRIGGER IF EXISTS [%1]"_s.arg(name));
        return;
    }
    if (db.hasTable(itemTable))
        db.execute(u"DROP TRIGGER IF EXISTS [%1] ON [%2]"_s.arg(name, itemTable));
    db.execute(u"DROP FUNCTION IF EXISTS [%1]()"_s.arg(name));
}

QString triggerFunctionSettings() {
    return u"SET jit = off"_s;
}

void grantAsItemTables(const Database& db, const QStringList& tables, bool write) {
    if (!db.isPostgres())
        return;
    // Names as the server prints them (quoted where needed); PUBLIC is grantee 0.
    const auto grantees = [&](const QString& privilege) {
        QStringList out;
        for (const QSqlRecord& r : db.rows(
                 u"SELECT DISTINCT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE "
                 "a.grantee::regrole::text END FROM pg_class c, aclexplode(c.relacl) a "
                 "WHERE c.oid = to_regclass(?) AND a.privilege_type = ? AND a.grantee <> "
                 "c.relowner"_s,
                 {u'"' + db.dialect().storedName(ItemKind::books().itemTable) + u'"', privilege}))
            out << r.value(0).toString();
        return out;
    };
    QList<QPair<QString, QString>> grants;
    for (const QString& g : grantees(u"SELECT"_s))
        grants << QPair(u"SELECT"_s, g);
    if (write)
        for (const QString& g : grantees(u"UPDATE"_s))
            grants << QPair(u"SELECT, INSERT, UPDATE, DELETE"_s, g);
    for (const QString& t : tables)
        for (const auto& [privileges, grantee] : grants)
            db.execute(u"GRANT %1 ON [%2] TO %3"_s.arg(privileges, t, grantee));
}

} // namespace cangshu
