/*
 * Builds, stores, reads back and deletes the product's uninstall entry. UninstallEntryFor derives
 * the values from the installation's details without touching the key store; the other functions
 * work on the fixed key kUninstallEntryPath. An entry whose values fit the read budget compares
 * equal after being written and read back.
 */
#include "UninstallEntry.h"

#include "FileUtils.h"
#include "KeyStoreAccess.h"

namespace {

constexpr wchar_t kDisplayIcon[] = L"DisplayIcon";
constexpr wchar_t kDisplayName[] = L"DisplayName";
constexpr wchar_t kDisplayVersion[] = L"DisplayVersion";
constexpr wchar_t kPublisher[] = L"Publisher";
constexpr wchar_t kUninstallString[] = L"UninstallString";
constexpr wchar_t kUrlInfoAbout[] = L"URLInfoAbout";

// The installer formats each value into 1024 characters.
constexpr platform::DWORD kValueBytes = 2048;

std::wstring ReadEntryValue(const wchar_t* name)
{
    return settings_detail::ReadKeyString(kUninstallEntryPath, name, kValueBytes, false);
}

}  // namespace

UninstallEntry UninstallEntryFor(const std::wstring& installDir, const std::wstring& appName,
                                 const std::wstring& version, const std::wstring& serviceHost)
{
    // The values are matched to the struct's fields by position. All of them are strings, so a
    // changed field order would still compile and put values under the wrong names.
    return {JoinPath(installDir, L"icon.ico"), appName, version, kPublisherName, JoinPath(installDir, L"Uninst.exe"),
            L"https://" + serviceHost + L"/"};
}

bool WriteUninstallEntry(const UninstallEntry& entry)
{
    return settings_detail::WriteKeyStrings(kUninstallEntryPath, {{kDisplayIcon, entry.displayIcon},
                                                                  {kDisplayName, entry.displayName},
                                                                  {kDisplayVersion, entry.displayVersion},
                                                                  {kPublisher, entry.publisher},
                                                                  {kUninstallString, entry.uninstallString},
                                                                  {kUrlInfoAbout, entry.urlInfoAbout}});
}

UninstallEntry ReadUninstallEntry()
{
    // This list is positional too and must follow the field order of UninstallEntry, unlike the
    // writer, which pairs each name with its field.
    return {ReadEntryValue(kDisplayIcon), ReadEntryValue(kDisplayName),     ReadEntryValue(kDisplayVersion),
            ReadEntryValue(kPublisher),   ReadEntryValue(kUninstallString), ReadEntryValue(kUrlInfoAbout)};
}

bool DeleteUninstallEntry()
{
    return settings_detail::DeleteKeyTree(kUninstallEntryPath);
}
