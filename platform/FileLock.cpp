/*
 * Opens the lock file, waits for an flock on it and then checks that the path still leads to the
 * same inode, repeating from the open when it does not. The held descriptor is the lock, and m_fd
 * is -1 while nothing is held.
 */
#include "FileLock.h"

#include "RetryIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool StillNamedBy(int fd, const std::filesystem::path& path)
{
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

FileLock::~FileLock()
{
    Unlock();
}

int FileLock::Lock(const std::filesystem::path& lockFile)
{
    // flock treats a second open of the same file as a rival, so relocking without this would wait
    // for ourselves.
    Unlock();
    for (;;) {
        const int fd = open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return errno;
        if (RetryOnInterrupt([fd] { return flock(fd, LOCK_EX); }) != 0) {
            // Saved first because close may change errno.
            const int error = errno;
            close(fd);
            return error;
        }
        if (StillNamedBy(fd, lockFile)) {
            m_fd = fd;
            return 0;
        }
        close(fd);
    }
}

void FileLock::Unlock()
{
    if (m_fd >= 0) {
        close(m_fd);  // closing the last descriptor releases the flock
        m_fd = -1;
    }
}

}  // namespace platform
