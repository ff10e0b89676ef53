#include "ServerRole.h"

#include "ItemKind.h"
#include "Schema.h"

namespace cangshu {

namespace {

// Identifiers cannot be bound; these come from the server itself or from the schema, quoted.
QString quoted(QString name) {
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Creates the login role when missing; true when it was created now.
bool ensureRole(const Database& db, const QString& role) {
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
    return created;
}

} // namespace

bool grantApplicationRole(const Database& db, const QString& role) {
    const bool created = ensureRole(db, role);
    const QString database = db.scalar(QStringLiteral("select current_database()")).toString();
    const QString schema = db.scalar(QStringLiteral("select current_schema()")).toString();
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

bool grantWebRole(const Database& db, const QString& role) {
    const bool created = ensureRole(db, role);
    const QString database = db.scalar(QStringLiteral("select current_database()")).toString();
    const QString schema = db.scalar(QStringLiteral("select current_schema()")).toString();
    const QString who = quoted(role);
    const auto table = [&](const QString& name) {
        return quoted(schema) + u'.' + quoted(db.dialect().storedName(name));
    };
    QStringList grants{
        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(quoted(database), who),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(quoted(schema), who)};
    QStringList read{QStringLiteral("读者资料"), QStringLiteral("读者类型"),
                     QStringLiteral("系统信息"), QStringLiteral("参数设置"), kReaderPasswordTable};
    for (const ItemKind* k : ItemKind::catalogued()) {
        for (const QString& t : {k->itemTable, k->loanTable, k->historyTable, k->reservationTable,
                                 k->returnRequestTable, k->contentsTable})
            if (!t.isEmpty() && !read.contains(t))
                read << t;
        if (!k->reservationTable.isEmpty()) {
            grants << QStringLiteral("GRANT INSERT, DELETE ON %1 TO %2")
                          .arg(table(k->reservationTable), who)
                   << QStringLiteral("GRANT UPDATE (%1) ON %2 TO %3")
                          .arg(quoted(k->statusColumn), table(k->itemTable), who);
        }
        if (!k->returnRequestTable.isEmpty())
            grants << QStringLiteral("GRANT INSERT ON %1 TO %2")
                          .arg(table(k->returnRequestTable), who);
        if (k->renewable && !k->desks.renewTitle.isEmpty())
            grants << QStringLiteral("GRANT UPDATE (%1, %2, %3) ON %4 TO %5")
                          .arg(quoted(QStringLiteral("借阅日期")),
                               quoted(QStringLiteral("应还日期")),
                               quoted(QStringLiteral("已经续借")), table(k->loanTable), who);
    }
    for (const QString& t : std::as_const(read))
        grants << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table(t), who);
    grants << QStringLiteral("GRANT UPDATE (%1, %2) ON %3 TO %4")
                  .arg(quoted(QStringLiteral("密码")), quoted(QStringLiteral("设置时间")),
                       table(kReaderPasswordTable), who);
    for (const QString& grant : std::as_const(grants))
        db.execute(grant);
    return created;
}

} // namespace cangshu
