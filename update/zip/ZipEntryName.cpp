/*
 * Screens raw entry names for control characters and cuts names down to relative paths.
 */
#include "ZipEntryName.h"

#include <algorithm>

namespace {

bool StripDrivePrefix(std::wstring& name)
{
    if (name.size() < 2 || name[1] != L':')
        return false;
    name.erase(0, 2);
    return true;
}

bool StripLeadingSeparator(std::wstring& name)
{
    if (name.empty() || name[0] != L'/')
        return false;
    name.erase(0, 1);
    return true;
}

// Drops what precedes ".." instead of resolving it: "a/b/../c" becomes "c", not "a/c".
bool StripThroughParentComponent(std::wstring& name)
{
    size_t end = std::wstring::npos;
    if (name.starts_with(L"../"))
        end = 3;
    else if (const size_t inner = name.find(L"/../"); inner != std::wstring::npos)
        end = inner + 4;
    if (end == std::wstring::npos)
        return false;
    name.erase(0, end);
    return true;
}

}  // namespace

bool IsAcceptableRawEntryName(std::string_view rawName)
{
    return std::none_of(rawName.begin(), rawName.end(), [](char ch) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as a control
        // character.
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::wstring CleanEntryName(std::wstring name)
{
    std::replace(name.begin(), name.end(), L'\\', L'/');
    // One cut can expose another: "C:/../x" becomes "/../x", "../x", then "x".
    while (StripDrivePrefix(name) || StripLeadingSeparator(name) || StripThroughParentComponent(name)) {}
    return name;
}
