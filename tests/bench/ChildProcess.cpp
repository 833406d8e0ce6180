/*
 * Starts a program and waits for it, and adds up processor time. RunProgram prepares path,
 * argument and environment arrays before the fork, so the child only redirects its output and
 * executes. Its waitpid is also what makes the child's time show up in
 * ProcessorSecondsWithChildren.
 */
#include "ChildProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> CopyEnvironment()
{
    std::vector<std::string> copy;
    for (char** entry = environ; *entry; ++entry)
        copy.emplace_back(*entry);
    return copy;
}

// Taken before main, so before any runtime changes the environment.
const std::vector<std::string> g_startEnvironment = CopyEnvironment();

// The pointers lead into the given strings, so those must outlive the result and stay unchanged.
std::vector<char*> NullTerminated(const std::vector<std::string>& texts)
{
    std::vector<char*> vector;
    for (const std::string& text : texts)
        vector.push_back(const_cast<char*>(text.c_str()));
    vector.push_back(nullptr);
    return vector;
}

// execve wants a path; the child must not search (it may not allocate).
std::string ResolveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::string::size_type start = 0;
    // With "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop.
    while (start <= folders.size()) {
        std::string::size_type end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    // Nothing matched: execve then fails on the bare name and the caller sees 127.
    return name;
}

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments)
{
    // The list must not be empty, as front() needs an element.
    const std::string program = ResolveProgram(arguments.front());
    std::vector<char*> argv = NullTerminated(arguments);
    std::vector<char*> envp = NullTerminated(g_startEnvironment);
    // identify prints its answer; the benchmark only waits for it.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0)
        return -1;

    const pid_t child = fork();
    if (child == 0) {
        // The duplicate does not inherit close-on-exec, so standard output stays open in the new
        // program.
        dup2(devNull, STDOUT_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // _exit skips the exit handlers and stream buffers copied from the parent.
        _exit(127);
    }
    close(devNull);
    if (child < 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status and counts as -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double ProcessorSecondsWithChildren()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime) + Seconds(children.ru_stime);
}
