/*
 * Binds the product's value names, read budgets and defaults to the single key kProductKeyPath.
 * Readers go through ReadProductValue, which yields an empty string when there is nothing usable,
 * and some then put a default in its place. Writers pass name and value pairs to WriteKeyStrings,
 * which carries on after a failure, so a false result can leave a record partly updated.
 */
#include "ProductKey.h"

#include "ConfigFile.h"
#include "KeyStoreAccess.h"

using settings_detail::ReadKeyString;
using settings_detail::WriteKeyStrings;

namespace {

constexpr wchar_t kAppName[] = L"appname";
constexpr wchar_t kVersionStr[] = L"version_str";
constexpr wchar_t kVersion[] = L"version";
constexpr wchar_t kChannel[] = L"channel";
constexpr wchar_t kInstallDir[] = L"installDir";
constexpr wchar_t kMachineId[] = L"MachineId";

// Budgets in bytes (two per character, one character for the terminator), as
// the key store's readers were sized.
constexpr platform::DWORD kShortValueBytes = 128;
constexpr platform::DWORD kMachineIdBytes = 256;
// Twice the room of kShortValueBytes: a version of 100 characters is read whole for the report,
// while ReadVersionStr, limited to 63, returns it as empty.
constexpr platform::DWORD kReportValueBytes = 256;
constexpr platform::DWORD kFolderBytes = 2048;

std::wstring ReadProductValue(const wchar_t* valueName, platform::DWORD budgetBytes)
{
    return ReadKeyString(kProductKeyPath, valueName, budgetBytes, true);
}

std::wstring OrDefault(std::wstring value, const wchar_t* fallback)
{
    return value.empty() ? fallback : value;
}

}  // namespace

std::wstring ReadAppName()
{
    return OrDefault(ReadProductValue(kAppName, kShortValueBytes), L"Pictavo");
}

std::wstring ReadVersionStr()
{
    return ReadProductValue(kVersionStr, kShortValueBytes);
}

std::wstring ReadChannel()
{
    return OrDefault(ReadProductValue(kChannel, kShortValueBytes), L"guanwan");
}

std::wstring ReadInstallDir()
{
    return ReadProductValue(kInstallDir, kFolderBytes);
}

std::wstring ReadMachineId(const std::wstring& configPath)
{
    // The key store takes precedence. A value too long for its 127 characters also reads as empty,
    // so the file's copy, which may have up to 255, is used then as well.
    std::wstring id = ReadProductValue(kMachineId, kMachineIdBytes);
    if (!id.empty())
        return id;
    return ReadConfigMachineId(configPath);
}

InstalledIdentity ReadInstalledIdentity(const std::wstring& configPath)
{
    return {OrDefault(ReadProductValue(kVersionStr, kReportValueBytes), L"1.0.0.0"),
            ReadProductValue(kChannel, kReportValueBytes), ReadMachineId(configPath)};
}

bool WriteProductRecord(const ProductRecord& record)
{
    return WriteKeyStrings(kProductKeyPath, {{kVersionStr, record.version},
                                             {kChannel, record.channel},
                                             {kInstallDir, record.installDir},
                                             {kAppName, record.appName}});
}

bool WriteProductMachineId(const std::wstring& machineId)
{
    return WriteKeyStrings(kProductKeyPath, {{kMachineId, machineId}});
}

bool WriteUpdatedVersion(const std::wstring& version)
{
    // Both values must change together: the readers here look only at "version_str", so updating
    // "version" alone would leave them reporting the old version.
    return WriteKeyStrings(kProductKeyPath, {{kVersion, version}, {kVersionStr, version}});
}

bool DeleteProductKey()
{
    return settings_detail::DeleteKeyTree(kProductKeyPath);
}
