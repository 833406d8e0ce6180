/*
 * Finds, starts, waits for and kills processes, using /proc for listing and posix_spawnp for
 * launching. Launches go through Spawn, which prepares the child's descriptors and signals. The
 * callers differ in who waits for the child: a detached thread, the caller itself, or the caller
 * after draining a pipe. That wait keeps an ended child from staying behind as a zombie.
 */
#include "Process.h"

#include "CommandLine.h"
#include "ExecutableLink.h"
#include "RetryIo.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool IsAllDigits(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

std::vector<pid_t> ListProcessIds()
{
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = readdir(proc)) {
        if (IsAllDigits(entry->d_name))
            pids.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
    }
    closedir(proc);
    // readdir promises no order; sorting makes FindProcessByExeName return the lowest matching
    // pid.
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<std::string> ExeNameOf(pid_t pid)
{
    std::optional<std::string> path = ReadExecutableLink(std::to_string(pid));
    // "/usr/bin/app" becomes "app". Without a slash rfind gives npos, and npos + 1 is 0, so
    // nothing is erased.
    if (path)
        path->erase(0, path->rfind('/') + 1);
    return path;
}

std::vector<std::string> SplitToUtf8(std::wstring_view commandLine)
{
    std::vector<std::string> args;
    for (const std::wstring& arg : SplitCommandLine(commandLine))
        args.push_back(WideToUtf8(arg));
    return args;
}

// Returns 0 or the errno value of the failure. With an outputFd the child
// writes its standard output there and reads and writes nothing else.
int Spawn(std::vector<std::string>& args, pid_t& pid, int outputFd = -1, char* const* environment = environ)
{
    if (args.empty())
        return EINVAL;
    if (args[0].empty())
        return ENOENT;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (outputFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Must come before the closing of descriptors from 3 up below, which would take outputFd
        // away. The copy made by dup2 loses the close-on-exec flag, so it survives into the
        // program.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // A child must not keep our locks and sockets alive, nor start with the
    // signals our threads block or ignore.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The exit code, or -1 when the child could not be waited for.
int WaitForExit(pid_t pid)
{
    int status = 0;
    if (RetryOnInterrupt([&] { return waitpid(pid, &status, 0); }) < 0)
        return -1;
    // Follows the shell's convention, so death by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

std::vector<ProcessEntry> SnapshotProcesses()
{
    std::vector<ProcessEntry> processes;
    for (pid_t pid : ListProcessIds()) {
        if (std::optional<std::string> name = ExeNameOf(pid))
            processes.push_back({pid, std::move(*name)});
    }
    return processes;
}

std::optional<pid_t> FindProcessByExeName(std::wstring_view exeName)
{
    const std::string wanted = WideToUtf8(exeName);
    for (pid_t pid : ListProcessIds()) {
        // An empty optional never equals a string, so unreadable processes are passed over. The
        // comparison is case-sensitive.
        if (ExeNameOf(pid) == wanted)
            return pid;
    }
    return std::nullopt;
}

bool TerminateProcess(pid_t pid)
{
    // kill gives 0 and negative numbers a wider meaning: 0 signals our whole process group and -1
    // everything we may signal.
    if (pid <= 0) {
        errno = EINVAL;
        return false;
    }
    return kill(pid, SIGKILL) == 0;
}

LaunchResult StartProcess(std::wstring_view commandLine)
{
    // The thread that starts the child also waits for it, so a child exists
    // only once its reaper does.
    std::promise<LaunchResult> outcome;
    std::future<LaunchResult> started = outcome.get_future();
    try {
        // The command line is split on the calling thread, so the new thread owns its arguments
        // and never touches the caller's view.
        std::thread([args = SplitToUtf8(commandLine), outcome = std::move(outcome)]() mutable {
            LaunchResult result;
            result.error = Spawn(args, result.pid);
            // Releases the caller before the wait, which may last as long as the child.
            outcome.set_value(result);
            if (result.started())
                WaitForExit(result.pid);
        }).detach();
    } catch (const std::system_error& failure) {
        return {0, failure.code().value()};
    }
    return started.get();
}

LaunchResult RunProcessAndWait(std::wstring_view commandLine, int& exitCode)
{
    std::vector<std::string> args = SplitToUtf8(commandLine);
    LaunchResult result;
    result.error = Spawn(args, result.pid);
    if (result.started())
        exitCode = WaitForExit(result.pid);
    return result;
}

LaunchResult RunProgramCapturingOutput(const std::vector<std::string>& argv, std::string& output, int& exitCode,
                                       const std::vector<std::string>& extraEnvironment, size_t maxOutput)
{
    output.clear();
    std::vector<std::string> variables = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const std::string_view name = variable.substr(0, variable.find('='));
        const bool overridden =
            std::any_of(extraEnvironment.begin(), extraEnvironment.end(), [&](const std::string& extra) {
                // The "=" test makes the whole name match: "PATHS=x" does not replace PATH.
                return extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 &&
                       extra[name.size()] == '=';
            });
        if (!overridden)
            variables.emplace_back(variable);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps a child started by another thread from inheriting the write end and
    // holding the pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {0, errno};
    std::vector<std::string> args = argv;
    LaunchResult result;
    result.error = Spawn(args, result.pid, pipeFds[1], environment.data());
    // Our own write end must go, or the read below would never see the end of the output.
    close(pipeFds[1]);
    if (result.started()) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = RetryOnInterrupt([&] { return read(pipeFds[0], buffer, sizeof buffer); });
            if (got <= 0)
                break;
            // Output beyond maxOutput is read but dropped, so the child does not stall on a full
            // pipe. With a limit of 10 and 8 bytes stored, room is 2, and 2 of 5 new bytes are
            // kept.
            const size_t room = maxOutput - std::min(maxOutput, output.size());
            output.append(buffer, std::min(room, static_cast<size_t>(got)));
        }
        exitCode = WaitForExit(result.pid);
    }
    close(pipeFds[0]);
    return result;
}

bool HasProcessEnded(pid_t pid)
{
    // Signal 0 only tests for existence; EPERM still means the process is there.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH))
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The state follows the command name, which is in parentheses and may hold anything.
    const std::size_t close = line.rfind(')');
    // In "42 (a) b) Z 1" the last ")" is followed by a space and the state, hence the + 2. A
    // zombie counts as ended although its pid still exists.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace platform
