/*
 * Scans os-release text line by line for the system's display name and asks uname for the machine
 * type. GetOsPrettyName tries two places, moving to the second only when the first cannot be
 * opened: a readable file without the name already yields "Linux".
 */
#include "OsVersion.h"

#include <fstream>
#include <string_view>
#include <sys/utsname.h>

namespace platform {

namespace {

// Values follow shell quoting: "..." with backslash escapes, '...' verbatim,
// or a bare word.
std::string UnquoteValue(std::string_view value)
{
    // The size check keeps a lone quote character from counting as both opening and closing quote.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

}  // namespace

std::optional<std::string> ReadOsPrettyName(const std::string& osReleaseFile)
{
    std::ifstream file(osReleaseFile);
    if (!file)
        return std::nullopt;
    constexpr std::string_view kKey = "PRETTY_NAME=";
    std::string name = "Linux";
    for (std::string line; std::getline(file, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        // There is no early exit, so the last of several assignments wins, as it would in a shell.
        if (line.starts_with(kKey))
            name = UnquoteValue(std::string_view(line).substr(kKey.size()));
    }
    return name;
}

std::optional<std::string> GetOsPrettyName()
{
    if (std::optional<std::string> name = ReadOsPrettyName("/etc/os-release"))
        return name;
    return ReadOsPrettyName("/usr/lib/os-release");
}

bool IsNative64Bit()
{
    utsname system{};
    if (uname(&system) != 0)
        return false;
    const std::string_view machine = system.machine;
    // The search covers names such as x86_64, aarch64 and ppc64le; the two spelled out are 64-bit
    // without saying so.
    return machine.find("64") != std::string_view::npos || machine == "s390x" || machine == "alpha";
}

}  // namespace platform
