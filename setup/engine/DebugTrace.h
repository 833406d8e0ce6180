#pragma once

#include "WideFormat.h"

#include <string>

// The machine identity's diagnostics, for a developer watching the debugger
// output only: one line with the local time to the millisecond, then the
// text (at most 4095 characters).
void DebugTraceText(const std::wstring& text);

template <typename... Args>
void DebugTrace(const wchar_t* format, const Args&... args)
{
    DebugTraceText(WideFormat(format, args...));
}
