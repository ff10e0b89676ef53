#pragma once
#include "widgets/WindowOpener.h"

namespace cangshu::test {

// A window opener for the life of a test, standing where the shell's would: every key opens
// through `open`.
struct InstalledOpener {
    explicit InstalledOpener(
        std::function<void(const QString& key, const QVariant& argument, QWidget* owner)> open) {
        installWindowOpener({[](const QString&) { return true; }, std::move(open)});
    }
    ~InstalledOpener() { installWindowOpener({}); }
    InstalledOpener(const InstalledOpener&) = delete;
    InstalledOpener& operator=(const InstalledOpener&) = delete;
};

} // namespace cangshu::test
