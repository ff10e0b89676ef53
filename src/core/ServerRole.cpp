/*
 * Sets up the PostgreSQL login roles of a library database: the workstations' role, the web
 * catalogue's role and a read-only role for SQL that operators type. Role names come from
 * perLibraryRoleName. libraryRole keeps a role that already holds rights here, or else takes the
 * plain name while no role of either name exists. createLoginRole tolerates another session
 * creating the same role at the same time, and setPassword hashes through libpq before the
 * password reaches the server. serverRoles lists the set-ups in order, and maySetUpServerRoles
 * tells whether the connected login can run them.
 */
#include "ServerRole.h"
#include "SqlNames.h"

#include "Config.h"
#include "ItemKind.h"
#include "OperatorSqlDetail.h"
#include "PostgresNative.h"
#include "Schema.h"
#include "SearchIndex.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cangshu {

namespace {

// The name is a bound parameter, compared with rolname in pg_roles.
bool roleExists(const Database& db, const QString& role) {
    return db.scalar(u"select count(*) from pg_roles where rolname=?"_s, {role}, 0).toInt() > 0;
}

// Creates a login role with no attribute beyond logging in; true when it was created now.
bool createLoginRole(const Database& db, const QString& role) {
    if (roleExists(db, role))
        return false;
    // Roles belong to the whole server: another database's init may create it meanwhile.
    QString error;
    // A role name cannot be bound as a parameter, so it is written in as a quoted identifier. The
    // statement grants only LOGIN.
    if (db.tryExecute(u"CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                      "NOBYPASSRLS"_s.arg(quotedIdentifier(role)),
                      {}, &error))
        return true;
    // A failed CREATE after which the role exists means another session made it. That counts as
    // not created now; any other failure throws with the server's message.
    if (!roleExists(db, role))
        throw DatabaseError(error, u"CREATE ROLE"_s);
    return false;
}

// The password goes to the server already hashed, so that no log of statements holds it.
void setPassword(const Database& db, const QString& role, const QString& password) {
    PGconn* conn = postgresConnection(db);
    const QByteArray user = role.toUtf8(), plain = password.toUtf8();
    // With a null algorithm, libpq follows the server's password_encryption setting. The result is
    // allocated by libpq and is freed with PQfreemem once it has been copied into text.
    char* hashed =
        conn ? PQencryptPasswordConn(conn, plain.constData(), user.constData(), nullptr) : nullptr;
    if (!hashed)
        throw DatabaseError(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                                 : u"no PostgreSQL connection"_s,
                            u"ALTER ROLE"_s);
    QString text = QString::fromUtf8(hashed);
    PQfreemem(hashed);
    // ALTER ROLE takes no bound parameter for the password, so single quotes are doubled in the
    // literal: a'b becomes 'a''b'.
    db.execute(
        u"ALTER ROLE %1 PASSWORD '%2'"_s.arg(quotedIdentifier(role), text.replace(u'\'', u"''"_s)));
}

QString currentDatabase(const Database& db) {
    return db.scalar(u"select current_database()"_s).toString();
}

QString currentSchema(const Database& db) {
    return db.scalar(u"select current_schema()"_s).toString();
}

// The stored logins: the workstations' role reads them (it opens the operator-SQL login).
void ensureLoginsTable(const Database& db) {
    db.execute(
        u"CREATE TABLE IF NOT EXISTS [%1] ([用途] VARCHAR(50) PRIMARY KEY, "
        "[角色] VARCHAR(63) NOT NULL, [密码] VARCHAR(100) NOT NULL)"_s.arg(kServerLoginsTable));
    // The grant is made only when the application role already exists. A role created later gets
    // this table through grantApplicationRole's grant on all tables.
    if (const QString app = applicationRoleOf(db); roleExists(db, app))
        db.execute(u"GRANT SELECT ON [%1] TO %2"_s.arg(kServerLoginsTable, quotedIdentifier(app)));
}

// Exactly the rights of the operator-SQL role: what it had is taken first, so that a table
// or column that became unreadable since is unreadable now.
void grantOperatorSqlRights(const Database& db, const QString& role) {
    const QString r = quotedIdentifier(role), schema = quotedIdentifier(currentSchema(db));
    db.execute(u"REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2"_s.arg(schema, r));
    db.execute(u"REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2"_s.arg(schema, r));
    db.execute(
        u"GRANT CONNECT ON DATABASE %1 TO %2"_s.arg(quotedIdentifier(currentDatabase(db)), r));
    db.execute(u"GRANT USAGE ON SCHEMA %1 TO %2"_s.arg(schema, r));
    // The rules decide which tables are left out entirely, such as the operators' own tables.
    const operator_sql::Rules rules = operator_sql::rulesFor(db);
    for (const QString& table : db.tables()) {
        if (!rules.tableAllowed(table))
            continue;
        QStringList readable;
        bool all = true;
        // Take a table with columns 读者编号 and 密码, where 密码 is a password column: all becomes false
        // and readable is [读者编号], so only that column is granted. A table whose every column is a
        // password column gets no grant.
        for (const QString& c : db.columns(table)) {
            if (operator_sql::Rules::isPasswordColumn(c))
                all = false;
            else
                readable << quotedIdentifier(c);
        }
        if (all)
            db.execute(u"GRANT SELECT ON %1.%2 TO %3"_s.arg(schema, quotedIdentifier(table), r));
        else if (!readable.isEmpty())
            db.execute(u"GRANT SELECT (%1) ON %2.%3 TO %4"_s.arg(readable.join(u", "_s), schema,
                                                                 quotedIdentifier(table), r));
    }
    // A login of its own is read-only and time-limited even outside our path.
    db.execute(u"ALTER ROLE %1 SET default_transaction_read_only = on"_s.arg(r));
    // A plain integer statement_timeout is read by PostgreSQL as milliseconds.
    db.execute(u"ALTER ROLE %1 SET statement_timeout = %2"_s.arg(r).arg(kOperatorSqlMilliseconds));
    // Pinning search_path to the library's schema makes unqualified table names in typed SQL
    // resolve there.
    db.execute(u"ALTER ROLE %1 SET search_path = %2"_s.arg(r, schema));
}

} // namespace

