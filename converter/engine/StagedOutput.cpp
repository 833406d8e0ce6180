#include "StagedOutput.h"

#include "ImageFileCheck.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace {

// Enough for every copy a person keeps of one picture; past it something is
// wrong with the folder.
constexpr int kMostNumberedNames = 9999;
// Less free space than this after a failed write counts as a full disk.
constexpr unsigned long long kNearlyFullBytes = 1024 * 1024;

std::string ErrnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

bool IsSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The ending with its dot, only when it belongs to the file name.
std::string ExtensionOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    const std::string::size_type dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

std::string RandomTag()
{
    unsigned long long value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", value);
    return tag;
}

// "<stem> (n)<extension>", for n >= 1; the output path itself for 0.
std::string NumberedName(const std::string& outputPath, const std::string& extension, int n)
{
    if (n == 0)
        return outputPath;
    const std::string stem = outputPath.substr(0, outputPath.size() - extension.size());
    return stem + " (" + std::to_string(n) + ")" + extension;
}

// Claims `target` for the file at `source` only if nothing is there: a rename
// that refuses to replace, else (file systems without it) a hard link, else
// (file systems without links either) a look before the rename.
int MoveIfFree(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (link(source.c_str(), target.c_str()) == 0) {
        unlink(source.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0)
        return EEXIST;
    return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath, std::string scratchTag)
    : m_outputPath(outputPath),
      m_folder(FolderOf(outputPath)),
      m_extension(ExtensionOf(outputPath)),
      m_scratchTag(std::move(scratchTag))
{}

std::string StagedOutput::NewScratchTag()
{
    return RandomTag();
}

std::string StagedOutput::ScratchPathFor(const std::string& outputPath, const std::string& scratchTag)
{
    return FolderOf(outputPath) + "/.pictavo-" + scratchTag + ExtensionOf(outputPath);
}

StagedOutput::~StagedOutput()
{
    if (m_file >= 0)
        close(m_file);
    if (!m_scratchPath.empty() && m_publishedPath.empty())
        unlink(m_scratchPath.c_str());
}

bool StagedOutput::Prepare(std::string& reason, ImageFailure& failure)
{
    // A chosen tag gets one attempt: its owner cleans up by that name only.
    const int attempts = m_scratchTag.empty() ? 16 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string path = ScratchPathFor(m_outputPath, m_scratchTag.empty() ? RandomTag() : m_scratchTag);
        // O_EXCL: a name taken meanwhile, or a planted link, is never written through.
        m_file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_file >= 0) {
            m_scratchPath = path;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    failure = IsSpaceError(error) ? ImageFailure::DiskFull : ImageFailure::OutputNotWritable;
    reason = "unable to write into the output folder `" + m_folder + "': " + ErrnoText(error);
    return false;
}

std::string StagedOutput::DescriptorPath() const
{
    return "/proc/self/fd/" + std::to_string(m_file);
}

std::string StagedOutput::MagickName(OutputFormat format) const
{
    return FormatName(format) + ":" + DescriptorPath();
}

bool StagedOutput::IsOutOfSpace() const
{
    struct statvfs info {};
    return fstatvfs(m_file, &info) == 0 &&
           static_cast<unsigned long long>(info.f_bavail) * info.f_frsize < kNearlyFullBytes;
}

bool StagedOutput::Publish(OutputFormat format, std::string& reason, ImageFailure& failure)
{
    if (!IsCompleteImageFile(m_file, format)) {
        failure = IsOutOfSpace() ? ImageFailure::DiskFull : ImageFailure::Other;
        reason = "the output is not a complete " + FormatName(format) + " file";
        return false;
    }
    return MoveToFreeName(reason, failure);
}

bool StagedOutput::MoveToFreeName(std::string& reason, ImageFailure& failure)
{
    int error = EEXIST;
    for (int n = 0; n <= kMostNumberedNames && error == EEXIST; ++n) {
        const std::string target = NumberedName(m_outputPath, m_extension, n);
        error = MoveIfFree(m_scratchPath, target);
        if (error == 0)
            m_publishedPath = target;
    }
    if (error == 0)
        return true;
    failure = IsSpaceError(error) ? ImageFailure::DiskFull : ImageFailure::OutputNotWritable;
    reason = error == EEXIST ? "no free name is left for `" + m_outputPath + "'"
                             : "unable to write `" + m_outputPath + "': " + ErrnoText(error);
    return false;
}
