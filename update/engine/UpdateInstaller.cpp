/*
 * Takes an update package through a chain of checks before the installation is touched, and ends
 * at the first that fails. ReadManifest fills m_manifest, which the version, record and
 * staged-file checks read, as does the recording after the copy. The zip's records are compared
 * before unpacking and the files on disk after it, because only the unpacked bytes can be hashed.
 * RecordNewVersion reads the same m_manifest, so it belongs after an Install that returned true.
 */
#include "UpdateInstaller.h"

#include "CZipManager.h"
#include "FileDigest.h"
#include "StagedTreeCheck.h"
#include "StagedTreeCopy.h"

#include "CLog.h"
#include "CompareVersion.h"
#include "ConfigFile.h"
#include "FileUtils.h"
#include "InstallManifest.h"
#include "ProductKey.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kSource[] = L"UpdateMgr.cpp";

fs::path NarrowPath(const std::wstring& path)
{
    return platform::WideToUtf8(path);
}

// __LINE__ is the same for every refusal logged here, so function and reason are what tell the log
// lines apart.
void LogRefusal(const wchar_t* function, const wchar_t* reason, const std::wstring& detail)
{
    WriteLog(3, kSource, __LINE__, function, L"%s %s [%s]", function, reason, detail);
}

const wchar_t* DescribeManifestStatus(ManifestStatus status)
{
    switch (status) {
    case ManifestStatus::Valid:
        return L"清单有效";
    case ManifestStatus::Unsigned:
        return L"清单无签名";
    case ManifestStatus::OtherSigner:
        return L"清单签名者不符";
    case ManifestStatus::BadSignature:
        return L"清单签名无效";
    case ManifestStatus::Malformed:
        return L"清单格式错误";
    }
    // Reached only by a value outside the listed cases.
    return L"清单无效";
}

// True when folder is a proper ancestor of some listed file.
bool HoldsListedFile(const PackageManifest& manifest, const std::string& folder)
{
    const std::string prefix = folder + "/";
    // The binary search needs manifest.files sorted by path. For the folder "lib" the prefix is
    // "lib/": the first path not below it is "lib/a.so" if that is listed, and the folder is
    // accepted. With only "library/a.so" listed, the search stops there, but the path does not
    // start with "lib/", so the folder is refused.
    const auto at =
        std::lower_bound(manifest.files.begin(), manifest.files.end(), prefix,
                         [](const ManifestFile& file, const std::string& wanted) { return file.path < wanted; });
    return at != manifest.files.end() && at->path.starts_with(prefix);
}

}  // namespace

UpdateInstaller::UpdateInstaller(UpdatePaths paths, std::wstring signerExecutable, ZipLimits limits)
    : m_paths(std::move(paths)), m_signerExecutable(std::move(signerExecutable)), m_limits(limits)
{}

bool UpdateInstaller::Install(const std::function<bool()>& shouldStop)
{
    // A staging folder left by an earlier attempt could add files the package
    // does not hold, so the package is always unpacked into an empty one.
    DeleteDirectoryTree(m_paths.staging);
    const auto zip = std::make_unique<CZipManager>();
    // Limits and stop check are set first because Open hands them to the reader it creates.
    zip->SetLimits(m_limits);
    zip->SetStopCheck(shouldStop);
    if (!zip->Open(m_paths.package.c_str(), nullptr))
        return false;
    // The order matters: && ends the chain at the first false, so nothing is unpacked before the
    // manifest, version and records have passed, and CopyOverMainFolder runs only after the staged
    // files and their signatures have.
    return ReadManifest(*zip) && IsNewerThanInstalled() && EntriesMatchManifest(*zip) && Unpack(*zip) &&
           StagedFilesMatchManifest(shouldStop) && CheckSignatures() && CopyOverMainFolder(shouldStop);
}

bool UpdateInstaller::ReadManifest(CZipManager& zip)
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::ReadManifest";
    // The expected signer is read from the updater's executable, not from the package, so a
    // package cannot name its own signer.
    const std::optional<SignerKey> signer = ReadSigner(m_signerExecutable);
    if (!signer) {
        LogRefusal(kFunction, L"升级程序无有效签名", m_signerExecutable);
        return false;
    }
    std::string bytes;
    if (!zip.ReadItemByName(platform::Utf8ToWide(kManifestEntryName).c_str(), bytes, kMaxManifestBytes)) {
        LogRefusal(kFunction, L"升级包无清单", m_paths.package);
        return false;
    }
    const ManifestStatus status = ReadSignedManifest(bytes, *signer, m_manifest);
    if (status != ManifestStatus::Valid) {
        LogRefusal(kFunction, DescribeManifestStatus(status), m_paths.package);
        return false;
    }
    return true;
}

