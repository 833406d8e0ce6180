#pragma once

#include <string>

// The private folder of this user's live objects (lock files, window sockets):
// "$XDG_RUNTIME_DIR/pictavo", or "/tmp/pictavo-<uid>" when the session has no
// runtime folder. Created 0700 on first use; a folder there that is not ours
// alone is refused, since another account could plant locks or sockets in it.
namespace platform {

// 0 and the UTF-8 path in `folder`, or the errno value of the failure.
int PrepareRuntimeFolder(std::string& folder);

}  // namespace platform
