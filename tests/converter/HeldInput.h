#pragma once

#include <filesystem>
#include <string>

// An input file that holds the worker: a named pipe, so the conversion that
// opens it waits until the test releases it with the file's content. Lets a
// test look at a tab while its run is certainly under way.
class HeldInput {
public:
    // content: what the pipe delivers on release (at most a pipe buffer full).
    HeldInput(std::filesystem::path path, std::string content);
    // Releases the reader if the test has not.
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Waits (bounded) until a thread of this process is held opening the pipe.
    bool WaitUntilHeld() const;
    // Waits (bounded) until the worker has opened the pipe, then hands it the content.
    bool Release();

private:
    std::filesystem::path m_path;
    std::string m_content;
    bool m_released = false;
};
