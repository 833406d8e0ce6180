#pragma once

#include <optional>
#include <string>

// What system we run on, for reports and logs only: nothing decides
// behaviour by it.
namespace platform {

// PRETTY_NAME of an os-release file (UTF-8), "Linux" when the file lacks it;
// none when the file cannot be read.
std::optional<std::string> ReadOsPrettyName(const std::string& osReleaseFile);

// ReadOsPrettyName of "/etc/os-release", else of "/usr/lib/os-release".
std::optional<std::string> GetOsPrettyName();

// True when the machine's own architecture (not this build's) is 64-bit.
bool IsNative64Bit();

}  // namespace platform
