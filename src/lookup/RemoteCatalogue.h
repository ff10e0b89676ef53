#pragma once
#include "WebBookItems.h"
#include "core/Database.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace cangshu {

// The tables of the remote catalogue service (bookinfo, NotFind, masterdbqk, z39), for a
// new service database and for tests. Existing tables are left alone.
void createRemoteCatalogue(const Database& remote);
// masterdbqk alone: the master catalogue holds it too.
void createMasterPeriodicals(const Database& db);

// A typed text as a LIKE pattern's literal part (with "escape '\\'"): % and _ match themselves.
QString likeLiteral(QString text);

// The bookinfo columns the lookups read, in the order of the service's select list.
const QStringList& bookinfoColumns();

// Rows of bookinfo with that ISBN (hyphenated forms normalised first). A failing statement
// gives no rows and the engine's message, so the search goes on to the next source.
QList<QVariantMap> bookinfoByIsbn(const Database& remote, const QString& isbn,
                                  QString* error = nullptr);
// Up to 30 rows whose title begins with the text.
QList<QVariantMap> bookinfoByTitle(const Database& remote, const QString& title,
                                   QString* error = nullptr);

// The title search's own check of the typed text: "请输入书名！", "书名太短！" or empty.
QString titleSearchRefusal(const QString& title);

// The book columns a bookinfo row fills, with 种次号 and 索书号 of its class.
QVariantMap bookFromBookinfo(const Database& library, const QVariantMap& row);

// Adds records found on the Z39.50 server to bookinfo, all in one transaction. Returns
// false with the engine's message when it failed (then none was added).
bool uploadToBookinfo(Database& remote, const QList<WebBookItem>& items, QString* error = nullptr);

// Reports an ISBN that no source knew. Returns false with the message on failure.
bool reportNotFound(const Database& remote, const QString& isbn, const QDateTime& when,
                    QString* error = nullptr);

// Rows of masterdbqk with that ISSN, for the periodical editor's chooser.
QList<QVariantMap> masterPeriodicalsByIssn(const Database& remote, const QString& issn,
                                           QString* error = nullptr);
// Up to 10 rows of masterdbqk whose title begins with the text.
QList<QVariantMap> masterPeriodicalsByTitle(const Database& remote, const QString& title,
                                            QString* error = nullptr);
// Adds periodicals found on the Z39.50 server to masterdbqk, in one transaction; false with
// the engine's message when it failed (then none was added).
bool uploadToMasterPeriodicals(Database& remote, const QList<WebBookItem>& items,
                               QString* error = nullptr);

} // namespace cangshu
