/*
 * Splits two dotted version texts into four numbers each and lets the first differing pair, read
 * from the left, decide the order.
 */
#include "CompareVersion.h"

#include <array>
#include <cwchar>

namespace {

using VersionParts = std::array<int, 4>;

VersionParts ReadParts(const std::wstring& text)
{
    VersionParts parts{};
    // Reading stops at the first mismatch; what was not read stays 0.
    std::swscanf(text.c_str(), L"%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    return parts;
}

}  // namespace

int CompareVersion(const std::wstring& installed, const std::wstring& newVersion)
{
    const VersionParts now = ReadParts(installed);
    const VersionParts next = ReadParts(newVersion);
    for (size_t i = 0; i < now.size(); ++i) {
        // Parts compare as numbers, so 1.10 is newer than 1.9: 10 > 9 at index 1.
        if (next[i] > now[i])
            return 1;
        if (next[i] < now[i])
            return -1;
    }
    return 0;
}
