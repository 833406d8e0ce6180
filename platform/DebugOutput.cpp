#include "DebugOutput.h"

#include "TextEncoding.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace platform {

void DebugOutput(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string line(text);
    for (char& ch : line) {
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    }
    line += '\n';

    for (size_t written = 0; written < line.size();) {
        const ssize_t put = write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        written += static_cast<size_t>(put);
    }
}

void DebugOutput(std::wstring_view text)
{
    DebugOutput(WideToUtf8(text));
}

}  // namespace platform
