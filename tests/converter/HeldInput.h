#pragma once

#include <filesystem>

// An input file that holds the worker: a named pipe, so the conversion that
// opens it waits until the test releases it (then it fails, finding no
// image). Lets a test look at a tab while its run is certainly under way.
class HeldInput {
public:
    explicit HeldInput(std::filesystem::path path);
    // Releases the reader if the test has not.
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Waits (bounded) until a thread of this process is held opening the pipe.
    bool WaitUntilHeld() const;
    // Waits (bounded) until the worker has opened the pipe, then lets it go on.
    bool Release();

private:
    std::filesystem::path m_path;
    bool m_released = false;
};
