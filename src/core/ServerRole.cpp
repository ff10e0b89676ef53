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
    for (QString grant :
         {QStringLiteral("GRANT CONNECT ON DATABASE $db TO $role"),
          QStringLiteral("GRANT USAGE ON SCHEMA $schema TO $role"),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA $schema TO "
                         "$role"),
          QStringLiteral(
              "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA $schema TO $role")})
        db.execute(grant.replace(QStringLiteral("$db"), quoted(database))
                       .replace(QStringLiteral("$schema"), quoted(schema))
                       .replace(QStringLiteral("$role"), quoted(role)));
    return created;
}

} // namespace cangshu
