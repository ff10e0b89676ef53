#pragma once
#include "core/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace cangshu {

struct ToolRun {
    bool ok = false;
    QByteArray output;
    QString error;
};

// Runs one of the PostgreSQL client programs (pg_dump, pg_restore, psql) with the connected
// database's password; one that connects takes "--dbname=" + db.connectionString() among its
// args. The program ends with us: a killed backup leaves no pg_dump behind still writing.
ToolRun runPgTool(const Database& db, const QString& program, const QStringList& args);

// The same, handing the program's output to onLine line by line (without the line's end) as it
// comes instead of keeping it; onLine returning false stops the program. A line longer than
// maxLine stops it too, with the reason in error. ok only when the program and every line
// went well.
ToolRun streamPgTool(const Database& db, const QString& program, const QStringList& args,
                     const std::function<bool(const QByteArray&)>& onLine, qsizetype maxLine);

} // namespace cangshu
