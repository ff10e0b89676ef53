#pragma once
#include "core/Database.h"
#include "core/Home.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace cangshu {

// What a new home is made with.
struct NewHomeOptions {
    bool demo = false;                    // a small sample library
    std::optional<PostgresParams> server; // the library on this server, else the home's own file
    QDate today;                          // the library database's today, when valid
};

// A folder, file or database that could not be made.
struct NewHomeError {
    QString message;
};

// Lays out a home as `cangshu-admin init` does: its folders, what the system ships (report
// templates, skins, pictures, the manual), the configuration and the library database with
// its first rows. What exists is left alone. Returns a line per thing, "created: X" or
// "exists: X (left alone)". Throws NewHomeError, or DatabaseError from the database; a
// database file it could not finish is removed.
QStringList setUpHome(const Home& home, const NewHomeOptions& options = {});

// A home no program has used yet: it has neither its configuration nor its database file.
bool isUnusedHome(const Home& home);

} // namespace cangshu
