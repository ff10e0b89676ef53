#include "DerivedTables.h"
#include "CatalogueTotals.h"
#include "ItemKind.h"
#include "RankingLines.h"
#include "SearchIndex.h"
#include "ServerRole.h"

namespace cangshu {

using namespace Qt::StringLiterals;

QStringList ensureDerivedTables(Database& db) {
    Transaction tx(db);
    QStringList made = ensureSearchIndex(db);
    made << ensureCatalogueTotals(db);
    made << ensureRankingLines(db);
    tx.commit();
    return made;
}

void rebuildDerivedTables(Database& db) {
    Transaction tx(db);
    rebuildSearchIndex(db);
    ensureCatalogueTotals(db); // counts afresh every time
    rebuildRankingLines(db);
    tx.commit();
}

void dropDerivedTables(Database& db) {
    Transaction tx(db);
    dropSearchIndex(db);
    dropCatalogueTotals(db);
    dropRankingLines(db);
    tx.commit();
}

bool isDerivedTable(const QString& table) {
    return isSearchIndexTable(table) || isCatalogueTotalsTable(table) || isRankingLinesTable(table);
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
