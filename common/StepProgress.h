#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One progress record of the install or the uninstall thread. The window that
// receives it owns it and frees it.
struct StepProgress {
    std::int32_t step = 0;    // percent reached by the step
    std::int32_t status = 0;  // 0 success, -1 the step failed
    std::wstring text;        // the step's message; also the report's error text
};

// The message number under which the installer's and the uninstaller's
// windows receive the records.
inline constexpr unsigned WM_STEP_PROGRESS = 2025;

// Where the engine's thread hands its records: the window's side posts them
// to itself (the engines know no windows). Called on that thread.
using StepProgressSink = std::function<void(std::unique_ptr<StepProgress>)>;
