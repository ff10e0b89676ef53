#pragma once
#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cangshu {

// One thing the upgrade looked at: a table, a column, a column type, an index or the cover
// folder, and what became of it.
struct UpgradeItem {
    enum class Outcome { Applied, AlreadyThere, Failed };

    int step = 0;   // 1 to 29; 0 for the indexes and the cover folder
    QString target; // "书籍资料.馆藏地", "申请归还", "bookpic/x", ...
    Outcome outcome = Outcome::AlreadyThere;
    QString error; // the engine's text when it failed

    QString describe() const;
};

struct UpgradeReport {
    QList<UpgradeItem> items;
    // What the upgrade found and leaves to the database's owner (a role one library shares
    // with another), for the command's report.
    QStringList notes;

    // True when nothing failed: only then may the caller say "升级成功！".
    bool ok() const;
    QList<UpgradeItem> applied() const;
    QList<UpgradeItem> failures() const;
};

// Brings a database made by an earlier release up to the current schema: the 29 steps,
// each guarded on its own (a missing column is added on its own, with its back-fill only
// when it was added now), then the indexes of the current schema and the folder
// bookpic/x under the home (skipped when homeRoot is empty). Safe to run any number of
// times: what is already there is left alone.
UpgradeReport upgradeSchema(Database& db, const QString& homeRoot);

// The version of the schema this program builds and upgrades to. Raise it whenever a release
// adds to the schema (its own tables included): a database records in 结构版本 the version it
// was brought up to, so that a start-up finds out with one read whether anything is to do.
// 2: the class counters and the grouping indexes; 3: the text index's character pairs on a
// server; 4: a server's trigger functions without JIT, the pairs found through the vectors;
// 5: the kept counts of kinds; 6: on a server, each field's own position in the vectors and the
// pairs' field weights; 7: the kept counts of kinds per top-level class.
inline constexpr int kSchemaVersion = 7;
inline const QString kSchemaVersionTable = QStringLiteral("结构版本");

// The version the database records; 0 when it records none (made before versions were kept).
int storedSchemaVersion(const Database& db);
// Whether this connection may create tables and change the library's (on PostgreSQL the owner
// of the tables, or a member of its role, with the right to create in the schema).
bool mayChangeSchema(const Database& db);

// Creates the table of recorded versions where it is missing.
void createSchemaVersionTable(Database& db);
// Records that the database has the current schema; false when it already said so.
bool recordSchemaVersion(Database& db);

// What a start-up found of the database's schema and did about it.
struct SchemaCheck {
    enum class State {
        Current,            // nothing to do
        Upgraded,           // brought up to date now
        NeedsAdministrator, // behind, and this connection may not change the schema
        Failed,             // the upgrade did not complete
    };
    State state = State::Current;
    QString message; // for the operator, when not Current
    UpgradeReport report;
};

// Brings a database that records an older version up to the current schema, as
// upgradeSchema does; costs one read when it is current. On PostgreSQL two workstations
// starting at once upgrade one after the other.
SchemaCheck bringSchemaUpToDate(Database& db, const QString& homeRoot);

// What the upgrade puts into a table it creates (the seeded pages) and into a column it adds
// to rows that exist: a restore of an older backup fills them in the same way.
void fillCreatedTable(Database& db, const QString& table);
void fillAddedColumn(Database& db, const QString& table, const QString& column);

} // namespace cangshu
