#include "UpdatePackageBuilder.h"

#include "CodeSignature.h"
#include "StagedTreeCheck.h"

#include "TextEncoding.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMadeOnUnix = (3 << 8) | 20;
constexpr unsigned long kDosDirectory = 0x10;

struct TreeEntry {
    fs::path relative;
    bool folder = false;
};

// Folders and regular files only: a link would put something outside the
// tree into the package, and a special file is no part of a build.
PackResult ListTree(const fs::path& tree, std::vector<TreeEntry>& entries)
{
    std::error_code error;
    if (!fs::is_directory(tree, error))
        return {PackStatus::BadTree, tree};
    fs::recursive_directory_iterator walk(tree, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::file_status status = walk->symlink_status(error);
        if (!fs::is_directory(status) && !fs::is_regular_file(status))
            return {PackStatus::BadTree, walk->path()};
        entries.push_back({walk->path().lexically_relative(tree), fs::is_directory(status)});
    }
    if (error)
        return {PackStatus::BadTree, tree};
    std::sort(entries.begin(), entries.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.relative < b.relative; });
    return {};
}

bool ReadFile(const fs::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && in.is_open();
}

// The signed bytes of file, made in a scratch copy so the tree stays as it is.
PackResult SignedContents(const fs::path& file, const std::string& pem, const fs::path& scratch, std::string& bytes)
{
    std::error_code error;
    fs::copy_file(file, scratch, fs::copy_options::overwrite_existing, error);
    if (error)
        return {PackStatus::BadTree, file};
    const SignStatus signedFile = SignFile(platform::Utf8ToWide(scratch.string()), pem);
    if (signedFile == SignStatus::BadKey)
        return {PackStatus::BadKey, file};
    if (signedFile != SignStatus::Signed || !ReadFile(scratch, bytes))
        return {PackStatus::SignFailed, file};
    return {};
}

// Seconds are kept in two-second steps and years from 1980 on, as the format has it.
uLong DosDateTime(const std::tm& local)
{
    const int year = std::max(local.tm_year + 1900, 1980) - 1980;
    return static_cast<uLong>(year) << 25 | static_cast<uLong>(local.tm_mon + 1) << 21 |
           static_cast<uLong>(local.tm_mday) << 16 | static_cast<uLong>(local.tm_hour) << 11 |
           static_cast<uLong>(local.tm_min) << 5 | static_cast<uLong>(local.tm_sec / 2);
}

zip_fileinfo EntryInfo(const fs::path& source, bool folder)
{
    zip_fileinfo info{};
    struct stat status {};
    stat(source.c_str(), &status);
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    info.dosDate = DosDateTime(local);
    const unsigned long mode = status.st_mode & 0777;
    info.external_fa = (((folder ? S_IFDIR : S_IFREG) | mode) << 16) | (folder ? kDosDirectory : 0);
    return info;
}

bool AddEntry(zipFile zip, const std::string& name, const zip_fileinfo& info, const std::string& bytes)
{
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeOnUnix, 0, 1) != ZIP_OK)
        return false;
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pictavo-pack-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

PackResult WriteEntries(zipFile zip, const fs::path& tree, const std::vector<TreeEntry>& entries,
                        const std::string& pem, const fs::path& scratch)
{
    for (const TreeEntry& entry : entries) {
        const fs::path source = tree / entry.relative;
        std::string bytes;
        std::string name = entry.relative.generic_string();
        if (entry.folder)
            name += "/";
        else if (NeedsCodeSignature(platform::Utf8ToWide(entry.relative.filename().string()))) {
            if (PackResult signedFile = SignedContents(source, pem, scratch / "signing", bytes);
                signedFile.status != PackStatus::Packed)
                return signedFile;
        }
        else if (!ReadFile(source, bytes)) {
            return {PackStatus::BadTree, source};
        }
        if (!AddEntry(zip, name, EntryInfo(source, entry.folder), bytes))
            return {PackStatus::WriteFailed, source};
    }
    return {};
}

}  // namespace

PackResult BuildUpdatePackage(const fs::path& tree, const std::string& privateKeyPem, const fs::path& package)
{
    std::vector<TreeEntry> entries;
    if (PackResult listed = ListTree(tree, entries); listed.status != PackStatus::Packed)
        return listed;
    ScratchFolder scratch;
    if (scratch.path().empty())
        return {PackStatus::WriteFailed, package};
    const fs::path partial = package.string() + ".partial";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return {PackStatus::WriteFailed, package};
    PackResult result = WriteEntries(zip, tree, entries, privateKeyPem, scratch.path());
    if (zipClose(zip, nullptr) != ZIP_OK && result.status == PackStatus::Packed)
        result = {PackStatus::WriteFailed, package};
    std::error_code error;
    if (result.status == PackStatus::Packed) {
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
        return "not a folder of regular files and folders, or unreadable";
    case PackStatus::BadKey:
        return "the key is not an Ed25519 private key in PEM form";
    case PackStatus::SignFailed:
        return "cannot sign";
    case PackStatus::WriteFailed:
        return "cannot write the package";
    }
    return "unknown failure";
}
