#pragma once
#include "Database.h"

#include <QStringList>

namespace cangshu {

// The tables this system derives from the library's and keeps in step by triggers: the text
// index (SearchIndex.h), the catalogue's counters (CatalogueTotals.h) and the lines of the
// lending rankings (RankingLines.h). They are ours, not
// the library's: the schema's creation and its upgrade make them (and fill them from the item
// tables), and a restore makes them again rather than taking them from a backup.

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

// Drops a trigger of the item table if there is one and, on PostgreSQL, the function of the
// same name that it ran.
void dropItemTrigger(const Database& db, const QString& itemTable, const QString& name);

// PostgreSQL: gives the roles that may read the book table the right to read these tables and,
// with write, those that may change it the right to change them, so that the workstations'
// and the web's roles reach tables an upgrade made after their grants.
void grantAsItemTables(const Database& db, const QStringList& tables, bool write);

} // namespace cangshu
