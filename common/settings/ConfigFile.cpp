/*
 * Maps each setting to its section, key, read budget and default in the INI file whose path the
 * caller passes in, and leaves parsing and storing to the platform's profile functions. Text
 * readers go through ReadConfigText, which gives an empty string for a missing item; defaults are
 * applied on top of that. Service addresses fall back to the configured host. The saved key is
 * protected and then Base64-encoded on its way in, and takes the reverse path on its way out.
 */
#include "ConfigFile.h"

#include "Base64.h"
#include "DataProtection.h"
#include "FileUtils.h"
#include "ProcessUtils.h"
#include "Profile.h"
#include "StringUtils.h"
#include "TextEncoding.h"

namespace {

// Sections match without regard to case; each item keeps the spelling its
// writer has always used.
constexpr wchar_t kConfigUpper[] = L"CONFIG";
constexpr wchar_t kConfigMixed[] = L"Config";
constexpr wchar_t kMachine[] = L"MACHINE";

// Read budgets in characters, one for the terminator, as the readers were sized.
constexpr size_t kOutDirChars = 256;
constexpr size_t kMachineIdChars = 256;
constexpr size_t kLongTextChars = 1024;

std::wstring ReadConfigText(const std::wstring& configPath, const wchar_t* section, const wchar_t* key,
                            size_t bufferChars)
{
    return platform::ReadProfileString(section, key, L"", bufferChars, configPath);
}

// Empty text stands for a missing item, so one that is present but blank takes the fallback too.
std::wstring OrDefault(std::wstring value, const wchar_t* fallback)
{
    return value.empty() ? fallback : value;
}

// Text stored under key wins and is returned unchanged as the whole address. Otherwise the pieces
// are joined as they are, so the host must come without a scheme or trailing slash, and path must
// begin with a slash.
std::wstring ReadServiceUrl(const std::wstring& configPath, const wchar_t* key, const wchar_t* path)
{
    std::wstring url = ReadConfigText(configPath, kConfigMixed, key, kLongTextChars);
    if (!url.empty())
        return url;
    return L"https://" + ReadServiceHost(configPath) + path;
}

}  // namespace

std::wstring GetConfigPath()
{
    return ConfigPathIn(GetModuleDir());
}

std::wstring ConfigPathIn(const std::wstring& folder)
{
    return JoinPath(folder, platform::Utf8ToWide(kConfigFileName));
}

int ReadLogLevel(const std::wstring& configPath)
{
    return platform::ReadProfileInt(kConfigUpper, L"LogLevel", 1, configPath);
}

std::wstring ReadOutDir(const std::wstring& configPath)
{
    return ReadConfigText(configPath, kConfigUpper, L"out_dir", kOutDirChars);
}

bool WriteOutDir(const std::wstring& configPath, const std::wstring& folder)
{
    return platform::WriteProfileString(kConfigUpper, L"out_dir", folder, configPath);
}

bool WriteConfigVersion(const std::wstring& configPath, const std::wstring& version)
{
    return platform::WriteProfileString(kConfigUpper, L"version", version, configPath);
}

std::wstring ReadReportUrlBase(const std::wstring& configPath)
{
    return ReadConfigText(configPath, kConfigUpper, L"ReportUrlBase", kLongTextChars);
}

bool WriteReportUrlBase(const std::wstring& configPath, const std::wstring& urlBase)
{
    return platform::WriteProfileString(kConfigUpper, L"ReportUrlBase", urlBase, configPath);
}

std::wstring ReadConfigMachineId(const std::wstring& configPath)
{
    return ReadConfigText(configPath, kMachine, L"machineId", kMachineIdChars);
}

bool WriteConfigMachineId(const std::wstring& configPath, const std::wstring& machineId)
{
    return platform::WriteProfileString(kMachine, L"MachineId", machineId, configPath);
}

// A missing item reads as 1 and so counts as due, which is why clearing has to store "0" rather
// than remove the item.
bool IsInstallReportDue(const std::wstring& configPath)
{
    return platform::ReadProfileInt(kConfigMixed, L"install_stattistics", 1, configPath) != 0;
}

bool ClearInstallReportDue(const std::wstring& configPath)
{
    return platform::WriteProfileString(kConfigMixed, L"install_stattistics", L"0", configPath);
}

std::wstring ReadSavedKey(const std::wstring& configPath)
{
    const std::string stored = WideToAnsi(ReadConfigText(configPath, kConfigMixed, L"key", kLongTextChars));
    if (stored.empty())
        return {};
    const std::string bytes = Base64Decode(stored.data(), stored.size());
    // This test must come before Unprotect, since bytes without the header are taken as the key
    // itself.
    if (!platform::HasProtectionHeader(bytes))
        return AnsiToWide(bytes);  // stored as plain Base64 by an older version
    const auto plain = platform::Unprotect(bytes);
    // A key that cannot be unprotected reads as empty, the same as no saved key.
    return plain ? AnsiToWide(*plain) : std::wstring();
}

bool WriteSavedKey(const std::wstring& configPath, const std::wstring& key)
{
    // An empty key skips protection, so the item is left blank and ReadSavedKey stops at its own
    // check for empty text.
    if (key.empty())
        return platform::WriteProfileString(kConfigMixed, L"key", L"", configPath);
    // Protecting comes before any write, so a failure here leaves the key already in the file as
    // it was.
    const auto sealed = platform::Protect(WideToAnsi(key));
    if (!sealed)
        return false;
    // The protected bytes are binary and need a text form to fit on an INI line. ReadSavedKey
    // takes at most 1023 characters: 765 bytes encode to 1020 and fit, while 768 encode to 1024
    // and would read back as empty.
    const std::string encoded = Base64Encode(reinterpret_cast<const unsigned char*>(sealed->data()), sealed->size());
    return platform::WriteProfileString(kConfigMixed, L"key", AnsiToWide(encoded), configPath);
}

std::wstring ReadServiceHost(const std::wstring& configPath)
{
    return OrDefault(ReadConfigText(configPath, kConfigMixed, L"service_host", kLongTextChars), kDefaultServiceHost);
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
