#pragma once

#include "OwnedEntries.h"

#include <string>
#include <sys/types.h>

// The self-removal script of the uninstaller, for POSIX sh: it waits (at most
// a minute) until the uninstaller's process has ended, then removes what the
// installation still owns in the folder by explicit paths - the files, the
// programs' own trees, the folders that are empty by then (deepest first),
// the manifest last and only when everything else of the installation went -
// then the folder itself if nothing is left in it, then itself. Every path is
// quoted for sh, whatever it holds; the manifest admits no line breaks.
std::string ComposeUninstallScript(pid_t uninstallerPid, const std::string& folder, const OwnedEntries& owned,
                                   const std::string& script);
