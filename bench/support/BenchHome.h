#pragma once
#include "core/Database.h"
#include "core/Generate.h"
#include "core/Home.h"
#include "core/Startup.h"

#include <QTemporaryDir>
#include <memory>

namespace cangshu::bench {

// A home with a SQLite library of the given size, made once by the generator and kept in
// $CANGSHU_BENCH_DIR (default /tmp/cangshu-bench) for later runs.
Home libraryHome(int books, int readers, int loans, int history);
// The same with periodical issues and audio-visual items as well.
Home libraryHome(const GenerateOptions& size);

// The library the catalogue's, search's and stocktake's benchmarks share: 1,000,000 books,
// 20,000 readers, 50,000 of the books lent, 200,000 returns.
GenerateOptions catalogueLibrarySize();

// The same on the PostgreSQL server of a libpq connection string: a database named after
// the sizes, made once by the generator and kept. Throws DatabaseError when it cannot.
std::unique_ptr<Database> postgresLibrary(const QString& server, const GenerateOptions& size);

// The library of that size a benchmark works on, opened once per process and closed at its
// end: on the PostgreSQL server of CANGSHU_BENCH_PG when that is set, else the SQLite home.
Database& library(const GenerateOptions& size);
// A library database of one run's own: a SQLite file in a temporary folder ("sqlite"), or a
// database made on the server of CANGSHU_BENCH_PG ("postgresql") and dropped at the end.
// Throws DatabaseError when it cannot be made.
class ScratchLibrary {
public:
    ScratchLibrary(const QString& engine, const QString& name);
    ~ScratchLibrary();
    // What openTarget() takes: the file, or a libpq connection string.
    const QString& target() const { return m_target; }
    // On PostgreSQL the database's name and the server's administrative connection (else null).
    const QString& name() const { return m_name; }
    Database* admin() const { return m_admin.get(); }

private:
    QTemporaryDir m_dir;
    QString m_engine, m_name, m_target;
    std::unique_ptr<Database> m_admin;
};
// Opens the library of an engine and a target (a SQLite file, made when missing, or a libpq
// connection string).
std::unique_ptr<Database> openTarget(const QString& engine, const QString& target);

// The indexes of the current schema that a library made earlier lacks.
void addMissingIndexes(const Database& db);

// Closes the databases of a started home kept in a static while the application still stands:
// the driver cannot close them after it.
void closeAtExit(StartupState& kept);
void closeAtExit(std::unique_ptr<Database>& kept);

} // namespace cangshu::bench
