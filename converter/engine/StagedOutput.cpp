#include "StagedOutput.h"

#include "FormatProbe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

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

bool IsNonEmptyFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& outputPath) : m_outputPath(outputPath) {}

StagedOutput::~StagedOutput()
{
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

bool StagedOutput::Prepare(std::string& reason)
{
    std::string pattern = FolderOf(m_outputPath) + "/.pictavo-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        reason = "unable to write into the output folder `" + FolderOf(m_outputPath) + "': " + ErrnoText(errno);
        return false;
    }
    m_folder = pattern;
    m_scratchPath = m_folder + "/image" + ExtensionOf(m_outputPath);
    return true;
}

bool StagedOutput::Publish(OutputFormat format, std::string& reason)
{
    if (!IsNonEmptyFile(m_scratchPath)) {
        reason = "no single output image was written";
        return false;
    }
    const std::string expected = MagickFormatName(format);
    if (PingImageFormat(m_scratchPath) != expected) {
        reason = "the output does not read back as " + expected;
        return false;
    }
    if (std::rename(m_scratchPath.c_str(), m_outputPath.c_str()) != 0) {
        reason = "unable to replace `" + m_outputPath + "': " + ErrnoText(errno);
        return false;
    }
    return true;
}
