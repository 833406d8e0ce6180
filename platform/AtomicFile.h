#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Crash-safe storage of one small file, shared by the key store and the
// profile files. A write is a read-modify-write under an exclusive flock on
// "<dir>/.<name>.lock": the new content goes to "<dir>/.<name>.tmp", is
// fsynced, renamed over the target, and the folder is fsynced. Readers take no
// lock: the target is only ever replaced whole by rename, so an open target is
// always one complete version, old or new.
//
// The temporary name is fixed. A writer killed half-way leaves at most that
// one file, which no reader looks at, and the next write (which holds the
// lock, so nobody else can be writing it) replaces or removes it: no temporary
// file remains once any later write has run. Names that already start with a
// dot get no second dot. Errors are errno values (0 on success).
class AtomicFile {
public:
    enum class Edit { Write, Keep };
    // Gets the current content (empty when the file is missing) and changes it
    // in place; returns Keep to leave the file as it is.
    using Editor = std::function<Edit(std::string& content, bool exists)>;

    explicit AtomicFile(std::filesystem::path target);

    const std::filesystem::path& Target() const { return m_target; }
    std::filesystem::path LockPath() const;
    std::filesystem::path TempPath() const;

    // ENOENT when the file does not exist.
    int Read(std::string& content) const;
    int Update(const Editor& edit) const;
    // For callers that already hold the lock on LockPath().
    int UpdateLocked(const Editor& edit) const;

    // Makes a rename or a new entry in `folder` durable.
    static int SyncFolder(const std::filesystem::path& folder);

private:
    int Replace(std::string_view content) const;

    std::filesystem::path m_target;
};

}  // namespace platform
