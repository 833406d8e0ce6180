/*
 * Creates and checks folders through plain system calls and hands failures back as errno values.
 * EnsurePrivateFolder lets mkdir find out whether the folder is new and runs CheckPrivateFolder in
 * both cases, so an existing folder must pass the same test as a fresh one.
 */
#include "PrivateFolder.h"

#include "RetryIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int EnsurePrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return CheckPrivateFolder(folder);
}

int CheckPrivateFolder(const std::string& folder)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // 077 selects the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves 0.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        return EACCES;
    return 0;
}

int EnsureFolderTree(const std::string& folder)
{
    // Starts at 1 to skip the root slash: "/a/b" creates "/a", then "/a/b", where slash is npos
    // and substr takes the whole text.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

namespace {

bool Denied(const std::string& path)
{
    // access(2) asks for the real user: the one the program works for.
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

}  // namespace

bool MayWriteIn(const std::string& folder, const std::string& file)
{
    if (Denied(folder.empty() ? "." : folder))
        return false;
    return file.empty() || !Denied(file);
}

int WriteNewFile(const std::string& path, mode_t mode, std::string_view bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes) ? 0 : errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    // O_EXCL means the file was created here, so no older file is removed.
    if (error != 0)
        unlink(path.c_str());
    return error;
}

}  // namespace platform
