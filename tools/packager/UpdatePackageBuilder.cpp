/*
 * Turns a build tree into a signed zip: ListTree collects and sorts the names, WriteEntries reads,
 * signs and hashes the content and fills the zip, and BuildUpdatePackage then gives it its final
 * name. The helpers that return a PackResult use a default-made one for success, and the first
 * failure ends the run. Signing works on bytes in memory, so the manifest describes the content as
 * packed.
 */
#include "UpdatePackageBuilder.h"

#include "CodeSignature.h"
#include "FileDigest.h"
#include "PackageManifest.h"
#include "StagedTreeCheck.h"

#include "TextEncoding.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The zip format's "made by" field: 3 in the high byte stands for Unix, 20 in the low byte for
// format version 2.0. Unpackers go by the 3 to read a Unix mode from the external attributes.
constexpr int kMadeOnUnix = (3 << 8) | 20;

// Regular files only, by their relative "/"-separated names: a link would put
// something outside the tree into the package, and a special file is no part
// of a build. Paths no package may install (the user's settings, the update's
// own folders) are left out.
PackResult ListTree(const fs::path& tree, std::vector<std::string>& files)
{
    std::error_code error;
    if (!fs::is_directory(tree, error))
        return {PackStatus::BadTree, tree};
    fs::recursive_directory_iterator walk(tree, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // symlink_status does not follow links, so a link to a file or folder shows up as a link
        // and fails the regular-file check below.
        const fs::file_status status = walk->symlink_status(error);
        const std::string relative = walk->path().lexically_relative(tree).generic_string();
        // Tested before the file type, so a reserved path is skipped even if it is a link. The
        // walk also stays out of a reserved folder.
        if (IsReservedPackagePath(relative)) {
            if (fs::is_directory(status))
                walk.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status) || !IsSafePackagePath(relative))
            return {PackStatus::BadTree, walk->path()};
        files.push_back(relative);
    }
    // A failed increment ends the loop just as the normal end does; only the error code tells a
    // partly read tree from a whole one.
    if (error)
        return {PackStatus::BadTree, tree};
    if (files.size() > kMaxManifestFiles)
        return {PackStatus::BadTree, tree};
    // The walk has no fixed order; sorting gives the same tree the same order of entries.
    std::sort(files.begin(), files.end());
    return {};
}

bool ReadFile(const fs::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves bytes empty, just like an empty file; is_open tells the
    // two apart.
    return !in.bad() && in.is_open();
}

