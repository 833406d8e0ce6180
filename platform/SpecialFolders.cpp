/*
 * Works out folder paths from the environment, the XDG base folders and the user's user-dirs.dirs
 * file, and returns them as wide strings. Desktop and documents go through UserDir, which starts
 * from a default under the home folder and lets each line that ParseUserDirLine accepts replace
 * it. Menu and program folders depend on the effective user being root.
 */
#include "SpecialFolders.h"

#include "TextEncoding.h"
#include "XdgFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

std::string_view TrimStart(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Reads one line of user-dirs.dirs as the shell that sources it would:
//   XDG_xxx_DIR="$HOME/yyy"  or  XDG_xxx_DIR="/yyy", backslash escapes inside.
std::optional<std::string> ParseUserDirLine(std::string_view line, std::string_view key, const std::string& home)
{
    line = TrimStart(line);
    if (!line.starts_with(key))
        return std::nullopt;
    // The next character must be "=" after blanks, so a longer name that merely starts with the
    // key is refused here.
    line = TrimStart(line.substr(key.size()));
    if (!line.starts_with('='))
        return std::nullopt;
    line = TrimStart(line.substr(1));
    // The last quote on the line closes the value. Position 0 means there is only the opening
    // quote, and without this test close - 1 would wrap around.
    const size_t close = line.rfind('"');
    if (!line.starts_with('"') || close == 0)
        return std::nullopt;
    std::string_view value = line.substr(1, close - 1);

    std::string folder;
    // Only "$HOME" alone or before "/" expands; "$HOMEX/a" is refused because it names another
    // variable.
    if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
        folder = home;
        value.remove_prefix(5);
    } else if (!value.starts_with('/')) {
        return std::nullopt;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        folder += value[i];
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The last valid assignment wins, as when the file is sourced.
std::string UserDir(std::string_view key, std::string_view fallbackUnderHome)
{
    const std::string home = XdgHomeFolder();
    std::string folder = home + "/" + std::string(fallbackUnderHome);
    std::ifstream file(XdgConfigHome() + "/user-dirs.dirs");
    for (std::string line; std::getline(file, line);) {
        if (std::optional<std::string> found = ParseUserDirLine(line, key, home))
            folder = std::move(*found);
    }
    return folder;
}

bool IsRoot()
{
    return geteuid() == 0;
}

}  // namespace

std::wstring GetTemporaryFolder()
{
    const char* configured = std::getenv("TMPDIR");
    std::string folder = configured && *configured ? configured : "/tmp";
    if (!folder.ends_with('/'))
        folder += '/';
    return Utf8ToWide(folder);
}

std::wstring GetDesktopFolder()
{
    return Utf8ToWide(UserDir("XDG_DESKTOP_DIR", "Desktop"));
}

std::wstring GetDocumentsFolder()
{
    return Utf8ToWide(UserDir("XDG_DOCUMENTS_DIR", "Documents"));
}

std::wstring GetUserDataFolder()
{
    return Utf8ToWide(XdgDataHome());
}

std::wstring GetApplicationsFolder()
{
    // Root is judged by the effective user id, and the override variable is read for root only.
    if (!IsRoot())
        return Utf8ToWide(XdgDataHome() + "/applications");
    const char* moved = std::getenv("PICTAVO_SYSTEM_APPLICATIONS_DIR");
    return Utf8ToWide(moved && *moved ? moved : "/usr/local/share/applications");
}

std::wstring GetProgramFilesFolder()
{
    return Utf8ToWide(IsRoot() ? "/opt" : XdgDataHome());
}

std::wstring GetQuickLaunchFolder()
{
    return {};
}

}  // namespace platform
