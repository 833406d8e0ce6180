#pragma once

// Developer diagnostics of the HTTP client: printf-style text, at most 1023
// bytes, sent as one "[text]" line to the debugger output (standard error).
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
