/*
 * Walks a folder recursively and fills a sorted map, with relative paths as keys and the text from
 * Describe as values, so comparing two maps finds added, removed and altered entries. Times and
 * owners are left out: rewriting a file with the same bytes and mode does not count as a change.
 */
#include "TreeSnapshot.h"

#include "TempDir.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& path)
{
    struct stat status {};
    // lstat looks at the link itself, so a link to a folder is not taken for a folder and a
    // dangling link is still described.
    if (lstat(path.c_str(), &status) != 0)
        return "missing";
    if (S_ISDIR(status.st_mode))
        return "dir";
    if (S_ISLNK(status.st_mode))
        return "link " + fs::read_symlink(path).string();
    if (!S_ISREG(status.st_mode))
        return "other";
    // The mask leaves at most four octal digits, which fit with the terminator; mode 0755 is
    // written as "755".
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(status.st_mode & 07777));
    return std::string("file ") + mode + " " + ReadTextFile(path);
}

}  // namespace

std::map<std::string, std::string> SnapshotTree(const fs::path& root, const fs::path& excluded)
{
    std::map<std::string, std::string> snapshot;
    std::error_code error;
    // Errors end the walk instead of throwing, so a missing root gives an empty map.
    for (fs::recursive_directory_iterator walk(root, error), end; !error && walk != end; walk.increment(error)) {
        if (!excluded.empty() && walk->path() == excluded) {
            // Without this the walk would still go down into the excluded folder. The comparison
            // is by path, so excluded must be built from the same root.
            walk.disable_recursion_pending();
            continue;
        }
        snapshot[walk->path().lexically_relative(root).string()] = Describe(walk->path());
    }
    return snapshot;
}
