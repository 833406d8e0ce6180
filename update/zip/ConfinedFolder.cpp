/*
 * Walks and writes below a folder through descriptors rather than full paths, so swapping a path
 * component for a link cannot redirect a step already taken. OpenAnchor gives the start, Descend
 * moves m_fd downwards, and CreateFile and RemoveFile act in the folder reached last.
 */
#include "ConfinedFolder.h"

#include "FileUtils.h"
#include "TextEncoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr mode_t kFolderMode = 0755;

bool IsPlainComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

std::optional<ConfinedFolder> ConfinedFolder::OpenAnchor(const std::string& folder)
{
    if (folder.empty())
        return std::nullopt;
    CreateDirectoryTree(platform::Utf8ToWide(folder + "/"));
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsValid())
        return std::nullopt;
    return ConfinedFolder(std::move(fd));
}

bool ConfinedFolder::Descend(std::string_view relative)
{
    while (!relative.empty()) {
        const size_t slash = relative.find('/');
        const std::string component(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        // Empty and "." components are skipped: "a//./b" enters a, then b.
        if (component.empty() || component == ".")
            continue;
        if (!IsPlainComponent(component))
            return false;
        // EEXIST also covers a link or a file of that name; the open below refuses both through
        // O_NOFOLLOW and O_DIRECTORY.
        if (mkdirat(m_fd.Get(), component.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
        UniqueFd next(openat(m_fd.Get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsValid())
            return false;
        // Closes the parent's descriptor. After a later failure the object stays in the last
        // folder entered.
        m_fd = std::move(next);
    }
    return true;
}

UniqueFd ConfinedFolder::CreateFile(const std::string& name, mode_t mode)
{
    if (!IsPlainComponent(name))
        return UniqueFd();
    struct stat existing {};
    if (fstatat(m_fd.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode) || !(existing.st_mode & S_IWUSR))
            return UniqueFd();
    }
    UniqueFd file(openat(m_fd.Get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    // fchmod is needed because openat's mode is cut by the umask and ignored for an existing file.
    if (!file.IsValid() || fchmod(file.Get(), mode) != 0)
        return UniqueFd();
    return file;
}

void ConfinedFolder::RemoveFile(const std::string& name)
{
    // Flag 0 removes no folder, and a link is removed itself, not its target.
    unlinkat(m_fd.Get(), name.c_str(), 0);
}