// "lib_2" is plain, so the result is "cangshu_query_lib_2". "Lib2" has an upper-case letter, so
// the suffix is the first 16 hex digits of the SHA-256 of its UTF-8 text. With the prefixes used
// here, the 40-character cap keeps names within PostgreSQL's 63-byte identifier limit.
QString perLibraryRoleName(const QString& plain, const QString& database) {
    const bool plainName =
        !database.isEmpty() && database.size() <= 40 &&
        std::all_of(database.cbegin(), database.cend(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        });
    if (plainName)
        return plain + u'_' + database;
    return plain + u'_' +
           QString::fromLatin1(
               QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex())
               .left(16);
}

// One role per library database: roles are the server's, and the stored password of one
// database must not be renewed by another's set-up.
QString operatorSqlRoleName(const QString& database) {
    return perLibraryRoleName(u"cangshu_query"_s, database);
}

namespace {

// Whether the role holds a right on a table of this database's schema: a role of this library.
bool servesThisLibrary(const Database& db, const QString& role) {
    // aclexplode lists each grant on a relation of the current schema. Any privilege of the role
    // counts, and a relation with no explicit grants adds no rows.
    return db
        .scalar(u"select exists (select 1 from pg_class c join pg_namespace n on n.oid = "
                "c.relnamespace cross join lateral aclexplode(c.relacl) a where n.nspname = "
                "current_schema() and a.grantee = (select oid from pg_roles where rolname = ?))"_s,
                {role}, false)
        .toBool();
}

// The role that serves this library already; else the plain name while no library has it.
QString libraryRole(const Database& db, const QString& plain) {
    // For a database lib2, the role cangshu_app is kept if it already holds rights here. If it
    // exists but serves another library, the result is cangshu_app_lib2. If neither name exists
    // yet, the result is cangshu_app.
    const QString own = perLibraryRoleName(plain, currentDatabase(db));
    for (const QString& role : {own, plain})
        if (servesThisLibrary(db, role))
            return role;
    return roleExists(db, own) || roleExists(db, plain) ? own : plain;
}

} // namespace

QString applicationRoleOf(const Database& db) {
    return libraryRole(db, kApplicationRole);
}

QString webRoleOf(const Database& db) {
    return libraryRole(db, kWebRole);
}

QStringList otherDatabasesServed(const Database& db, const QString& role) {
    QStringList names;
    // The rows are the CONNECT grants on databases other than the current one, sorted by name.
    for (const QSqlRecord& r :
         db.rows(u"select d.datname from pg_database d cross join lateral aclexplode(d.datacl) a "
                 "where a.privilege_type = 'CONNECT' and d.datname <> current_database() and "
                 "a.grantee = (select oid from pg_roles where rolname = ?) order by 1"_s,
                 {role}))
        names << r.value(0).toString();
    return names;
}

