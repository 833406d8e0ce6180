#include "LocalFileHandler.h"

LocalFileHandler::~LocalFileHandler()
{
    Close();
}

bool LocalFileHandler::Open(const std::string& path, const char* mode)
{
    Close();
    // "e" (close-on-exec) keeps the log out of programs we launch, which on
    // Windows do not inherit it either.
    m_file = std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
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
