#pragma once
#include "core/Database.h"
#include "core/Home.h"
#include "core/ItemKind.h"
#include "core/Startup.h"

#include <QJsonObject>
#include <QStringList>
#include <memory>

namespace cangshu::admin {

// Exit statuses of the command line contract.
enum Exit { Done = 0, Refused = 1, Usage = 2, Failure = 3 };

// An error that ends the command with an exit status and a message on standard error.
struct CommandError {
    Exit status;
    QString message;
};

// What every command gets: the global options, the home, the output style and, on demand,
// the library database opened exactly as the windows would open it.
class AdminContext {
public:
    Home home;
    QDate today; // invalid: the system date
    QString operatorOption;
    bool json = false;

    // Runs the start-up (configuration, connections, reservation expiry) once.
    StartupState& startup();
    // The library database; a CommandError(Failure) when it cannot be opened.
    Database& library();
    // The operator written into 操作员 columns: --operator (which must exist) or the first one.
    QString operatorName();

    // One result: a JSON object per line with --json, else the text.
    void print(const QJsonObject& object, const QString& text) const;
    void printText(const QString& text) const;

private:
    std::unique_ptr<StartupState> m_startup;
    QString m_operator;
};

// Small helpers for the commands' own arguments.
class ArgReader {
public:
    explicit ArgReader(const QStringList& args) : m_args(args) {}
    // Takes "--name VALUE" (or --name=VALUE); empty when absent.
    QString option(const QString& name);
    bool flag(const QString& name);
    // What is left once the options were taken; unknown options are a usage error.
    QStringList positional();

private:
    QStringList m_args;
};

int parseInt(const QString& text, const QString& what);

// What a command does with a kind; a kind serves it only when it can.
enum class KindUse { Lend, Renew, Withdraw, Overdue };

// "--kind NAME": the kind of that name (book, periodical, av or a further kind's), book when
// absent, and only a kind that serves the use (audio-visual items are never renewed or
// withdrawn). Anything else is a usage error showing `usage`.
const ItemKind& kindOption(ArgReader& reader, const char* usage, KindUse use);

} // namespace cangshu::admin
