#pragma once

#include <cstdint>
#include <string>

// Shortcuts as freedesktop desktop entries ("<name>.desktop", mode 0755):
// on the desktop, and in the product's own sub-folder of the applications
// folder (what the menus show), which also holds the uninstall entry.
// Linux desktops have no quick-launch bar, so links there are never made.
// The caller needs no set-up; nothing is kept between calls.

// The special folders the programs name, by their shell folder ids.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_APPDATA = 0x001A;  // the quick-launch bar lived below it
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;

struct ShortcutInfo {
    std::wstring name;               // entry file name without ".desktop"; the menu folder's name
    std::wstring target;             // program the entry starts
    std::wstring uninstallerTarget;  // program of the menu's uninstall entry; none when empty
    std::wstring arguments;          // a command line's arguments (Windows splitting rules)
    std::wstring iconFile;           // used when the file exists
    std::wstring workingFolder;
    std::wstring description;
    std::int32_t iconIndex = 0;  // no counterpart in desktop entries
    std::int32_t showState = 0;  // no counterpart in desktop entries
    std::int32_t hotkey = 0;     // no counterpart in desktop entries
};

// Where the entries go. Root's menu folder is the system's, so tests that run
// as root hand in folders of their own.
struct ShortcutFolders {
    std::wstring desktop;       // the desktop folder (xdg-user-dirs)
    std::wstring applications;  // the applications folder the menus read

    static ShortcutFolders OfThisUser();
};

// The uninstall entry's name: "卸载 " + name ("uninstall").
std::wstring UninstallShortcutName(const std::wstring& name);

// True when the entry (and for the menu the uninstall entry) was saved. False
// for a name that is not one plain file name, a folder that does not exist
// (the desktop, the quick-launch bar) or a failed save. The applications
// folder itself is created when missing, since it appears only with the
// first entry anybody puts there.
bool CreateShortcut(const ShortcutInfo& info, int folder);
bool CreateShortcut(const ShortcutInfo& info, int folder, const ShortcutFolders& folders);

// Removes the desktop entry, or for the menu the product's whole sub-folder,
// including entries a user put there.
void DeleteShortcut(const std::wstring& name, int folder);
void DeleteShortcut(const std::wstring& name, int folder, const ShortcutFolders& folders);
