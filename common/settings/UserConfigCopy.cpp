#include "UserConfigCopy.h"

#include "AtomicFile.h"
#include "ConfigFile.h"
#include "PrivateFolder.h"
#include "RetryIo.h"
#include "TextEncoding.h"
#include "XdgFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kCopyFolderName[] = "Pictavo";

std::string CopyFolder()
{
    return platform::XdgConfigHome() + "/" + kCopyFolderName;
}

std::string CopyPath()
{
    return CopyFolder() + "/" + kConfigFileName;
}

enum class Place { Missing, PlainFile, Refused };

Place InspectCopy()
{
    if (const int error = platform::CheckPrivateFolder(CopyFolder()); error != 0)
        return error == ENOENT ? Place::Missing : Place::Refused;
    struct stat info {};
    if (lstat(CopyPath().c_str(), &info) != 0)
        return errno == ENOENT ? Place::Missing : Place::Refused;
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() ? Place::PlainFile : Place::Refused;
}

// The copy appears whole or not at all: written under a temporary name, then
// linked into place. link(2) replaces nothing, so a link planted meanwhile
// stays where it is (and is refused), and when another process of this user
// made the copy first, that one is kept.
bool CreateCopy(const std::string& installed)
{
    std::string content;
    const int readError = platform::AtomicFile(installed).Read(content);
    if (readError != 0 && readError != ENOENT)
        return false;
    std::string temporary = CopyFolder() + "/." + kConfigFileName + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600: the copy holds the sealed sign-in key
    if (fd < 0)
        return false;
    const bool written = platform::WriteAll(fd, content) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    const bool linked = written && closed && (link(temporary.c_str(), CopyPath().c_str()) == 0 || errno == EEXIST);
    unlink(temporary.c_str());
    if (linked)
        platform::AtomicFile::SyncFolder(CopyFolder());
    return linked;
}

}  // namespace

std::wstring UserConfigCopyPath()
{
    return platform::Utf8ToWide(CopyPath());
}

bool NeedsUserConfigCopy(const std::wstring& configPath)
{
    const std::string file = platform::WideToUtf8(configPath);
    return !platform::MayWriteIn(std::filesystem::path(file).parent_path().string(), file);
}

std::wstring ConfigReadPath(const std::wstring& configPath)
{
    if (!NeedsUserConfigCopy(configPath))
        return configPath;
    return InspectCopy() == Place::PlainFile ? UserConfigCopyPath() : configPath;
}

std::optional<std::wstring> ConfigWritePath(const std::wstring& configPath)
{
    if (!NeedsUserConfigCopy(configPath))
        return configPath;
    if (platform::EnsureFolderTree(platform::XdgConfigHome()) != 0 || platform::EnsurePrivateFolder(CopyFolder()) != 0)
        return std::nullopt;
    Place place = InspectCopy();
    if (place == Place::Missing && CreateCopy(platform::WideToUtf8(configPath)))
        place = InspectCopy();
    if (place != Place::PlainFile)
        return std::nullopt;
    return UserConfigCopyPath();
}
