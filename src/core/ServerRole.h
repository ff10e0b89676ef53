#pragma once
#include "Database.h"

#include <QList>
#include <functional>
#include <optional>

namespace cangshu {

// The PostgreSQL role the workstations log in as: no superuser, no right to create anything,
// only reading and writing the library's own tables (and their key sequences) in this
// database. The first library of a server takes this name; see applicationRoleOf.
inline const QString kApplicationRole = QStringLiteral("cangshu_app");

// A role name of one library database: plain + "_" + the database's name (a digest of it when
// the name is long or not plain lower-case letters, digits and "_").
QString perLibraryRoleName(const QString& plain, const QString& database);

// The workstations' and the web catalogue's roles of the library database db is connected to.
// Roles belong to the whole server: the first library takes the plain names (kApplicationRole,
// kWebRole); a library set up where a plain role already serves another gets a role of its own
// (perLibraryRoleName), so that one library's logins cannot read another library's readers.
QString applicationRoleOf(const Database& db);
QString webRoleOf(const Database& db);
// The other databases of the server that the role was granted to connect to: libraries it
// serves besides this one (set up before each library had roles of its own).
QStringList otherDatabasesServed(const Database& db, const QString& role);

// Creates the role when missing and grants it the library's tables; true when it was created
// now. Run by the database's owner after the tables exist. With a password, a role created
// now logs in with it (a role that was there keeps its own).
bool grantApplicationRole(const Database& db, const QString& role = kApplicationRole,
                          const QString& password = {});

// The login under which SQL typed by an operator runs on the server: a role of this database
// alone that may only read the library's tables (not the operators' tables, not a password
// column) and nothing else, so that the server itself refuses whatever the text reaches for
// beyond them. Its password is kept in the table kServerLoginsTable, which the workstations'
// role can read and this role cannot.
struct ServerLogin {
    QString role;
    QString password;
};
inline const QString kServerLoginsTable = QStringLiteral("数据库角色");
// The operator-SQL role's name for a database ("cangshu_query_<database>").
QString operatorSqlRoleName(const QString& database);

// The stored login of one purpose ("operator-sql"); none when it was never set up.
std::optional<ServerLogin> storedServerLogin(const Database& db, const QString& purpose);

// Creates the operator-SQL role of this database when it or its stored login is missing (with
// a fresh password, stored) and gives it exactly its rights on the tables there now; true
// when a new login was made. Needs the right to create roles and to grant on the tables (the
// owner, or a superuser); throws DatabaseError otherwise.
bool setUpOperatorSqlRole(Database& db, ServerLogin* login = nullptr);
inline const QString kOperatorSqlPurpose = QStringLiteral("operator-sql");

// The keys of the workstations' and the web catalogue's roles among them.
inline const QString kApplicationRoleKey = QStringLiteral("application");
inline const QString kWebRoleKey = QStringLiteral("web");

// The roles that `init --server` and `upgrade` set up on a server library, in order, so that
// a further program with a role of its own is one more entry.
struct ServerRoleSetUp {
    QString key;         // "operator-sql", "application", "web"
    QString role;        // the role's name
    QString description; // for the command's report
    // Sets the role up; true when it was created now.
    std::function<bool(Database&)> setUp;
};
// The roles of the library db is connected to (applicationRoleOf, webRoleOf); the passwords
// are those of the workstations' and the web catalogue's roles when created now.
QList<ServerRoleSetUp> serverRoles(const Database& db, const QString& applicationPassword = {},
                                   const QString& webPassword = {});

// Whether the connected role may set the roles up (a superuser, or a role that may create
// roles and owns the library's tables).
bool maySetUpServerRoles(const Database& db);

// A random password of letters and digits, from the system's secure source.
QString randomPassword();

// The PostgreSQL role of the readers' web catalogue (cangshu-web), with only what it needs:
// reading the catalogue, the readers with their loans, returns, reservations and return
// requests, the reader types and the settings it applies; adding and removing reservations
// and the reserved copy's 在馆状态; adding return requests; a renewal's dates and count; the
// readers' web passwords. Nothing of the operators (管理员, userlogin), nothing else written.
// With a password, a role created now logs in with it (a role that was there keeps its own).
inline const QString kWebRole = QStringLiteral("cangshu_web");
bool grantWebRole(const Database& db, const QString& role = kWebRole, const QString& password = {});

// The web catalogue's role as an upgrade brings it to a library that lacks it, for the home
// whose configuration is iniFile: created with a fresh password that is written into the
// configuration ([web] sa, pw), so that the web catalogue logs in as it. A configuration that
// names a web login already keeps it (or a home without one), and a role created then has no
// password, as the library may give it one. Run inside the caller's transaction: when the
// configuration cannot be written it throws DatabaseError, and the role goes with the rollback.
struct WebRoleSetUp {
    bool created = false;      // the role was created now
    bool loginWritten = false; // its name and password were written into the configuration
};
WebRoleSetUp grantWebRoleForHome(const Database& db, const QString& iniFile, const QString& role);

} // namespace cangshu
