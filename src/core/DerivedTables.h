#pragma once
#include "Database.h"

#include <QStringList>
#include <functional>

namespace cangshu {

// The tables this system derives from the library's and keeps in step by triggers: the text
// index (SearchIndex.h), the catalogue's counters (CatalogueTotals.h), the counters per class
// number (ClassTotals.h), the counts of kinds of the whole catalogue (KindCounts.h) and of each
// top-level class (ClassKindCounts.h) and the lines of the lending rankings (RankingLines.h).
// They are ours, not the library's: the schema's creation and its upgrade make them (and fill them
// from the item tables), and a restore makes them again rather than taking them from a backup.

// Makes what is missing, replaces triggers and functions with the current ones and fills what
// is new or out of step. Returns the tables made or filled now.
QStringList ensureDerivedTables(Database& db);
// Fills every one afresh from the item tables (after other data was brought in).
void rebuildDerivedTables(Database& db);
// Only a connection that may change the schema (mayChangeSchema) drops and makes them: a
// workstation's login on a server leaves the owner's as they are, and their triggers keep
// them in step.
void dropDerivedTables(Database& db);
// Whether the table is one of them (or a part the engine made for one).
bool isDerivedTable(const QString& table);

// PostgreSQL: vacuums and analyses tables filled now, outside any transaction: until then no
// page of theirs is marked all-visible, and a count over a table's index alone reads its rows.
void vacuumFilledTables(Database& db, const QStringList& tables);

struct ItemKind;

// Rows added in bulk to a kind's item table (an import) inside the caller's transaction. On
// SQLite the derived tables' insert triggers, which do their work a row at a time, are lifted
// while the rows go in; finish() writes what they would have written for all the rows added
// since, a statement each, and puts them back. SQLite has one writer and changes its schema
// inside the transaction: no other connection ever sees the triggers gone, and a transaction
// that ends without finish() rolls them back with the rows. When at least as many rows are
// coming (expectedRows) as the table holds, its indexes that enforce nothing (not unique) are
// lifted too and made again by finish(): SQLite builds an index from sorted keys many times
// faster than it adds the same keys one by one. On a server, where changing the schema would
// lock the table against every workstation, nothing is lifted and the triggers do their work;
// so too outside a transaction.
class BulkItemInsert {
public:
    BulkItemInsert(Database& db, const ItemKind& kind, qint64 expectedRows = 0);
    BulkItemInsert(const BulkItemInsert&) = delete;
    BulkItemInsert& operator=(const BulkItemInsert&) = delete;
    // Call before the transaction commits, after the last row.
    void finish();

private:
    struct Lifted {
        QString createSql;
        std::function<void(Database&, const ItemKind&, qint64)> catchUp;
    };
    Database& m_db;
    const ItemKind& m_kind;
    void liftIndexes(qint64 expectedRows);

    qint64 m_afterKey = 0;
    QList<Lifted> m_lifted;
    QStringList m_liftedIndexes; // their CREATE INDEX statements
};

// Drops a trigger of the item table if there is one and, on PostgreSQL, the function of the
// same name that it ran.
void dropItemTrigger(const Database& db, const QString& itemTable, const QString& name);

// PostgreSQL: the settings every trigger function of these tables runs with. No JIT: the
// planner takes the text functions' sets for thousands of rows, rates a statement of a few
// hundred as dear and compiles its plan, which costs a batch of an import many times the work.
QString triggerFunctionSettings();

// PostgreSQL: gives the roles that may read the book table the right to read these tables and,
// with write, those that may change it the right to change them, so that the workstations'
// and the web's roles reach tables an upgrade made after their grants.
void grantAsItemTables(const Database& db, const QStringList& tables, bool write);

} // namespace cangshu
