/*
 * Flattens text to one line and sends it to standard error; wide text first becomes UTF-8.
 */
#include "DebugOutput.h"

#include "RetryIo.h"
#include "TextEncoding.h"

#include <string>
#include <unistd.h>

namespace platform {

void DebugOutput(std::string_view text)
{
    // Must run before the loop below, which would turn a final line end into a space.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string line(text);
    for (char& ch : line) {
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    }
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}

void DebugOutput(std::wstring_view text)
{
    DebugOutput(WideToUtf8(text));
}

}  // namespace platform
