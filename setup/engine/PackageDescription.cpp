#include "PackageDescription.h"

#include "FileUtils.h"
#include "ProcessUtils.h"
#include "Profile.h"

#include <mutex>
#include <optional>

namespace {

// The profile read uses a buffer of this many characters, so a value keeps at
// most one less: package descriptions were made for that limit.
constexpr size_t kValueBufferChars = 128;
// The report URL is formatted into 1024 characters, so its base needs no more.
constexpr size_t kUrlBufferChars = 1024;

std::mutex g_stateMutex;
std::optional<std::wstring> g_packageFolder;
std::wstring g_parentName;

std::wstring ReadConfigValue(const wchar_t* key, const wchar_t* defaultValue, size_t bufferChars = kValueBufferChars)
{
    const std::wstring path = JoinPath(GetPackageFolder(), L"install.ini");
    return platform::ReadProfileString(L"CONFIG", key, defaultValue, bufferChars, path);
}

}  // namespace

void SetPackageFolder(const std::wstring& folder)
{
    std::lock_guard lock(g_stateMutex);
    g_packageFolder = folder;
}

std::wstring GetPackageFolder()
{
    {
        std::lock_guard lock(g_stateMutex);
        if (g_packageFolder)
            return *g_packageFolder;
    }
    return GetModuleDir();
}

void SetParentName(const std::wstring& name)
{
    std::lock_guard lock(g_stateMutex);
    g_parentName = name;
}

std::wstring GetParentName()
{
    std::lock_guard lock(g_stateMutex);
    return g_parentName;
}

std::wstring GetInstallAppName()
{
    return ReadConfigValue(L"appname", L"Pictavo");
}

std::wstring GetInstallVersionStr()
{
    return ReadConfigValue(L"version_str", L"1.0.0.0");
}

std::wstring GetInstallChannel()
{
    std::wstring channel = ReadConfigValue(L"channel", L"");
    if (channel.empty()) {
        const std::wstring parent = GetParentName();
        if (const size_t underscore = parent.find(L'_'); underscore != std::wstring::npos)
            channel = parent.substr(underscore + 1);
    }
    return channel.empty() ? L"guanwan" : channel;
}

std::wstring GetPublisherName()
{
    return L"Quillbrook";
}

std::wstring GetReportUrlBase()
{
    return ReadConfigValue(L"ReportUrlBase", L"", kUrlBufferChars);
}

std::wstring GetSetupTitle()
{
    return GetInstallAppName() + L"安装程序";
}
