#include "ZipEntryAttributes.h"

#include <sys/stat.h>

namespace {

// Hosts whose external attributes carry MS-DOS attribute bits in the low byte.
bool IsDosLikeHost(unsigned hostSystem)
{
    return hostSystem == 0 || hostSystem == 7 || hostSystem == 11 || hostSystem == 14;
}

constexpr std::uint32_t kDosAttributeMask =
    kZipAttrReadOnly | kZipAttrHidden | kZipAttrSystem | kZipAttrDirectory | kZipAttrArchive;
constexpr std::uint32_t kUnixDirectoryBit = 1u << 30;
constexpr std::uint32_t kUnixOwnerWriteBit = 1u << 23;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWriteBits = 0222;
constexpr mode_t kDefaultFileMode = 0644;

// Links, devices and FIFOs become plain files; the permissions they carry
// (a link's are rwxrwxrwx) mean nothing for that file, so it gets the default.
bool IsFileOrFolderType(std::uint32_t unixMode)
{
    const std::uint32_t type = unixMode & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

}  // namespace

void SetEntryAttributes(ZipEntry& entry, unsigned hostSystem, std::uint32_t externalAttributes)
{
    if (IsDosLikeHost(hostSystem)) {
        entry.attributes = externalAttributes & kDosAttributeMask;
        entry.unixMode = 0;
        return;
    }
    entry.attributes = kZipAttrArchive;
    if (externalAttributes & kUnixDirectoryBit)
        entry.attributes |= kZipAttrDirectory;
    if (!(externalAttributes & kUnixOwnerWriteBit))
        entry.attributes |= kZipAttrReadOnly;
    const std::uint32_t unixMode = externalAttributes >> 16;
    entry.unixMode = IsFileOrFolderType(unixMode) ? unixMode & kPermissionBits : 0;
}

mode_t FileModeFor(const ZipEntry& entry)
{
    mode_t mode = entry.unixMode != 0 ? entry.unixMode : kDefaultFileMode;
    if (entry.attributes & kZipAttrReadOnly)
        mode &= ~kWriteBits;
    return mode;
}
