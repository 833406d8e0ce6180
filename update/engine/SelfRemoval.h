#pragma once

#include <string>
#include <sys/types.h>

// The updater runs from a temporary copy that the converter made for it; once
// it has restarted the converter, a small detached script waits for the
// updater's process to end and removes the copy with its folder.

// The script's text. Every path is quoted for sh, whatever characters it holds.
std::string ComposeSelfRemovalScript(pid_t updaterPid, const std::string& program, const std::string& folder,
                                     const std::string& script);

// Writes "_uninstall_acc.sh" into the private folder (PrivatePlaces.h) and
// starts it there for the running process and program. Refused (false,
// nothing removed) unless the program runs from the private copy
// "VelaUpdate" the converter made, so an updater started from anywhere else
// (an installation, a folder someone else prepared) never removes its folder;
// also refused when that folder holds the main folder, or when the script
// cannot be written or started.
bool StartSelfRemoval(const std::wstring& program, const std::wstring& mainFolder);
