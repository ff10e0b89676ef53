#pragma once
#include "core/Database.h"

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace cangshu {

// The wait cursor for as long as it lives, then the cursor that was there before it.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether a guarded action shows the wait cursor while it runs.
enum class Busy { Quiet, Wait };

// Runs a window's action: a database failure is shown over the window with its message
// instead of being thrown, and gives false. A wait cursor asked for is gone on every path,
// before the message shows.
bool guarded(QWidget* window, const std::function<void()>& action, Busy busy = Busy::Quiet);

// The same for an action with a result: the result, or none when the database failed.
template <typename F>
auto guardedValue(QWidget* window, F&& action, Busy busy = Busy::Quiet)
    -> std::optional<std::invoke_result_t<F&>> {
    std::optional<std::invoke_result_t<F&>> result;
    guarded(
        window, [&] { result.emplace(action()); }, busy);
    return result;
}

} // namespace cangshu
