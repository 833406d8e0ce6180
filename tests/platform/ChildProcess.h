#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// A helper program started by a test, its standard input and output on pipes,
// so the test can read what it says and tell it when to stop. Every wait has
// a deadline; a child still running at destruction is killed and reaped.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // One line of output without its line end; none at the deadline or at end of output.
    std::optional<std::string> ReadLine(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Closes the child's standard input.
    void CloseInput();
    void Kill();
    // The wait status once the child has ended; none at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
    bool m_reaped = false;
};

// Polls `done` until it holds or the deadline passes; returns its last answer.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
