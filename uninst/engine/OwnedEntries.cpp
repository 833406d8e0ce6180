/*
 * Works out which entries of an installation folder belong to the installation, and removes such
 * entries one at a time. FindOwnedEntries gathers candidate names from the manifest or the
 * built-in lists, asks KindOfEntry what each one is on disk and sorts those present into files,
 * folders and trees; ForeignEntries then walks the folder and reports what that result does not
 * cover. KindOfEntry and both removals reach an entry through OpenParent and act on its last name
 * relative to the opened parent. Nothing is remembered between calls, so a result describes the
 * folder only as it was when read.
 */
#include "OwnedEntries.h"

#include "ConfigFile.h"
#include "InstallManifest.h"
#include "TextEncoding.h"
#include "UpdateHandOff.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the installer put in the installation folder before it wrote a
// manifest: the payload's programs, libraries and icon.
const char* const kPayloadNames[] = {"Pictavo.exe",  "Uninst.exe",    "Update.exe",    "icon.ico",
                                     "libduikit.so", "libwebview.so", "pictavo-engine"};

// What the four programs write into their folder: the configuration file and
// the companions of its atomic writes, the crash reports of each program.
const char* const kProgramFiles[] = {"config.ini",      ".config.ini.lock", ".config.ini.tmp", kUpdateNoteName,
                                     "Pictavo.exe.dmp", "Setup.exe.dmp",    "Uninst.exe.dmp",  "Update.exe.dmp"};

// Folders only the programs use, removed with whatever they hold: the
// downloaded update with its staging, and a copy of the updater.
const char* const kProgramTrees[] = {kUpdateFolderName, kPrivateUpdaterFolderName};

// The converter's daily logs; any name holding ".log" is one of them, as the
// converter's own clean-up treats them.
constexpr char kLogFolder[] = "log";

// The parent folder of relative, opened name by name without following a
// link; -1 when a name on the way is missing, a link or no folder.
int OpenParent(const std::string& folder, const std::string& relative, std::string& leaf)
{
    // The folder itself may be reached through a link; only the names below it are opened with
    // O_NOFOLLOW.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    // For "a/b/c" the loop opens a, then b, and leaves "c" as the leaf. A name without a slash
    // skips the loop, and folder is the parent.
    for (size_t slash = relative.find('/'); fd >= 0 && slash != std::string::npos; slash = relative.find('/', start)) {
        const std::string name = relative.substr(start, slash - start);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
        start = slash + 1;
    }
    leaf = relative.substr(start);
    // The caller closes the descriptor. On -1 it reads errno to tell a missing name (ENOENT) from
    // a link or a non-folder, so a step added after the failed open must leave errno alone.
    return fd;
}

int Depth(const std::string& relative)
{
    return static_cast<int>(std::count(relative.begin(), relative.end(), '/'));
}

void Classify(const std::string& folder, const std::string& relative, OwnedEntries& owned)
{
    // Missing and unreachable candidates are dropped here, which is why the lists hold only what
    // is present.
    switch (KindOfEntry(folder, relative)) {
    case EntryKind::File:
        owned.files.push_back(relative);
        break;
    case EntryKind::Folder:
        owned.folders.push_back(relative);
        break;
    default:
        break;
    }
}

std::vector<std::string> LogFiles(const std::string& folder)
{
    std::vector<std::string> files;
    // A link named like the log folder counts as a File, so its target is never listed.
    if (KindOfEntry(folder, kLogFolder) != EntryKind::Folder)
        return files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(folder) / kLogFolder, error)) {
        const std::string name = entry.path().filename().string();
        // is_regular_file looks through a link at its target, so links have to be ruled out
        // separately.
        if (name.find(".log") != std::string::npos && entry.is_regular_file(error) && !entry.is_symlink(error))
            files.push_back(std::string(kLogFolder) + "/" + name);
    }
    return files;
}

}  // namespace

bool OwnedEntries::Owns(std::string_view relative) const
{
    // Names must match exactly: an entry inside a tree is not found here. ForeignEntries skips
    // trees before it asks.
    const auto has = [&](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), relative) != list.end();
    };
    return has(files) || has(folders) || has(trees);
}