QString randomPassword() {
    // The alphabet has 24 upper-case letters, 25 lower-case letters and 8 digits, 57 in all.
    // sizeof minus one leaves out the terminating NUL, and bounded(n) picks an index from 0 to 56.
    static const char alphabet[] =
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"; // none that read alike
    const int n = int(sizeof alphabet) - 1;
    QString out;
    for (int i = 0; i < 32; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
    return out;
}

// The password is set only on a role created now. The grants run every time, because a grant on
// ALL TABLES covers only the tables that exist when it runs.
bool grantApplicationRole(const Database& db, const QString& role, const QString& password) {
    const bool created = createLoginRole(db, role);
    if (created && !password.isEmpty())
        setPassword(db, role, password);
    const QString r = quotedIdentifier(role), schema = quotedIdentifier(currentSchema(db));
    for (const QString& grant :
         {u"GRANT CONNECT ON DATABASE %1 TO %2"_s.arg(quotedIdentifier(currentDatabase(db)), r),
          u"GRANT USAGE ON SCHEMA %1 TO %2"_s.arg(schema, r),
          u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2"_s.arg(schema, r),
          u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2"_s.arg(schema, r)})
        db.execute(grant);
    return created;
}

bool grantWebRole(const Database& db, const QString& role, const QString& password) {
    const bool created = createLoginRole(db, role);
    if (created && !password.isEmpty())
        setPassword(db, role, password);
    const QString who = quotedIdentifier(role), schema = quotedIdentifier(currentSchema(db));
    // Tables are named by their dialect-stored names, qualified with the schema.
    const auto table = [&](const QString& name) {
        return schema + u'.' + quotedIdentifier(db.dialect().storedName(name));
    };
    QStringList grants{
        u"GRANT CONNECT ON DATABASE %1 TO %2"_s.arg(quotedIdentifier(currentDatabase(db)), who),
        u"GRANT USAGE ON SCHEMA %1 TO %2"_s.arg(schema, who)};
    QStringList read{u"读者资料"_s, u"读者类型"_s, u"系统信息"_s, u"参数设置"_s,
                     kReaderPasswordTable};
    for (const ItemKind* k : ItemKind::catalogued()) {
        // Tables already granted are not added to read twice.
        if (!db.hasTable(k->itemTable))
            continue; // a kind whose tables are made later is granted then
        for (const QString& t : {k->itemTable, k->loanTable, k->historyTable, k->reservationTable,
                                 k->returnRequestTable, k->contentsTable})
            if (!t.isEmpty() && !read.contains(t))
                read << t;
        // A kind with reservations lets the web role add and remove them and change only the item
        // table's status column.
        if (!k->reservationTable.isEmpty())
            grants << u"GRANT INSERT, DELETE ON %1 TO %2"_s.arg(table(k->reservationTable), who)
                   << u"GRANT UPDATE (%1) ON %2 TO %3"_s.arg(quotedIdentifier(k->statusColumn),
                                                             table(k->itemTable), who);
        if (!k->returnRequestTable.isEmpty())
            grants << u"GRANT INSERT ON %1 TO %2"_s.arg(table(k->returnRequestTable), who);
        if (k->renewable && !k->desks.renewTitle.isEmpty())
            grants << u"GRANT UPDATE (%1, %2, %3) ON %4 TO %5"_s.arg(
                quotedIdentifier(u"借阅日期"_s), quotedIdentifier(u"应还日期"_s),
                quotedIdentifier(u"已经续借"_s), table(k->loanTable), who);
    }
    // The catalogue's text index, which the search reads.
    for (const QString& t : db.tables())
        if (isSearchIndexTable(t) && !read.contains(t))
            read << t;
    for (const QString& t : std::as_const(read))
        grants << u"GRANT SELECT ON %1 TO %2"_s.arg(table(t), who);
    // The web role may change only the password and its set time in the readers' password table,
    // never other columns.
    grants << u"GRANT UPDATE (%1, %2) ON %3 TO %4"_s.arg(quotedIdentifier(u"密码"_s),
                                                         quotedIdentifier(u"设置时间"_s),
                                                         table(kReaderPasswordTable), who);
    for (const QString& grant : std::as_const(grants))
        db.execute(grant);
    return created;
}

WebRoleSetUp grantWebRoleForHome(const Database& db, const QString& iniFile, const QString& role) {
    // writeLogin is true only when the configuration file exists and [web] sa is empty; a missing
    // file or a named login leaves the role without a password.
    const bool writeLogin =
        QFileInfo::exists(iniFile) &&
        QSettings(iniFile, QSettings::IniFormat).value(u"web/sa"_s).toString().isEmpty();
    const QString password = writeLogin ? randomPassword() : QString();
    WebRoleSetUp done;
    done.created = grantWebRole(db, role, password);
    // Only a role created now gets the fresh password written. An existing role keeps its own
    // password, which this code does not know.
    if (done.created && writeLogin) {
        if (!writeIniValues(iniFile, u"web"_s, {{u"sa"_s, role}, {u"pw"_s, password}}))
            throw DatabaseError(u"无法写入 %1"_s.arg(iniFile), {});
        done.loginWritten = true;
    }
    return done;
}

std::optional<ServerLogin> storedServerLogin(const Database& db, const QString& purpose) {
    // Without the table there is nothing to look up, so the query is not run.
    if (!db.hasTable(kServerLoginsTable))
        return std::nullopt;
    const auto row = db.row(
        u"select [角色], [密码] from [%1] where [用途]=?"_s.arg(kServerLoginsTable), {purpose});
    if (!row)
        return std::nullopt;
    return ServerLogin{row->value(0).toString(), row->value(1).toString()};
}

bool setUpOperatorSqlRole(Database& db, ServerLogin* login) {
    // The table, the role, its stored row and its rights are made in one transaction.
    Transaction tx(db);
    ensureLoginsTable(db);
    const QString role = operatorSqlRoleName(currentDatabase(db));
    const auto stored = storedServerLogin(db, kOperatorSqlPurpose);
    // The login is kept only when the stored row names this database's role and that role exists.
    // After a rename of the database, for example, the names differ, so a new role and password
    // are made.
    const bool keep = stored && stored->role == role && roleExists(db, role);
    const ServerLogin made = keep ? *stored : ServerLogin{role, randomPassword()};
    if (!keep) {
        createLoginRole(db, role);
        setPassword(db, role, made.password);
        // Deleting before inserting leaves exactly one row for the purpose, the primary key.
        db.execute(u"delete from [%1] where [用途]=?"_s.arg(kServerLoginsTable),
                   {kOperatorSqlPurpose});
        db.execute(
            u"insert into [%1] ([用途], [角色], [密码]) values (?, ?, ?)"_s.arg(kServerLoginsTable),
            {kOperatorSqlPurpose, made.role, made.password});
    }
    // The rights are redone even for a kept login, so they match the tables as they are now.
    grantOperatorSqlRights(db, role);
    tx.commit();
    // The caller's login is filled only after the commit succeeds.
    if (login)
        *login = made;
    return !keep;
}

QList<ServerRoleSetUp> serverRoles(const Database& db, const QString& applicationPassword,
                                   const QString& webPassword) {
    // Both names are resolved once, when the list is built, and the lambdas capture them by value.
    const QString application = applicationRoleOf(db), web = webRoleOf(db);
    return {
        // First: the workstations' role reads the stored logins, so the table is there.
        {kOperatorSqlPurpose, operatorSqlRoleName(currentDatabase(db)),
         u"role for SQL typed by operators (reads the library's tables only)"_s,
         [](Database& library) { return setUpOperatorSqlRole(library); }},
        {kApplicationRoleKey, application,
         u"role %1 (rights on the library's tables only)"_s.arg(application),
         [application, applicationPassword](Database& library) {
             return grantApplicationRole(library, application, applicationPassword);
         }},
        // The readers' web catalogue logs in as a role of its own, with only what it needs.
        {kWebRoleKey, web, u"role %1 (the readers' web catalogue)"_s.arg(web),
         [web, webPassword](Database& library) { return grantWebRole(library, web, webPassword); }},
    };
}

namespace {

// The login's standing on the library's tables: superuser, may create roles, owns them.
struct Standing {
    bool superuser = false, createRole = false, owner = false;
};

Standing standing(const Database& db) {
    // to_regclass gets the quoted stored name of the books table. coalesce gives false when that
    // table does not exist, and no row at all comes back when current_user is missing from
    // pg_roles.
    const auto row = db.row(
        u"select r.rolsuper, r.rolcreaterole, coalesce((select pg_get_userbyid(c.relowner) = "
        "current_user from pg_class c where c.oid = to_regclass(?)), false) from pg_roles r "
        "where r.rolname = current_user"_s,
        {u"\"%1\""_s.arg(db.dialect().storedName(ItemKind::books().itemTable))});
    if (!row)
        return {};
    return {row->value(0).toBool(), row->value(1).toBool(), row->value(2).toBool()};
}

} // namespace

bool maySetUpServerRoles(const Database& db) {
    const Standing s = standing(db);
    // A role that can create roles but does not own the books table cannot grant on it, so both
    // are required unless it is a superuser.
    return s.superuser || (s.createRole && s.owner);
}

} // namespace cangshu
