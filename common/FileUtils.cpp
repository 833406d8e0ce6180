/*
 * Wraps POSIX file calls for wide paths, which are turned into UTF-8 just before they reach the
 * system. Deleting a tree is a mutual recursion: DeleteDirectoryTree opens the top folder,
 * EmptyFolder walks it through its descriptor, and DeleteFolderAt opens, empties and removes each
 * sub-folder relative to its parent's descriptor. Creating a tree instead walks the path's
 * prefixes from the left. The functions share no state; what they learn about a path comes from
 * the file system at the moment of the call.
 */
#include "FileUtils.h"

#include "TextEncoding.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Narrow(const std::wstring& path)
{
    return platform::WideToUtf8(path);
}

// Follows links: a link to a folder counts as a folder, while a dangling link does not, because
// stat fails on it.
bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An owner deleting a read-only folder succeeds, so the folder being emptied
// gets its owner's permissions back first; for anyone else this fails and the
// entries stay, as they would.
void GrantOwnerAccess(int folderFd)
{
    struct stat info {};
    // Only the owner's bits are added; the mask keeps the others, including set-id and sticky:
    // 0555 becomes 0755.
    if (fstat(folderFd, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        fchmod(folderFd, (info.st_mode & 07777) | S_IRWXU);
}

bool IsRealDirectoryAt(int parentFd, const dirent& entry)
{
    // The listing usually carries the type already. Some file systems report DT_UNKNOWN, and only
    // then is the entry looked up, without following a link, so that a link is unlinked rather
    // than descended into.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return fstatat(parentFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void DeleteFolderAt(int parentFd, const char* name);

// Works on descriptors opened with O_NOFOLLOW, so a link swapped in while the
// walk runs is still never entered. Takes ownership of folderFd.
void EmptyFolder(int folderFd)
{
    GrantOwnerAccess(folderFd);
    // On success the stream owns the descriptor and closedir closes it; folderFd stays usable for
    // the *at calls until then. Only the failure path has to close it by hand.
    DIR* listing = fdopendir(folderFd);
    if (!listing) {
        close(folderFd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        if (IsRealDirectoryAt(folderFd, *entry))
            DeleteFolderAt(folderFd, entry->d_name);
        else
            unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(listing);
}

void DeleteFolderAt(int parentFd, const char* name)
{
    const int folderFd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return;
    EmptyFolder(folderFd);
    // Removes the folder only when it is empty, so one that still holds an undeletable entry
    // stays.
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

}  // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'/')
        return folder + name;
    return folder + L'/' + name;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::uint64_t GetFileSize64(const std::wstring& path)
{
    const int fd = open(Narrow(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    const bool isFile = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return isFile ? static_cast<std::uint64_t>(info.st_size) : 0;
}

int PathExistsLong(const std::wstring& path, int mode)
{
    return access(Narrow(path).c_str(), mode) == 0 ? 0 : -1;
}

int RemoveFileLong(const std::wstring& path)
{
    return unlink(Narrow(path).c_str()) == 0 ? 0 : -1;
}

int MakeDirLong(const std::wstring& path)
{
    return mkdir(Narrow(path).c_str(), 0777) == 0 ? 0 : -1;
}

void NormalizeSlashes(std::wstring& path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (path.empty() || path.back() != L'/')
        path += L'/';
}

bool CreateDirectoryTree(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::wstring normalized = path;
    NormalizeSlashes(normalized);
    // The added trailing slash makes the last level a prefix too: "/a/b" becomes "/a/b/" and
    // yields "", "/a" and "/a/b". The empty prefix stands for the root and is skipped.
    for (size_t slash = normalized.find(L'/'); slash != std::wstring::npos; slash = normalized.find(L'/', slash + 1)) {
        const std::wstring prefix = normalized.substr(0, slash);
        if (prefix.empty() || IsDirectory(Narrow(prefix)))
            continue;
        if (MakeDirLong(prefix) != 0)
            return false;
    }
    return true;
}

bool DeleteDirectoryTree(const std::wstring& path)
{
    const std::string narrow = Narrow(path);
    const int folderFd = open(narrow.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        // Not a folder we can list (a file, a link, or nothing): delete it as a file.
        RemoveFileLong(path);
        return false;
    }
    EmptyFolder(folderFd);
    // Must follow the emptying, since rmdir refuses a folder with entries; its result does not
    // change the return value.
    rmdir(narrow.c_str());
    return true;
}

std::vector<std::wstring> ListFiles(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    const std::string narrow = Narrow(folder);
    DIR* listing = opendir(narrow.c_str());
    if (!listing)
        return names;
    while (const dirent* entry = readdir(listing)) {
        // A dangling link is listed, since its target cannot be shown to be a folder.
        if (!IsDotOrDotDot(entry->d_name) && !IsDirectory(JoinPath(narrow, entry->d_name)))
            names.push_back(platform::Utf8ToWide(entry->d_name));
    }
    closedir(listing);
    // readdir order changes with the file system's history; callers get a stable one.
    std::sort(names.begin(), names.end());
    return names;
}