EntryKind KindOfEntry(const std::string& folder, const std::string& relative)
{
    std::string leaf;
    const int parent = OpenParent(folder, relative, leaf);
    if (parent < 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Unreachable;
    struct stat info {};
    const int result = fstatat(parent, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    close(parent);
    if (result != 0)
        return error == ENOENT ? EntryKind::Missing : EntryKind::Unreachable;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    // A link is a File because unlinkat removes the link and not its target. Sockets, pipes and
    // devices are Unreachable, so FindOwnedEntries never lists them.
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) ? EntryKind::File : EntryKind::Unreachable;
}

bool RemoveOwnedFile(const std::string& folder, const std::string& relative)
{
    std::string leaf;
    const int parent = OpenParent(folder, relative, leaf);
    if (parent < 0)
        return errno == ENOENT;
    // Without AT_REMOVEDIR unlinkat refuses a folder. An entry that is already missing counts as
    // removed, so a removal can be repeated.
    const bool gone = unlinkat(parent, leaf.c_str(), 0) == 0 || errno == ENOENT;
    close(parent);
    return gone;
}

bool RemoveOwnedFolderIfEmpty(const std::string& folder, const std::string& relative)
{
    std::string leaf;
    const int parent = OpenParent(folder, relative, leaf);
    if (parent < 0)
        return errno == ENOENT;
    // The system refuses to remove a folder that still holds something, so no separate check for
    // emptiness is needed, and a file added at the last moment keeps its folder.
    const bool gone = unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    close(parent);
    return gone;
}

bool IsManifestOwnName(std::string_view relative)
{
    const std::vector<std::string> names = InstallManifestOwnNames();
    return std::find(names.begin(), names.end(), relative) != names.end();
}

bool IsHeldByUninstaller(std::string_view relative)
{
    return relative == "Uninst.exe" || relative == "libduikit.so";
}

OwnedEntries FindOwnedEntries(const std::string& folder)
{
    // A set, because a name may come from both the manifest and the fixed lists and must be
    // classified once.
    std::set<std::string> candidates;
    // Only an absent result falls back to the payload names; a manifest that was read but lists
    // nothing does not.
    if (const std::optional<std::vector<std::string>> manifest = ReadInstallManifest(platform::Utf8ToWide(folder)))
        candidates.insert(manifest->begin(), manifest->end());
    else
        candidates.insert(std::begin(kPayloadNames), std::end(kPayloadNames));
    candidates.insert(std::begin(kProgramFiles), std::end(kProgramFiles));
    for (const std::string& name : InstallManifestOwnNames())
        candidates.insert(name);
    for (const std::string& log : LogFiles(folder))
        candidates.insert(log);
    candidates.insert(kLogFolder);

    OwnedEntries owned;
    for (const char* tree : kProgramTrees) {
        // Taken out of the candidates so that a tree is not listed a second time as a folder. If
        // the name turns out to be a link or a plain file, it ends up in no list and stays where
        // it is.
        candidates.erase(tree);
        if (KindOfEntry(folder, tree) == EntryKind::Folder)
            owned.trees.push_back(tree);
    }
    for (const std::string& candidate : candidates) {
        // A manifest entry inside a tree is removed with the tree.
        const bool inTree = std::any_of(owned.trees.begin(), owned.trees.end(), [&](const std::string& tree) {
            // The slash is part of the comparison: with the tree "Update", "Update/a" matches but
            // "Update.exe" does not.
            return candidate.compare(0, tree.size() + 1, tree + "/") == 0;
        });
        if (!inTree)
            Classify(folder, candidate, owned);
    }
    // A folder can only be empty after its subfolders are gone: "a/b/c" (depth 2) comes before
    // "a/b" (1) and "a" (0).
    std::stable_sort(owned.folders.begin(), owned.folders.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    return owned;
}

std::vector<std::string> ForeignEntries(const std::string& folder, const OwnedEntries& owned)
{
    std::vector<std::string> foreign;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error), end;
    // The walk ends at the first error, and the names found until then are returned.
    for (; !error && walk != end; walk.increment(error)) {
        const std::string relative = walk->path().lexically_relative(folder).generic_string();
        const bool isTree = std::find(owned.trees.begin(), owned.trees.end(), relative) != owned.trees.end();
        if (isTree) {
            walk.disable_recursion_pending();
            continue;
        }
        // An owned folder is still entered, since foreign files may lie in it. A foreign folder is
        // reported as one entry and its contents are not listed.
        if (!owned.Owns(relative)) {
            foreign.push_back(relative);
            walk.disable_recursion_pending();
        }
    }
    return foreign;
}
