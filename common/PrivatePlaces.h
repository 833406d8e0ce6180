#pragma once

#include <string>
#include <string_view>

// Where the programs keep what would otherwise lie in the shared temporary
// folder under a fixed name: below the user's private folder
// (platform::PreparePrivateTempFolder), under the names the design gives them.
// Each function prepares that folder first and returns an empty path when it
// is refused (another account owns it, it is a link, or others may enter it);
// the refusal is then reported on the debugger output, and the caller leaves
// the place alone.

// "<private>/Pictavo": the log folder of the installer and the updater,
// created 0700 when missing and checked like the private folder itself.
std::wstring PrivateLogFolder();

// "<private>/<name>", neither created nor checked beyond the private folder
// itself (the update hand-off names its place there: UpdateHandOff.h).
std::wstring PrivatePlace(std::string_view name);

// "<private>/_uninstall_acc.sh": the updater's self-removal script.
std::wstring SelfRemovalScriptPath();
