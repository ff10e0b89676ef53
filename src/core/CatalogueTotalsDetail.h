#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <QStringList>
#include <functional>

// What the catalogue's counters and the class counters build their triggers from.
namespace cangshu::totals {

// The lines of changes a reader leaves unfolded; past them, the reader folds them in.
inline constexpr int kFoldAfter = 1000;

// Text as an SQL string literal.
QString literal(QString text);
// Columns whose changes never touch a count of kinds worth remembering: the desks' and the
// marks'.
QStringList volatileColumns(const ItemKind& kind);
// Whether the list holds the name, regardless of case (a table's or a column's).
bool containsName(const QStringList& list, const QString& name);
// The item table's columns whose changes count as changes of the catalogue's description.
QStringList describingColumns(const Database& db, const ItemKind& kind);
// One row's counters ("NEW"/"OLD"): rows, copies, value, on the shelf, lent, remaining, lent
// copies and last `changed`, whether the description changed.
QStringList rowCounters(const ItemKind& kind, const QString& row, const QString& changed);
// The update trigger's columns and WHEN: a counter's column or a describing one changed.
QString updateEvent(const Database& db, const ItemKind& kind);
// An update trigger's columns and WHEN: one of these columns changed (see rowChanged).
QString updateEventOf(const Database& db, const ItemKind& kind, const QStringList& columns);
// The WHEN of a row update trigger whose UPDATE OF names these columns: on SQLite one of them
// changed; on PostgreSQL the row changed. The server reads a trigger's condition again, and
// compiles it, for every statement that updates the table, and a condition naming each of thirty
// columns cost a desk's lend or return about a tenth of its server time; so there the whole rows
// are compared. An update that names one of the columns and changes only others then fires the
// trigger as well, which then does nothing that counts: its changes add up to nothing, or it
// queues a row to be read again as it is.
QString rowChanged(const Database& db, const QStringList& columns);

// The triggers of a kind's counters, named "<prefix>_<item table>_<what>": inserted, deleted,
// updated and (PostgreSQL only: a TRUNCATE fires no row or delete trigger) emptied.
inline const QStringList kCounterTriggers{QStringLiteral("增"), QStringLiteral("删"),
                                          QStringLiteral("改")};
inline const QString kTruncateTrigger = QStringLiteral("清");
QString counterTriggerName(const QString& prefix, const ItemKind& kind, const QString& what);

// Makes them on PostgreSQL: statement triggers on inserts and deletes whose body is
// statementBody(sign, transition table) ("-" for deletes), a row trigger on the updates of
// updateOn (updateEvent's when empty), and one on TRUNCATE.
void createPostgresCounterTriggers(
    const Database& db, const ItemKind& kind, const QString& prefix,
    const std::function<QString(const QString& sign, const QString& rows)>& statementBody,
    const QString& updateBody, const QString& truncateBody, const QString& updateOn = {});

// The kinds whose counters are kept, in the order of ItemKind::all().
QList<const ItemKind*> kindsKeeping(bool (*keeps)(const ItemKind&));

// Replaces the triggers of each kind whose item table exists with the current ones and counts
// the kind afresh.
using KindStep = void (*)(Database&, const ItemKind&);
void remakeKindCounters(Database& db, const QList<const ItemKind*>& kinds,
                        KindStep createSqliteTriggers, KindStep createPostgresTriggers,
                        KindStep recount);

// Whether these columns include one the desks change (a count of kinds by them is not kept).
bool changedByDesks(const ItemKind& kind, const QStringList& columns);
// The kind key of a row ("NEW", "OLD" or a table's alias): one text, equal for two rows
// exactly when grouping by the kind columns puts them together.
QString kindKey(const Database& db, const ItemKind& kind, const QStringList& columns,
                const QString& row);
// The tables of counts of kinds (KindCounts, ClassKindCounts): made where missing (all of them
// again when one is), each kind's counts made afresh by `remake` for the stored 种类条件, and on
// a server granted as the item tables. Returns the tables made now.
QStringList ensureCountsOfKinds(Database& db, const QStringList& tables,
                                void (*createTables)(Database&),
                                void (*remake)(Database&, const ItemKind&, const QStringList&),
                                const QList<const ItemKind*>& kinds);
// Drops their triggers (named from triggerPrefix) and the tables.
void dropCountsOfKinds(Database& db, const QStringList& tables, const QString& triggerPrefix,
                       const QList<const ItemKind*>& kinds);
// Drops their triggers and forgets the kinds' counts, for a generator that makes them after.
void forgetCountsOfKinds(Database& db, const QStringList& tables, const QString& triggerPrefix,
                         const QList<const ItemKind*>& kinds);
// Whether all these tables exist.
bool hasTables(const Database& db, const QStringList& tables);
// Whether two kind conditions (column names joined by commas) name the same columns: names are
// told apart regardless of case, as both engines do (PostgreSQL lists them folded).
inline bool sameColumns(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
// Inside a transaction that counts the item table afresh: makes other writers wait from here to
// the commit, so that no row goes uncounted. SQLite's transaction begins with a write;
// PostgreSQL locks the table against writes (its readers go on).
void holdWritersOf(const Database& db, const QString& itemTable);

// Drops them (and their functions) from the item tables of the kinds.
void dropCounterTriggers(const Database& db, const QList<const ItemKind*>& kinds,
                         const QString& prefix);

} // namespace cangshu::totals
