#pragma once
#include "core/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cangshu {

struct ToolRun {
    bool ok = false;
    QByteArray output;
    QString error;
};

// Runs one of the PostgreSQL client programs (pg_dump, pg_restore, psql) against the server
// of the connected database, with its host, port, user and password. The program ends with
// us: a killed backup leaves no pg_dump behind still writing.
ToolRun runPgTool(const Database& db, const QString& program, const QStringList& args);

} // namespace cangshu
