/*
 * Reads the link into a buffer that grows until the path fits, then decides by comparing files
 * whether a trailing mark belongs to the name.
 */
#include "ExecutableLink.h"

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

bool IsSameFile(const std::string& path, const std::string& link)
{
    struct stat byPath {
    }, byLink{};
    // Device and inode together identify a file; a failed stat counts as different, so the mark is
    // then cut.
    return stat(path.c_str(), &byPath) == 0 && stat(link.c_str(), &byLink) == 0 && byPath.st_dev == byLink.st_dev &&
           byPath.st_ino == byLink.st_ino;
}

}  // namespace

std::optional<std::string> ReadExecutableLink(const std::string& process)
{
    const std::string link = "/proc/" + process + "/exe";
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        // readlink truncates silently, so a full buffer may hold only part of the path: 256 bytes
        // returned for 256 asked means retrying with 512.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    if (target.ends_with(kDeletedMark) && !IsSameFile(target, link))
        target.resize(target.size() - kDeletedMark.size());
    return target;
}

}  // namespace platform
