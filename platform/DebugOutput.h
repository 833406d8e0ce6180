#pragma once

#include <string_view>

// Diagnostics meant for a developer watching the program: each call becomes
// exactly one line on standard error, written in one piece so lines from
// several threads do not mix. Line ends inside the text become spaces and a
// trailing line end is dropped, so one call never spans or skips lines.
namespace platform {

void DebugOutput(std::wstring_view text);
void DebugOutput(std::string_view text);

}  // namespace platform
