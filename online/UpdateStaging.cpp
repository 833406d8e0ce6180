/*
 * Names the places where a staged update lies, leaving each path to the hand-off helpers, and
 * tells whether a usable package waits there.
 */
#include "UpdateStaging.h"

#include "FileUtils.h"
#include "UpdateHandOff.h"

namespace {

constexpr std::uint64_t kSmallestPackageBytes = 100;

}  // namespace

std::wstring UpdateStagingFolder(const std::wstring& programDir)
{
    return UpdateFolderIn(programDir);
}

std::wstring UpdatePackagePath(const std::wstring& programDir)
{
    return UpdatePackageIn(programDir);
}

std::wstring UpdateIniPath(const std::wstring& programDir)
{
    return UpdateNoteIn(programDir);
}

bool IsUpdatePending(const std::wstring& programDir)
{
    if (PathExistsLong(UpdateStagingFolder(programDir), 0) != 0)
        return false;
    const std::wstring package = UpdatePackagePath(programDir);
    if (PathExistsLong(package, 0) != 0)
        return false;
    if (GetFileSize64(package) >= kSmallestPackageBytes)
        return true;
    // A size of 99 or less ends here, so merely asking can change the disk; the folder and the
    // note stay.
    RemoveFileLong(package);
    return false;
}
