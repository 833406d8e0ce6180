#pragma once

#include <filesystem>

namespace platform {

// An exclusive flock on a lock file that sits beside the data it guards.
// Lock files stay in place, except when a deleted key's folder takes its lock
// file away while the lock is held. A waiter that then wakes up on the moved
// file notices (the path no longer names the file it locked) and starts over
// on the path, so two processes never both believe they hold the lock. Locks
// belong to an open file, so two threads of one process exclude each other
// too. Errors are errno values.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates the lock file when missing and waits until the lock is held.
    int Lock(const std::filesystem::path& lockFile);
    void Unlock();

private:
    int m_fd = -1;
};

}  // namespace platform
