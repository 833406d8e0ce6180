#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A program started for a test, with its standard output in a file. The
// destructor kills it if it still runs, so a failing test leaves nothing.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The exit code, or -1 when it had not ended by the deadline.
    int WaitForExit(std::chrono::milliseconds deadline);
    std::string Output() const;
    // Waits until the output contains text.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds deadline) const;

private:
    pid_t m_pid = -1;
    std::filesystem::path m_output;
};

// A virtual X display for the length of a test.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    const std::string& Name() const { return m_name; }  // ":<n>", empty if it did not start

private:
    pid_t m_pid = -1;
    std::string m_name;
};
