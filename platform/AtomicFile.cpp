/*
 * Rewrites one small file by way of a temporary sibling. Update takes the lock and hands over to
 * UpdateLocked, which clears a stale temporary, reads the current text, lets the editor change it
 * and, unless told to keep the file, calls Replace to write, sync and rename. Errors travel as
 * errno values, so each is saved before a later system call can overwrite it.
 */
#include "AtomicFile.h"

#include "FileLock.h"
#include "RetryIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path Companion(const std::filesystem::path& target, const char* suffix)
{
    std::string name = target.filename().string();
    // "a.ini" with ".lock" becomes ".a.ini.lock", while ".a" becomes ".a.lock".
    if (name.empty() || name[0] != '.')
        name.insert(0, 1, '.');
    return target.parent_path() / (name + suffix);
}

// Keeps the target's permission bits, so a rewrite does not widen or narrow
// who may read the file.
void CopyModeOfTarget(int fd, const std::filesystem::path& target)
{
    struct stat existing {};
    // Without a target the new file keeps the mode given to open, less the umask.
    if (stat(target.c_str(), &existing) == 0)
        fchmod(fd, existing.st_mode & 07777);
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {}

std::filesystem::path AtomicFile::LockPath() const
{
    return Companion(m_target, ".lock");
}

std::filesystem::path AtomicFile::TempPath() const
{
    return Companion(m_target, ".tmp");
}

int AtomicFile::SyncFolder(const std::filesystem::path& folder)
{
    // A target given as a bare file name has an empty parent path, which open would reject.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

int AtomicFile::Read(std::string& content) const
{
    content.clear();
    const int fd = open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ReadToEnd(fd, content);
    close(fd);
    return error;
}

int AtomicFile::Update(const Editor& edit) const
{
    FileLock lock;
    if (const int error = lock.Lock(LockPath()))
        return error;
    return UpdateLocked(edit);
}

int AtomicFile::UpdateLocked(const Editor& edit) const
{
    // Whatever a killed writer left behind goes now, even if nothing is written.
    if (unlink(TempPath().c_str()) != 0 && errno != ENOENT)
        return errno;

    std::string content;
    const int readError = Read(content);
    // A missing file is no failure: the editor then gets empty text and exists == false, and may
    // create it.
    if (readError != 0 && readError != ENOENT)
        return readError;
    if (edit(content, readError == 0) == Edit::Keep)
        return 0;
    return Replace(content);
}

int AtomicFile::Replace(std::string_view content) const
{
    const std::filesystem::path temp = TempPath();
    // O_EXCL can succeed because UpdateLocked has just removed any leftover of this name.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    CopyModeOfTarget(fd, m_target);
    int error = WriteAll(fd, content) ? 0 : errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        return error;
    }
    // The rename is only durable once the folder entry is on disk.
    return SyncFolder(m_target.parent_path());
}

}  // namespace platform
