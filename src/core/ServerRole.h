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

} // namespace cangshu