bool IsExecutableInTree(const fs::path& file)
{
    std::error_code error;
    const fs::perms perms = fs::status(file, error).permissions();
    return !error &&
           (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// Seconds are kept in two-second steps and years from 1980 on, as the format has it.
uLong DosDateTime(const std::tm& local)
{
    // tm_year counts from 1900 and tm_mon from 0: tm_year 124 is stored as 44, tm_mon 4 as month
    // 5, and second 59 as 29.
    const int year = std::max(local.tm_year + 1900, 1980) - 1980;
    return static_cast<uLong>(year) << 25 | static_cast<uLong>(local.tm_mon + 1) << 21 |
           static_cast<uLong>(local.tm_mday) << 16 | static_cast<uLong>(local.tm_hour) << 11 |
           static_cast<uLong>(local.tm_min) << 5 | static_cast<uLong>(local.tm_sec / 2);
}

zip_fileinfo EntryInfo(mode_t mode)
{
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    info.dosDate = DosDateTime(local);
    // The Unix mode sits in the upper 16 bits: a regular file with 0755 is 0x81ED, stored as
    // 0x81ED0000.
    info.external_fa = static_cast<uLong>(S_IFREG | mode) << 16;
    return info;
}

bool AddEntry(zipFile zip, const std::string& name, mode_t mode, const std::string& bytes)
{
    const zip_fileinfo info = EntryInfo(mode);
    // The negative window size asks for raw deflate data without a zlib header, as zip entries
    // need.
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeOnUnix, 0, 1) != ZIP_OK)
        return false;
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close stands first in the condition, so the entry is closed even when the write failed.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// The bytes a file goes into the package with, and its manifest line:
// programs and libraries, by name or by content, are signed on the way and
// keep their execute bit; everything else is data.
PackResult PrepareFile(const fs::path& tree, const std::string& relative, const std::string& pem, std::string& bytes,
                       ManifestFile& listed)
{
    const fs::path source = tree / relative;
    if (!ReadFile(source, bytes))
        return {PackStatus::BadTree, source};
    const bool program = StartsWithElfMagic(bytes);
    if (program || NeedsCodeSignature(platform::Utf8ToWide(fs::path(relative).filename().string()))) {
        const SignStatus signedBytes = SignBytes(std::string(bytes), pem, bytes);
        if (signedBytes == SignStatus::BadKey)
            return {PackStatus::BadKey, source};
        if (signedBytes != SignStatus::Signed)
            return {PackStatus::SignFailed, source};
    }
    listed.path = relative;
    // Size and hash are taken after signing; those of the file in the tree would not match the
    // packed one.
    listed.size = bytes.size();
    listed.sha256 = Sha256Of(bytes);
    // A library picked by name alone, without ELF content, gets the program mode only if the tree
    // marks it executable.
    listed.mode = program || IsExecutableInTree(source) ? kProgramMode : kDataMode;
    return {};
}

PackResult WriteEntries(zipFile zip, const fs::path& tree, const std::vector<std::string>& files,
                        const std::string& pem, const std::string& version)
{
    PackageManifest manifest;
    manifest.version = version;
    std::vector<std::string> contents(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        ManifestFile listed;
        if (PackResult prepared = PrepareFile(tree, files[i], pem, contents[i], listed);
            prepared.status != PackStatus::Packed)
            return prepared;
        manifest.files.push_back(std::move(listed));
    }
    // The manifest comes first, so the updater finds it without walking the package.
    std::string signedManifest;
    if (const SignStatus status = SignBytes(ComposeManifest(manifest), pem, signedManifest);
        status != SignStatus::Signed)
        return {status == SignStatus::BadKey ? PackStatus::BadKey : PackStatus::SignFailed, kManifestEntryName};
    if (!AddEntry(zip, kManifestEntryName, kDataMode, signedManifest))
        return {PackStatus::WriteFailed, kManifestEntryName};
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!AddEntry(zip, files[i], manifest.files[i].mode, contents[i]))
            return {PackStatus::WriteFailed, tree / files[i]};
    }
    return {};
}

}  // namespace

PackResult BuildUpdatePackage(const fs::path& tree, const std::string& privateKeyPem, const std::string& version,
                              const fs::path& package)
{
    // Version and tree are checked before the zip is opened, so a failure here leaves nothing on
    // disk.
    if (!IsWellFormedVersion(version))
        return {PackStatus::BadVersion, version};
    std::vector<std::string> files;
    if (PackResult listed = ListTree(tree, files); listed.status != PackStatus::Packed)
        return listed;
    const fs::path partial = package.string() + ".partial";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return {PackStatus::WriteFailed, package};
    PackResult result = WriteEntries(zip, tree, files, privateKeyPem, version);
    // zipClose writes the central directory and frees the handle, so it runs after a failure too;
    // its own error must not hide an earlier one.
    if (zipClose(zip, nullptr) != ZIP_OK && result.status == PackStatus::Packed)
        result = {PackStatus::WriteFailed, package};
    std::error_code error;
    if (result.status == PackStatus::Packed) {
        // The partial file lies in the same folder, so the rename replaces an older package in one
        // step, and a failed run leaves that one as it was.
        fs::rename(partial, package, error);
        if (!error)
            return result;
        result = {PackStatus::WriteFailed, package};
    }
    fs::remove(partial, error);
    return result;
}

const char* DescribePackStatus(PackStatus status)
{
    switch (status) {
    case PackStatus::Packed:
        return "packed";
    case PackStatus::BadTree:
        return "not a folder of regular files and folders with plain names, or unreadable";
    case PackStatus::BadKey:
        return "the key is not an Ed25519 private key in PEM form";
    case PackStatus::BadVersion:
        return "the version is not made of digits, letters, '.', '-' and '_'";
    case PackStatus::SignFailed:
        return "cannot sign";
    case PackStatus::WriteFailed:
        return "cannot write the package";
    }
    return "unknown failure";
}
