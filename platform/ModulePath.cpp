/*
 * Resolves the link of the running process, "self", and returns its path as wide text.
 */
#include "ModulePath.h"

#include "ExecutableLink.h"
#include "TextEncoding.h"

namespace platform {

std::wstring GetModulePath()
{
    const std::optional<std::string> path = ReadExecutableLink("self");
    return path ? Utf8ToWide(*path) : std::wstring();
}

}  // namespace platform
