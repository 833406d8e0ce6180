/*
 * Derives the paths of the update folder, and of the package and note inside it, from the
 * program's folder, and keeps the version and a count of failed starts in the note's "CONFIG"
 * section.
 */
#include "UpdateHandOff.h"

#include "FileUtils.h"
#include "PrivatePlaces.h"
#include "Profile.h"
#include "TextEncoding.h"

namespace {

constexpr wchar_t kNoteSection[] = L"CONFIG";
constexpr wchar_t kFailedStarts[] = L"failed_starts";

}  // namespace

std::wstring UpdateFolderIn(const std::wstring& programDir)
{
    return JoinPath(programDir, platform::Utf8ToWide(kUpdateFolderName));
}

std::wstring UpdatePackageIn(const std::wstring& programDir)
{
    return JoinPath(UpdateFolderIn(programDir), platform::Utf8ToWide(kUpdatePackageName));
}

std::wstring UpdateNoteIn(const std::wstring& programDir)
{
    return JoinPath(UpdateFolderIn(programDir), platform::Utf8ToWide(kUpdateNoteName));
}

std::wstring PrivateUpdaterFolder()
{
    return PrivatePlace(kPrivateUpdaterFolderName);
}

bool WriteUpdateNoteVersion(const std::wstring& notePath, const std::wstring& version)
{
    return platform::WriteProfileString(kNoteSection, L"version_str", version, notePath);
}

// A note without the item reads as 0, so a new note starts with no failures.
int ReadFailedHandOvers(const std::wstring& notePath)
{
    return platform::ReadProfileInt(kNoteSection, kFailedStarts, 0, notePath);
}

// Stores the given total as decimal text; counting up is left to the caller.
bool WriteFailedHandOvers(const std::wstring& notePath, int failures)
{
    return platform::WriteProfileString(kNoteSection, kFailedStarts, std::to_wstring(failures), notePath);
}
