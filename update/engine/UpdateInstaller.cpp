#include "UpdateInstaller.h"

#include "CZipManager.h"
#include "StagedTreeCheck.h"
#include "StagedTreeCopy.h"

#include "CLog.h"
#include "CRegSettings.h"
#include "FileUtils.h"
#include "Profile.h"
#include "TextEncoding.h"

#include <vector>

namespace {

constexpr wchar_t kSource[] = L"UpdateMgr.cpp";
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Pictavo";
constexpr size_t kVersionChars = 128;

std::filesystem::path NarrowPath(const std::wstring& path)
{
    return platform::WideToUtf8(path);
}

}  // namespace

UpdateInstaller::UpdateInstaller(UpdatePaths paths, std::wstring signerExecutable)
    : m_paths(std::move(paths)), m_signerExecutable(std::move(signerExecutable))
{
}

bool UpdateInstaller::Install(const std::function<bool()>& shouldStop)
{
    return Unpack() && CheckSignatures() && CopyOverMainFolder(shouldStop);
}

// A staging folder left by an earlier attempt could add files the package
// does not hold, so the package is always unpacked into an empty one.
bool UpdateInstaller::Unpack()
{
    DeleteDirectoryTree(m_paths.staging);
    CZipManager* zip = new CZipManager;
    const bool unpacked = zip->Open(m_paths.package.c_str(), nullptr) && zip->SetUnzipDir(m_paths.staging.c_str()) &&
                          zip->UnzipAll();
    zip->Release();
    return unpacked;
}

bool UpdateInstaller::CheckSignatures()
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::CheckSignatures";
    std::vector<std::wstring> rejected;
    if (VerifyStagedTree(m_paths.staging, m_signerExecutable, rejected))
        return true;
    if (rejected.empty())
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 升级程序无有效签名 strSigner=[%s]", kFunction, m_signerExecutable);
    for (const std::wstring& file : rejected)
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 签名校验失败 strFile=[%s]", kFunction, file);
    return false;
}

bool UpdateInstaller::CopyOverMainFolder(const std::function<bool()>& shouldStop)
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::CopyOverMainFolder";
    DeleteDirectoryTree(m_paths.backup);
    StagedTreeCopy copy(NarrowPath(m_paths.staging), NarrowPath(m_paths.mainFolder), NarrowPath(m_paths.backup));
    if (copy.Run(shouldStop))
        return true;
    WriteLog(3, kSource, __LINE__, kFunction, L"%s 拷贝失败已还原 strFile=[%s]", kFunction,
             platform::Utf8ToWide(copy.FailedEntry().string()));
    return false;
}

void UpdateInstaller::RecordNewVersion()
{
    static constexpr wchar_t kFunction[] = L"CUpdateMgr::DownFileThreadProc";
    const std::wstring version =
        platform::ReadProfileString(L"CONFIG", L"version", L"", kVersionChars, m_paths.description);
    const std::wstring versionStr =
        platform::ReadProfileString(L"CONFIG", L"version_str", L"", kVersionChars, m_paths.description);
    WriteLog(1, kSource, __LINE__, kFunction,
             L"%s ini文件读取版本号写入注册表 szUpgradeIniFile=[%s], version=[%s] versionStr=[%s]", kFunction,
             m_paths.description, version, versionStr);
    CRegSettings reg;
    if (reg.Open(platform::HKEY_LOCAL_MACHINE, kProductKey, false, true)) {
        reg.WriteString(L"version", version);
        reg.WriteString(L"version_str", versionStr);
    }
    platform::WriteProfileString(L"CONFIG", L"version", version, m_paths.configFile);
}
