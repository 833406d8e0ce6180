#include "UpdateStaging.h"

#include "FileUtils.h"

namespace {

constexpr std::uint64_t kSmallestPackageBytes = 100;

}  // namespace

std::wstring UpdateStagingFolder(const std::wstring& programDir)
{
    return JoinPath(programDir, L"Update");
}

std::wstring UpdatePackagePath(const std::wstring& programDir)
{
    return JoinPath(UpdateStagingFolder(programDir), L"Update.zip");
}

std::wstring UpdateIniPath(const std::wstring& programDir)
{
    return JoinPath(UpdateStagingFolder(programDir), L"update.ini");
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
    RemoveFileLong(package);
    return false;
}
