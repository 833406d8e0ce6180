#pragma once

#include <filesystem>
#include <memory>
#include <string>

// An input file whose conversion waits until the test releases it: the file
// is real, and every worker of the process stops in front of it (through the
// workers' item gate) as often as the test asked, each time until released.
// Lets a test look at a tab while a run is certainly under way.
class HeldInput {
public:
    // Writes content to path; the first `holds` conversions of it wait.
    HeldInput(std::filesystem::path path, const std::string& content, int holds = 1);
    // Releases every waiting worker and lifts the gate.
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Waits (bounded) until a worker waits in front of the file.
    bool WaitUntilHeld() const;
    // Lets the waiting worker go on; false when none waited within the bound.
    bool Release();

    struct State;

private:
    std::filesystem::path m_path;
    std::shared_ptr<State> m_state;
};
