#pragma once

#include <string>

// The private folder of this user's live objects (lock files, window sockets):
// "$XDG_RUNTIME_DIR/pictavo", or "/tmp/pictavo-<uid>" when the session has no
// runtime folder. Created 0700 on first use; a folder there that is not ours
// alone is refused, since another account could plant locks or sockets in it.
namespace platform {

// 0 and the UTF-8 path in `folder`, or the errno value of the failure.
int PrepareRuntimeFolder(std::string& folder);

// The private folder for what the programs would otherwise put into the
// shared temporary folder (the updater's copy, the logs of the installer and
// the updater, self-removal scripts): "$XDG_RUNTIME_DIR/pictavo" when the
// session has one, else "<temporary folder>pictavo-<uid>", created and checked
// as above. 0 and the UTF-8 path with a trailing "/" in `folder`, or the
// errno value of the failure; the caller logs it and leaves the place alone.
int PreparePrivateTempFolder(std::string& folder);

}  // namespace platform
