#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Folders that hold secrets and locks must belong to the user alone: a folder
// another account can write into, or one it planted for us, would let that
// account swap our files. Both functions work on UTF-8 paths and report
// failures as errno values (0 = usable).
namespace platform {

// Creates `folder` with mode 0700 when missing (its parent must exist), then
// checks it as CheckPrivateFolder does.
int EnsurePrivateFolder(const std::string& folder);

// 0 when `folder` is a real folder (not a link) owned by the effective user
// with no group or other permission bits; EACCES when it is not private.
int CheckPrivateFolder(const std::string& folder);

// Creates the missing levels of `folder` with mode 0700, as the XDG rules ask
// of base folders; levels that exist are left as they are. 0 or errno.
int EnsureFolderTree(const std::string& folder);

// False only when the file system denies this user writes in `folder` (or to
// `file` inside it, when that exists): read-only mounts and folders owned by
// another account. A missing folder counts as writable, so its writes fail
// as they always did instead of going elsewhere.
bool MayWriteIn(const std::string& folder, const std::string& file = {});

// Writes `bytes` into the new file `path` with `mode`: never through a link,
// never over a file that is already there (O_NOFOLLOW | O_EXCL). 0, or the
// errno value of the failure (a partly written file is removed again).
int WriteNewFile(const std::string& path, mode_t mode, std::string_view bytes);

}  // namespace platform
