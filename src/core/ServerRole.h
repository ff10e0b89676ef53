#pragma once
#include "Database.h"

namespace cangshu {

// The PostgreSQL role the workstations log in as: no superuser, no right to create anything,
// only reading and writing the library's own tables (and their key sequences) in this
// database. Created without a password; the library sets one (see the README).
inline const QString kApplicationRole = QStringLiteral("cangshu_app");

// Creates the role when missing and grants it the library's tables; true when it was created
// now. Run by the database's owner after the tables exist.
bool grantApplicationRole(const Database& db, const QString& role = kApplicationRole);

// The PostgreSQL role of the readers' web catalogue (cangshu-web), with only what it needs:
// reading the catalogue, the readers with their loans, returns, reservations and return
// requests, the reader types and the settings it applies; adding and removing reservations
// and the reserved copy's 在馆状态; adding return requests; a renewal's dates and count; the
// readers' web passwords. Nothing of the operators (管理员, userlogin), nothing else written.
inline const QString kWebRole = QStringLiteral("cangshu_web");
bool grantWebRole(const Database& db, const QString& role = kWebRole);

} // namespace cangshu
