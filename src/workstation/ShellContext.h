#pragma once
#include "core/Startup.h"
#include "workstation/CardDevices.h"
#include "workstation/OperatorSession.h"

namespace cangshu {

// What every window the main window makes shares: the start-up's findings (home,
// configuration, library database, remote service) and the logged-in operator's session.
struct ShellContext {
    StartupState* startup = nullptr;
    OperatorSession session;
    // The workstation's card readers, made from the configuration once; windows are handed
    // the device they use.
    CardDevices devices;

    Database* db() const { return startup ? startup->library.get() : nullptr; }
    const Home& home() const { return startup->home; }
    const Config& config() const { return startup->config; }
    bool plainShell() const { return startup->oemMode() == 1; }
};

} // namespace cangshu