// The version recorded afterwards is the manifest's, so an older signed
// release can never pass for a newer one.
bool UpdateInstaller::IsNewerThanInstalled() const
{
    const std::wstring installed = ReadVersionStr();
    const std::wstring offered = platform::Utf8ToWide(m_manifest.version);
    // A positive result means the offered version is the higher one. An equal version is refused
    // like an older one, so the same package does not install twice.
    if (CompareVersion(installed, offered) > 0)
        return true;
    LogRefusal(L"UpdateInstaller::IsNewerThanInstalled", L"升级包版本不高于已安装版本", installed + L" >= " + offered);
    return false;
}

// Only the records are read here: a package that would write anything beyond
// its manifest is refused before its first byte is written.
bool UpdateInstaller::EntriesMatchManifest(CZipManager& zip) const
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::EntriesMatchManifest";
    int count = 0;
    if (!zip.GetItemCount(count))
        return false;
    // Names accepted so far; it finds duplicates in the loop and missing files after it.
    std::set<std::string> seen;
    for (int index = 0; index < count; ++index) {
        ZipEntry entry;
        if (!zip.GetItem(index, entry)) {
            LogRefusal(kFunction, L"升级包记录无效", std::to_wstring(index));
            return false;
        }
        std::string name = platform::WideToUtf8(entry.name);
        if (entry.IsDirectory()) {
            // HoldsListedFile appends its own slash, so "lib/" must become "lib" first; otherwise
            // it would search for "lib//".
            while (name.ends_with('/'))
                name.pop_back();
            if (HoldsListedFile(m_manifest, name))
                continue;
            LogRefusal(kFunction, L"清单外的目录", entry.name);
            return false;
        }
        // The manifest does not have to list itself, so its entry is accepted here, but only once.
        // A second one falls through and is refused below, since its name is already in seen.
        if (name == kManifestEntryName && seen.insert(name).second)
            continue;
        const ManifestFile* listed = m_manifest.Find(name);
        // The test for null comes first, so an unlisted name neither enters seen nor reaches the
        // size comparison. A repeated name fails at insert, even when its size is right.
        if (!listed || !seen.insert(name).second || listed->size != entry.uncompressedSize) {
            LogRefusal(kFunction, L"文件与清单不符", entry.name);
            return false;
        }
    }
    // The extra one is the manifest's own entry: with three listed files, seen must hold four
    // names. The loop let in only expected names, once each, so a smaller count means a listed
    // file has no record.
    if (seen.size() != m_manifest.files.size() + 1) {
        LogRefusal(kFunction, L"升级包缺少清单中的文件", m_paths.package);
        return false;
    }
    return true;
}

bool UpdateInstaller::Unpack(CZipManager& zip)
{
    // The staging folder replaces the default one, which Open derived from the archive's path.
    // UnzipAll may leave part of the tree behind when it fails; the next Install deletes it before
    // unpacking.
    const bool unpacked = zip.SetUnzipDir(m_paths.staging.c_str()) && zip.UnzipAll();
    if (!unpacked) {
        WriteLog(3, kSource, __LINE__, L"UpdateInstaller::Unpack", L"%s 解压失败 code=[0x%08x]",
                 L"UpdateInstaller::Unpack", ZipLastResult());
        return false;
    }
    // The manifest has been read already; it is no file of the installation.
    std::error_code ignored;
    // A failed removal can be ignored: the leftover would be met by StagedFilesMatchManifest and
    // looked up there like any other file.
    fs::remove(NarrowPath(m_paths.staging) / kManifestEntryName, ignored);
    return true;
}

