/*
 * Formats a printf-style message into a fixed stack buffer, wraps it in square brackets and hands
 * the line to platform::DebugOutput.
 */
#include "DebugPrint.h"

#include "DebugOutput.h"

#include <cstdarg>
#include <cstdio>

void DebugPrint(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    char line[1536];
    std::snprintf(line, sizeof line, "[%s]", text);
    platform::DebugOutput(std::string_view(line));
}
