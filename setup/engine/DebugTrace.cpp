#include "DebugTrace.h"

#include "DebugOutput.h"

#include <chrono>
#include <ctime>

namespace {

constexpr size_t kMaxTextChars = 4095;

std::wstring TimeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return WideFormat(L"[%d-%02d-%02d %02d:%02d:%02d %d] ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, millis);
}

}  // namespace

// The debugger output here takes one line per call, so the stamp and the text
// travel together rather than as separate pieces that other threads could split.
void DebugTraceText(const std::wstring& text)
{
    platform::DebugOutput(TimeStamp() + text.substr(0, kMaxTextChars));
}
