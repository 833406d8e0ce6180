#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Finding, ending and starting programs. Processes are looked up by the file
// name of their program ("/proc/<pid>/exe"), exactly and case-sensitively;
// processes whose program cannot be read (kernel threads, zombies, other
// users' processes unless we are root) are not seen.
//
// Programs are started from a command line split by the Windows rules
// (CommandLine.h), with the caller's environment and working folder, default
// signal handling and no open files beyond standard input, output and error.
// Every started child is waited for, so none is left behind as a zombie: a
// detached thread per child starts it and then waits for it. Nothing here
// installs a SIGCHLD handler, and nothing works if the program sets SIGCHLD
// to be ignored.
namespace platform {

struct ProcessEntry {
    pid_t pid = 0;
    std::string exeName;  // UTF-8 file name of the program, without folder
};

// Every visible process, lowest pid first.
std::vector<ProcessEntry> SnapshotProcesses();

// The lowest pid whose program file name is exactly `exeName`.
std::optional<pid_t> FindProcessByExeName(std::wstring_view exeName);

// Kills the process at once (SIGKILL). A pid of 0 or below is refused: it
// would name a process group or every process we may signal.
bool TerminateProcess(pid_t pid);

// True when pid names no running process: none at all, or one that has ended
// and waits to be collected by its parent.
bool HasProcessEnded(pid_t pid);

struct LaunchResult {
    pid_t pid = 0;
    int error = 0;  // errno value when nothing was started, else 0

    bool started() const { return error == 0; }
};

// Starts the program and returns without waiting for it.
LaunchResult StartProcess(std::wstring_view commandLine);

// Starts the program and waits without limit for it to end. `exitCode` gets
// its exit status, or 128 + the signal number when a signal ended it (the
// shells' convention), or -1 when it could not be waited for; it is left
// alone when nothing was started.
LaunchResult RunProcessAndWait(std::wstring_view commandLine, int& exitCode);

// Starts argv[0] (looked up on PATH when it holds no "/") with exactly these
// arguments, nothing split and no shell in between, and waits without limit
// for it to end. Its environment is ours plus `extraEnvironment` ("NAME=value"
// entries, which win over ours). Its standard output is collected into
// `output` (at most maxOutput bytes are kept, the rest is read and dropped, so
// the child never blocks on a full pipe); its standard input and error are
// /dev/null. `exitCode` as for RunProcessAndWait.
LaunchResult RunProgramCapturingOutput(const std::vector<std::string>& argv, std::string& output, int& exitCode,
                                       const std::vector<std::string>& extraEnvironment = {},
                                       size_t maxOutput = 1 << 20);

}  // namespace platform
