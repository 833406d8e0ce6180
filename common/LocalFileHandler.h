#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Owns the log file between Open and Close. Not thread-safe: the logger
// serialises every call under its lock.
class LocalFileHandler {
public:
    LocalFileHandler() = default;
    ~LocalFileHandler();
    LocalFileHandler(const LocalFileHandler&) = delete;
    LocalFileHandler& operator=(const LocalFileHandler&) = delete;

    // Closes any open file first, then opens path for appending, creating it
    // when missing. A link in its place is refused: a log in a shared folder
    // must not be turned into a write to someone else's file.
    bool OpenForAppend(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }
    // Writes when open and length > 0; a short write closes the file so the
    // next line starts over with a fresh open.
    void Write(const char* data, size_t length);
    void Close();

private:
    std::FILE* m_file = nullptr;
};
