/*
 * Reads the converter's settings from the product key and from config.ini, and stores the sign-in
 * key. Product values pass through ReadProductValue and file items through ReadConfigText. Both
 * give an empty string when nothing is found, and OrDefault and the other fallbacks test for
 * exactly that. Callers therefore cannot tell a missing item from one stored empty.
 */
#include "ConfigStore.h"

#include "Base64.h"
#include "CRegSettings.h"
#include "DataProtection.h"
#include "ProcessUtils.h"
#include "Profile.h"
#include "StringUtils.h"

#include <vector>

namespace {

constexpr wchar_t kProductKey[] = L"SOFTWARE\\Pictavo";

// Budgets in bytes for the key store (two per character, one character for
// the terminator) and in characters for the file, as the stores were sized.
constexpr platform::DWORD kShortValueBytes = 128;
constexpr platform::DWORD kMachineIdBytes = 256;
constexpr size_t kOutDirChars = 256;
constexpr size_t kMachineIdChars = 256;
constexpr size_t kLongTextChars = 1024;

// The budget counts two-byte characters although wchar_t is wider on Linux: 128 bytes make 64
// elements, terminator included. Neither call's result is checked; the zero-filled buffer reads as
// an empty string when nothing was written to it.
std::wstring ReadProductValue(const wchar_t* valueName, platform::DWORD budgetBytes)
{
    CRegSettings reg;
    reg.Open(platform::HKEY_LOCAL_MACHINE, kProductKey, false, true);
    std::vector<wchar_t> buffer(budgetBytes / sizeof(char16_t), L'\0');
    reg.ReadString(valueName, buffer.data(), budgetBytes);
    return buffer.data();
}

std::wstring OrDefault(std::wstring value, const wchar_t* fallback)
{
    return value.empty() ? fallback : value;
}

std::wstring ReadConfigText(const std::wstring& configPath, const wchar_t* section, const wchar_t* key,
                            size_t bufferChars)
{
    return platform::ReadProfileString(section, key, L"", bufferChars, configPath);
}

// An address in the file is taken whole, scheme included, and the host is then not read. Otherwise
// the parts are joined with nothing between them, so the path must begin with a slash and
// service_host must carry no scheme.
std::wstring ReadServiceUrl(const std::wstring& configPath, const wchar_t* key, const wchar_t* path)
{
    std::wstring url = ReadConfigText(configPath, L"Config", key, kLongTextChars);
    if (!url.empty())
        return url;
    return L"https://" + ReadServiceHost(configPath) + path;
}

}  // namespace

std::wstring GetConfigPath()
{
    return GetModuleDir() + L"/config.ini";
}

std::wstring ReadAppName()
{
    return OrDefault(ReadProductValue(L"appname", kShortValueBytes), L"Pictavo");
}

std::wstring ReadVersionStr()
{
    return ReadProductValue(L"version_str", kShortValueBytes);
}

std::wstring ReadChannel()
{
    return OrDefault(ReadProductValue(L"channel", kShortValueBytes), L"guanwan");
}

// The key store wins; the file is consulted only when that value is empty.
std::wstring ReadMachineId(const std::wstring& configPath)
{
    std::wstring id = ReadProductValue(L"MachineId", kMachineIdBytes);
    if (!id.empty())
        return id;
    return ReadConfigText(configPath, L"MACHINE", L"machineId", kMachineIdChars);
}

std::wstring ReadOutDir(const std::wstring& configPath)
{
    return ReadConfigText(configPath, L"CONFIG", L"out_dir", kOutDirChars);
}

std::wstring ReadSavedKey(const std::wstring& configPath)
{
    const std::string stored = WideToAnsi(ReadConfigText(configPath, L"Config", L"key", kLongTextChars));
    if (stored.empty())
        return {};
    const std::string bytes = Base64Decode(stored.data(), stored.size());
    if (!platform::HasProtectionHeader(bytes))
        return AnsiToWide(bytes);  // stored as plain Base64 by an older version
    // Data that cannot be unprotected gives the same empty result as no saved key.
    const auto plain = platform::Unprotect(bytes);
    return plain ? AnsiToWide(*plain) : std::wstring();
}

bool WriteSavedKey(const std::wstring& configPath, const std::wstring& key)
{
    // Clearing needs no protection, so it does not depend on Protect succeeding.
    if (key.empty())
        return platform::WriteProfileString(L"Config", L"key", L"", configPath);
    const auto sealed = platform::Protect(WideToAnsi(key));
    // Returning before the write leaves the previously stored key in place.
    if (!sealed)
        return false;
    // The sealed bytes are binary; Base64 turns them into text that a config value can hold and
    // ReadSavedKey can decode.
    const std::string encoded = Base64Encode(reinterpret_cast<const unsigned char*>(sealed->data()), sealed->size());
    return platform::WriteProfileString(L"Config", L"key", AnsiToWide(encoded), configPath);
}

std::wstring ReadServiceHost(const std::wstring& configPath)
{
    return OrDefault(ReadConfigText(configPath, L"Config", L"service_host", kLongTextChars), kDefaultServiceHost);
}

std::wstring ReadInstallStatisticsUrl(const std::wstring& configPath)
{
    return ReadServiceUrl(configPath, L"install_statistics_url", L"/Soft/Sys/InstallationPackage");
}

std::wstring ReadLoginUrl(const std::wstring& configPath)
{
    return ReadServiceUrl(configPath, L"login_url", L"/Soft/Oauth/Login");
}

std::wstring ReadVersionUrl(const std::wstring& configPath)
{
    return ReadServiceUrl(configPath, L"version_url", L"/Soft/Sys/GetNewVersion");
}
