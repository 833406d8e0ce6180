#include "LocalFileHandler.h"

#include <fcntl.h>
#include <unistd.h>

LocalFileHandler::~LocalFileHandler()
{
    Close();
}

bool LocalFileHandler::OpenForAppend(const std::string& path)
{
    Close();
    // Close-on-exec keeps the log out of programs we launch, which on Windows
    // do not inherit it either.
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    m_file = fdopen(fd, "a+");
    if (!m_file)
        close(fd);
    return m_file != nullptr;
}

void LocalFileHandler::Write(const char* data, size_t length)
{
    if (!m_file || length == 0)
        return;
    if (std::fwrite(data, 1, length, m_file) < length)
        Close();
}

void LocalFileHandler::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
