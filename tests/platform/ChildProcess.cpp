/*
 * Starts a program with its standard input and output on pipes, then reads its lines and collects
 * its wait status under deadlines. The constructor spawns it, ReadLine keeps bytes beyond a line
 * in m_pending for the next call, and Wait sets m_reaped, which stops Kill and the destructor from
 * signalling a pid the system may have given to another process.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& args)
{
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the parent's ends out of the child, while dup2 clears it on the child's
    // stdin and stdout. A child holding toChild[1] itself would see no end of input after
    // CloseInput.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies by now. If the parent kept fromChild[1] open, ReadLine would
    // get no end of output after the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    m_input = toChild[1];
    m_output = fromChild[0];
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0]);
}

ChildProcess::~ChildProcess()
{
    if (!m_reaped) {
        Kill();
        Wait();
    }
    CloseInput();
    close(m_output);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const size_t newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        // The time left is worked out again before each read, so output arriving in pieces can't
        // stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{m_output, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        m_pending.append(buffer, static_cast<size_t>(got));
    }
}

void ChildProcess::CloseInput()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

void ChildProcess::Kill()
{
    if (!m_reaped)
        kill(m_pid, SIGKILL);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds deadline)
{
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, deadline);
    if (!ended)
        return std::nullopt;
    m_reaped = true;
    return status;
}
