#pragma once

#include <string>

// The folders the programs put files in, found the freedesktop way: the XDG
// base folders (XdgFolders.h) and the user folders of xdg-user-dirs, read
// from "$XDG_CONFIG_HOME/user-dirs.dirs". Paths have no trailing "/" unless
// stated; an empty result means the folder does not exist on this system.
namespace platform {

// $TMPDIR, else "/tmp"; always ends with "/".
std::wstring GetTemporaryFolder();

// XDG_DESKTOP_DIR, default ~/Desktop.
std::wstring GetDesktopFolder();

// XDG_DOCUMENTS_DIR, default ~/Documents.
std::wstring GetDocumentsFolder();

// Per-user application data: $XDG_DATA_HOME, default ~/.local/share.
std::wstring GetUserDataFolder();

// Where menu entries go: for root the system's folder,
// $PICTAVO_SYSTEM_APPLICATIONS_DIR when set (as the key store's root can be
// moved, so tests running as root never touch the system's menus), else
// "/usr/local/share/applications"; for everybody else $XDG_DATA_HOME/applications.
std::wstring GetApplicationsFolder();

// Where programs are installed: "/opt" for root, else $XDG_DATA_HOME.
std::wstring GetProgramFilesFolder();

// Linux desktops have no quick-launch bar: always empty.
std::wstring GetQuickLaunchFolder();

}  // namespace platform
