#pragma once

#include <string>

// The names by which the converter hands a downloaded update to the updater:
//   <program folder>/Update/Update.zip   the package
//   <program folder>/Update/update.ini   its version note
//   <private>/VelaUpdate                 the converter's copy of the updater,
//                                        started from there so it may replace
//                                        the program folder's files
// No package may install anything under these names (PackageManifest.h).

inline constexpr char kUpdateFolderName[] = "Update";
inline constexpr char kUpdatePackageName[] = "Update.zip";
inline constexpr char kUpdateNoteName[] = "update.ini";
inline constexpr char kPrivateUpdaterFolderName[] = "VelaUpdate";

std::wstring UpdateFolderIn(const std::wstring& programDir);
std::wstring UpdatePackageIn(const std::wstring& programDir);
std::wstring UpdateNoteIn(const std::wstring& programDir);

// "<private>/VelaUpdate" (PrivatePlaces.h); empty when the private folder is
// refused. Not created here.
std::wstring PrivateUpdaterFolder();

// The note's "CONFIG"/"version_str": the version the package claims.
[[nodiscard]] bool WriteUpdateNoteVersion(const std::wstring& notePath, const std::wstring& version);

// The note's "CONFIG"/"failed_starts": hand-overs to the updater that did not
// take, 0 when missing.
int ReadFailedHandOvers(const std::wstring& notePath);
[[nodiscard]] bool WriteFailedHandOvers(const std::wstring& notePath, int failures);
