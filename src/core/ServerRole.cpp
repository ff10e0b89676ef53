#include "ServerRole.h"

namespace cangshu {

bool grantApplicationRole(const Database& db, const QString& role) {
    const auto exists = [&] {
        return db.scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}, 0)
                   .toInt() > 0;
    };
    bool created = false;
    if (!exists()) {
        // Roles belong to the whole server: another database's init may create it meanwhile.
        QString error;
        created = db.tryExecute(QStringLiteral("CREATE ROLE \"%1\" LOGIN NOSUPERUSER NOCREATEDB "
                                               "NOCREATEROLE NOREPLICATION")
                                    .arg(role),
                                {}, &error);
        if (!created && !exists())
            throw DatabaseError(error, QStringLiteral("CREATE ROLE"));
    }
    const QString database = db.scalar(QStringLiteral("select current_database()")).toString();
    const QString schema = db.scalar(QStringLiteral("select current_schema()")).toString();
    // Identifiers cannot be bound; these come from the server itself, quoted.
    const auto quoted = [](QString name) {
        return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    for (const QString& grant :
         {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2"),
          QStringLiteral("GRANT USAGE ON SCHEMA %3 TO %2"),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %3 TO %2"),
          QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %3 TO %2")})
        db.execute(grant.arg(quoted(database), quoted(role), quoted(schema)));
    return created;
}

} // namespace cangshu
