#include "StagedOutput.h"

#include "ImageFileCheck.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string ErrnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExtensionOf(const std::string& path)
{
    const std::string::size_type dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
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

bool IsNonEmptyFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Waits until the file's data is on the disk.
bool FlushToDisk(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool flushed = fdatasync(file) == 0;
    const int error = errno;
    close(file);
    errno = error;
    return flushed;
}

bool StartsAndEndsWith(const std::string& text, const std::string& prefix, const std::string& suffix)
{
    return text.size() >= prefix.size() + suffix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath)
    : m_outputPath(outputPath), m_folder(FolderOf(outputPath)), m_extension(ExtensionOf(outputPath))
{
}

StagedOutput::~StagedOutput()
{
    if (m_scratchPath.empty() || m_published)
        return;
    unlink(m_scratchPath.c_str());
    RemoveFrameFiles();
}

bool StagedOutput::Prepare(std::string& reason)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = ".pictavo-" + RandomTag();
        const std::string path = m_folder + "/" + name + m_extension;
        // O_EXCL: a name taken meanwhile, or a planted link, is never written through.
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) {
            close(file);
            m_scratchName = name;
            m_scratchPath = path;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    reason = "unable to write into the output folder `" + m_folder + "': " + ErrnoText(errno);
    return false;
}

bool StagedOutput::Publish(OutputFormat format, std::string& reason)
{
    if (!IsNonEmptyFile(m_scratchPath)) {
        reason = "no single output image was written";
        return false;
    }
    if (!IsCompleteImageFile(m_scratchPath, format)) {
        reason = "the output is not a complete " + FormatName(format) + " file";
        return false;
    }
    if (!MoveIntoPlace(reason))
        return false;
    m_published = true;
    return true;
}

// The file system may put the rename on disk before the data, so after a power
// cut the output can be empty. For a new name that loses nothing that existed;
// replacing a file (maybe the input itself) would lose the old data, so there
// the new data is flushed first. A flush costs several milliseconds, more than
// converting a small photo, so new names skip it.
bool StagedOutput::MoveIntoPlace(std::string& reason)
{
    if (renameat2(AT_FDCWD, m_scratchPath.c_str(), AT_FDCWD, m_outputPath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL: the file system cannot tell a new name from a replacement.
    if (errno != EEXIST && errno != EINVAL) {
        reason = "unable to write `" + m_outputPath + "': " + ErrnoText(errno);
        return false;
    }
    if (!FlushToDisk(m_scratchPath)) {
        reason = "unable to flush the output to disk before replacing `" + m_outputPath + "': " + ErrnoText(errno);
        return false;
    }
    if (std::rename(m_scratchPath.c_str(), m_outputPath.c_str()) != 0) {
        reason = "unable to replace `" + m_outputPath + "': " + ErrnoText(errno);
        return false;
    }
    return true;
}

// An image of several frames goes to "<scratch name>-<scene><extension>", one
// file per frame; the random scratch name makes those names ours alone.
void StagedOutput::RemoveFrameFiles() const
{
    DIR* folder = opendir(m_folder.c_str());
    if (!folder)
        return;
    const std::string prefix = m_scratchName + "-";
    while (const dirent* entry = readdir(folder)) {
        if (StartsAndEndsWith(entry->d_name, prefix, m_extension))
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}
