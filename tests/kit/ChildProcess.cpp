/*
 * Starts helper programs for tests with posix_spawn and makes sure they are gone when their owner
 * is. ChildProcess sends standard output to a file, which the waiting methods read by polling;
 * VirtualDisplay runs Xvfb and learns its display number through a pipe. In both, a positive m_pid
 * means a child that still has to be reaped, and -1 means there is none.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The test's own environment with the overrides on top, one entry per key. Only the first "="
// splits, so "A=b=c" has the value "b=c".
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t eq = text.find('=');
        if (eq != std::string::npos)
            merged[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : overrides)
        merged[key] = value;
    std::vector<std::string> result;
    for (const auto& [key, value] : merged)
        result.push_back(key + "=" + value);
    return result;
}

// The pointers lead into the strings themselves, so texts must outlive them and stay unchanged.
// The closing null is how the spawned program finds the end.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& output)
    : m_output(output)
{
    // Copies, because the spawn call wants writable char pointers. The program must be given as a
    // path, since posix_spawn does not search PATH.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; standard error stays the test's own.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&m_pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    // The guard matters: kill with -1 would signal every process this user may reach.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

int ChildProcess::WaitForExit(std::chrono::milliseconds deadline)
{
    const auto until = Clock::now() + deadline;
    while (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // Death by a signal is reported the way shells do it: SIGKILL, 9, gives 137. With
            // m_pid now cleared, a further call returns -1 at once and the destructor leaves the
            // number alone, which the system may have given to another process.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string ChildProcess::Output() const
{
    std::ifstream in(m_output);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds deadline) const
{
    const auto until = Clock::now() + deadline;
    // Reads the whole file again each round, so text written in pieces is found too. An ended
    // program is not noticed: without the text the full deadline passes.
    while (Output().find(text) == std::string::npos) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", displayFd, "-screen", "0",
                                     "1024x768x24",   "-nolisten",  "tcp"};
    std::vector<char*> argp = Pointers(args);
    if (posix_spawn(&m_pid, argp[0], nullptr, nullptr, argp.data(), environ) != 0)
        m_pid = -1;
    // With this copy closed, the end of Xvfb closes the pipe, so a failed start ends the poll
    // early instead of after 10 seconds.
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    // Zeroed and read one byte short, so it stays terminated; "99" and a newline give ":99".
    char number[16] = {};
    if (m_pid > 0 && poll(&ready, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
        m_name = ":" + std::to_string(std::atoi(number));
    close(fds[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid <= 0)
        return;
    // SIGTERM rather than SIGKILL lets Xvfb remove its lock file and socket.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}