// Every staged file must be one the manifest lists, with its size and hash;
// then it gets the manifest's mode, whatever the zip said.
bool UpdateInstaller::StagedFilesMatchManifest(const std::function<bool()>& shouldStop) const
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::StagedFilesMatchManifest";
    const fs::path staging = NarrowPath(m_paths.staging);
    std::size_t matched = 0;
    std::error_code error;
    // If the staging folder cannot be opened, error is set, the loop is skipped and the test after
    // it refuses the package.
    fs::recursive_directory_iterator walk(staging, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // symlink_status does not follow links, so a link counts as neither folder nor regular
        // file and gets no digest below.
        const fs::file_status status = walk->symlink_status(error);
        if (fs::is_directory(status))
            continue;
        const std::string relative = walk->path().lexically_relative(staging).generic_string();
        const ManifestFile* listed = m_manifest.Find(relative);
        // The digest stays empty for an unlisted path or anything but a regular file. The test
        // below looks at it first, so listed is not null wherever it is dereferenced.
        const std::optional<Sha256Digest> digest =
            fs::is_regular_file(status) && listed ? Sha256OfFile(walk->path().string(), shouldStop) : std::nullopt;
        std::error_code sizeError;
        if (!digest || *digest != listed->sha256 || fs::file_size(walk->path(), sizeError) != listed->size ||
            sizeError) {
            LogRefusal(kFunction, L"文件与清单不符", platform::Utf8ToWide(relative));
            return false;
        }
        // The mode is set after hashing, because one without read permission could keep the file
        // from being opened. It replaces all permission bits rather than adding to them.
        fs::permissions(walk->path(), static_cast<fs::perms>(listed->mode), fs::perm_options::replace, error);
        if (error)
            return false;
        ++matched;
    }
    // The walk meets each path once and matched counts only listed files, so equal counts mean
    // that none is missing. A walk that broke off with an error is refused too.
    if (error || matched != m_manifest.files.size()) {
        LogRefusal(kFunction, L"升级包缺少清单中的文件", m_paths.staging);
        return false;
    }
    return true;
}

bool UpdateInstaller::CheckSignatures()
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::CheckSignatures";
    std::vector<std::wstring> rejected;
    if (VerifyStagedTree(m_paths.staging, m_signerExecutable, rejected))
        return true;
    // A failure that names no file is logged as the updater's own executable having no valid
    // signature.
    if (rejected.empty())
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 升级程序无有效签名 strSigner=[%s]", kFunction,
                 m_signerExecutable);
    for (const std::wstring& file : rejected)
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 签名校验失败 strFile=[%s]", kFunction, file);
    return false;
}

bool UpdateInstaller::CopyOverMainFolder(const std::function<bool()>& shouldStop)
{
    static constexpr wchar_t kFunction[] = L"UpdateInstaller::CopyOverMainFolder";
    // Clears what an earlier run moved aside, so the backup folder holds only files replaced by
    // this copy.
    DeleteDirectoryTree(m_paths.backup);
    StagedTreeCopy copy(NarrowPath(m_paths.staging), NarrowPath(m_paths.mainFolder), NarrowPath(m_paths.backup));
    if (copy.Run(shouldStop)) {
        // Recorded only once the copy is complete, since a failed one has been rolled back and
        // added nothing.
        RecordInstalledFiles();
        return true;
    }
    // After a stop request FailedEntry is empty, so strFile=[] in the log means a stop rather than
    // a failed file.
    WriteLog(3, kSource, __LINE__, kFunction, L"%s 拷贝失败已还原 strFile=[%s]", kFunction,
             platform::Utf8ToWide(copy.FailedEntry().string()));
    return false;
}

// The installation owns what the package added, so uninstalling takes it too.
// An installation without a manifest keeps being uninstalled by its fixed
// names, and a failure leaves a file behind at worst: neither undoes the update.
void UpdateInstaller::RecordInstalledFiles()
{
    std::vector<std::string> files;
    for (const ManifestFile& file : m_manifest.files)
        files.push_back(file.path);
    // Parent folders are recorded along with the files. ENOENT stands for an installation without
    // a manifest and is not logged.
    const int error = AddToInstallManifest(m_paths.mainFolder, WithParentFolders(files));
    if (error != 0 && error != ENOENT)
        LogRefusal(L"UpdateInstaller::RecordInstalledFiles", L"安装清单写入失败", std::to_wstring(error));
}

// Takes the version from m_manifest, which is filled by Install. The two records are written
// independently: a failure of the first does not keep the second from being tried.
void UpdateInstaller::RecordNewVersion()
{
    static constexpr wchar_t kFunction[] = L"CUpdateMgr::DownFileThreadProc";
    const std::wstring version = platform::Utf8ToWide(m_manifest.version);
    WriteLog(1, kSource, __LINE__, kFunction, L"%s 清单版本号写入注册表 strZipFile=[%s], version=[%s] versionStr=[%s]",
             kFunction, m_paths.package, version, version);
    // The files are in place whatever the record says: a failure is only logged.
    if (!WriteUpdatedVersion(version))
        LogRefusal(kFunction, L"版本号写入注册表失败", version);
    if (!WriteConfigVersion(m_paths.configFile, version))
        LogRefusal(kFunction, L"版本号写入ini文件失败", m_paths.configFile);
}
