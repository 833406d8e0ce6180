#pragma once

#include "ProcessUtils.h"

#include <string>

// Where a downloaded update waits for the next start: the folder "Update" in
// the program folder, holding "Update.zip" and its version note "update.ini".

std::wstring UpdateStagingFolder(const std::wstring& programDir);
std::wstring UpdatePackagePath(const std::wstring& programDir);
std::wstring UpdateIniPath(const std::wstring& programDir);

// True when a package of at least 100 bytes waits in the staging folder. A
// smaller one is a broken download: it is deleted and false returned. A
// download still under its ".temp" name never counts.
bool IsUpdatePending(const std::wstring& programDir = GetModuleDir());
