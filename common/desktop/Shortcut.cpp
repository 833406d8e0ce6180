/*
 * Creates and removes desktop entries, with the folder id choosing between the desktop and a
 * sub-folder of the applications folder. Creating checks the name, finds or makes the folder,
 * fills in the fields and saves the formatted text through a temporary file. Deleting applies the
 * same name check and builds the same paths, so it finds what creating made. The overloads without
 * a folders argument look up the current user's folders on each call.
 */
#include "Shortcut.h"

#include "CommandLine.h"
#include "DesktopEntry.h"
#include "FileUtils.h"
#include "SpecialFolders.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const wchar_t* kEntryExtension = L".desktop";

// A name becomes a file and a folder name: it must be one plain component,
// or "..", "/" and friends would place entries (and the menu folder's
// removal) somewhere else entirely.
bool IsPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

// stat follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::wstring& path)
{
    struct stat info {};
    return !path.empty() && stat(platform::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExistingFile(const std::wstring& path)
{
    struct stat info {};
    return !path.empty() && stat(platform::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::wstring MenuFolder(const std::wstring& applications, const std::wstring& name)
{
    return JoinPath(applications, name);
}

// Written under a hidden temporary name and renamed into place, so a menu
// never picks up half an entry and an old entry is replaced whole.
bool SaveEntry(const std::wstring& path, const std::string& content)
{
    const std::string target = platform::WideToUtf8(path);
    const size_t slash = target.rfind('/');
    // The temporary file sits beside the target because rename cannot move a file across file
    // systems. For a path without a slash, npos + 1 wraps to 0 and both names are relative.
    std::string temp = target.substr(0, slash + 1) + ".pictavo-entry-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner alone (0600), so the mode is widened before the entry
    // becomes visible.
    bool ok = fchmod(fd, 0755) == 0;
    // write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
    // repeated, while any other error or a count of 0 clears ok and ends the loop.
    for (size_t done = 0; ok && done < content.size();) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += written > 0 ? static_cast<size_t>(written) : 0;
    }
    // close stands before "&& ok" so that the descriptor is released even when writing failed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// Serves the main and the uninstall entry alike: only the name and the program differ, so the
// arguments, folder, icon and description of info go into both.
DesktopEntryFields EntryFields(const ShortcutInfo& info, const std::wstring& entryName, const std::wstring& program)
{
    DesktopEntryFields fields;
    fields.name = entryName;
    fields.command.push_back(program);
    if (!info.arguments.empty()) {
        // The splitter reads the first token by the program-name rule, so a
        // stand-in program goes first and the arguments follow it.
        std::vector<std::wstring> arguments = platform::SplitCommandLine(L"x " + info.arguments);
        fields.command.insert(fields.command.end(), arguments.begin() + 1, arguments.end());
    }
    fields.workingFolder = info.workingFolder;
    // An icon path that is no regular file leaves the field empty, and FormatDesktopEntry then
    // omits the line.
    if (IsExistingFile(info.iconFile))
        fields.icon = info.iconFile;
    fields.comment = info.description;
    return fields;
}

}  // namespace

ShortcutFolders ShortcutFolders::OfThisUser()
{
    return {platform::GetDesktopFolder(), platform::GetApplicationsFolder()};
}

std::wstring UninstallShortcutName(const std::wstring& name)
{
    return L"卸载 " + name;
}

bool CreateShortcut(const ShortcutInfo& info, int folder)
{
    return CreateShortcut(info, folder, ShortcutFolders::OfThisUser());
}

bool CreateShortcut(const ShortcutInfo& info, int folder, const ShortcutFolders& folders)
{
    if (!IsPlainFileName(info.name) || info.target.empty())
        return false;

    std::wstring entryFolder;
    if (folder == CSIDL_DESKTOP) {
        entryFolder = folders.desktop;
        if (!IsFolder(entryFolder))
            return false;
    } else if (folder == CSIDL_COMMON_STARTMENU) {
        const std::wstring& applications = folders.applications;
        if (applications.empty() || (!IsFolder(applications) && !CreateDirectoryTree(applications)))
            return false;
        entryFolder = MenuFolder(applications, info.name);
        // An existing sub-folder is reused, so creating the same shortcut again replaces its
        // entries.
        if (!IsFolder(entryFolder) && MakeDirLong(entryFolder) != 0)
            return false;
    } else {
        return false;  // the quick-launch bar, or a folder id nobody uses
    }

    const std::wstring entry = JoinPath(entryFolder, info.name + kEntryExtension);
    if (!SaveEntry(entry, FormatDesktopEntry(EntryFields(info, info.name, info.target))))
        return false;
    if (folder != CSIDL_COMMON_STARTMENU || info.uninstallerTarget.empty())
        return true;
    const std::wstring uninstallName = UninstallShortcutName(info.name);
    // The main entry is already in place here, so a false result from this save does not mean that
    // nothing was created.
    return SaveEntry(JoinPath(entryFolder, uninstallName + kEntryExtension),
                     FormatDesktopEntry(EntryFields(info, uninstallName, info.uninstallerTarget)));
}

void DeleteShortcut(const std::wstring& name, int folder)
{
    DeleteShortcut(name, folder, ShortcutFolders::OfThisUser());
}

// Reports nothing: a name that fails the check, a missing folder and an unsupported folder id all
// end without effect.
void DeleteShortcut(const std::wstring& name, int folder, const ShortcutFolders& folders)
{
    if (!IsPlainFileName(name))
        return;
    if (folder == CSIDL_COMMON_STARTMENU) {
        const std::wstring& applications = folders.applications;
        if (IsFolder(applications))
            DeleteDirectoryTree(MenuFolder(applications, name));
    } else if (folder == CSIDL_DESKTOP) {
        const std::wstring& desktop = folders.desktop;
        if (IsFolder(desktop))
            RemoveFileLong(JoinPath(desktop, name + kEntryExtension));
    }
}
