/*
 * Runs a piece of test code or a whole program under an unprivileged account and brings the
 * outcome back to the root process. The parent prepares the folders first, while it can still give
 * them away; a forked child then drops its ids, points its environment into that home and does the
 * work. A scenario's text returns through a pipe, whose closing marks its end, while a program
 * reports by its exit code alone. Either way the parent waits up to a deadline, then kills the
 * child and collects it.
 */
#include "OrdinaryUser.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The shared main points TMPDIR at "<sandbox>/tmp".
fs::path SandboxRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? fs::path(tmp).parent_path() : fs::path();
}

// Called after the fork, so the parent's own variables stay as they are. Apart from HOME, the
// paths have to match the folders that PrepareOrdinaryUserHome creates.
void ChildEnvironment(const fs::path& home)
{
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("PICTAVO_REGISTRY_DIR", (home / "registry").c_str(), 1);
}

bool BecomeOrdinaryUser()
{
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Setting the real, effective and saved ids together leaves no way back to root.
    return setgroups(0, nullptr) == 0 && setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) == 0 &&
           setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) == 0;
}

[[noreturn]] void RunChild(int channel, const fs::path& home, const std::function<std::string()>& scenario)
{
    std::string message;
    if (!BecomeOrdinaryUser()) {
        message = "could not become the ordinary user";
    } else {
        ChildEnvironment(home);
        try {
            message = scenario();
        } catch (const std::exception& error) {
            message = std::string("exception: ") + error.what();
        } catch (...) {
            message = "unknown exception";
        }
    }
    // A write to the pipe may take only part of the text, so it goes on from where the last one
    // stopped.
    for (size_t done = 0; done < message.size();) {
        const ssize_t wrote = write(channel, message.data() + done, message.size() - done);
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    // Ends with 0 even when the scenario failed, since the failure travels as text. _exit also
    // skips the exit handlers and stream buffers inherited from the test process.
    _exit(0);
}

}  // namespace

bool CanRunAsOrdinaryUser()
{
    return geteuid() == 0;
}

void OpenPathToOtherUsers(const fs::path& folder)
{
    const fs::path root = SandboxRoot();
    for (fs::path level = folder; !level.empty(); level = level.parent_path()) {
        struct stat info {};
        // Adds only the right to pass through, not to list: 0700 becomes 0711. Links are skipped,
        // because chmod would change their target.
        if (lstat(level.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            chmod(level.c_str(), (info.st_mode & 07777) | 0011);
        if (level == root || level == level.parent_path())
            break;
    }
}

void PrepareOrdinaryUserHome(const fs::path& home)
{
    // ".local" is named although ".local/share" would create it, because only the folders in this
    // list are given to the account. The empty string stands for the home itself.
    for (const char* sub :
         {"", ".config", ".local", ".local/share", ".local/state", ".cache", "runtime", "tmp", "registry"}) {
        const fs::path folder = *sub ? home / sub : home;
        fs::create_directories(folder);
        chmod(folder.c_str(), 0700);
        if (chown(folder.c_str(), kOrdinaryUid, kOrdinaryGid) != 0)
            throw std::runtime_error("cannot give " + folder.string() + " away");
    }
    // Starts at the parent, so the home itself keeps mode 0700.
    OpenPathToOtherUsers(home.parent_path());
}

std::string RunAsOrdinaryUser(const fs::path& home, const std::function<std::string()>& scenario,
                              std::chrono::seconds deadline)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(channel[0]);
        RunChild(channel[1], home, scenario);
    }
    // While the parent held this end open, the pipe would never report its end, and each run would
    // last until the deadline.
    close(channel[1]);

    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string message;
    bool timedOut = false;
    for (;;) {
        // Worked out anew in each round, so the deadline covers the whole run and not each single
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        // Nothing arrived or a signal interrupted the wait; the next round checks the clock.
        if (ready <= 0)
            continue;
        char buffer[512];
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got > 0)
            message.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);  // bounded: the child has closed its end, or was killed
    if (timedOut)
        return "the scenario did not finish in time";
    // A crash in the scenario ends up here, together with whatever text had arrived.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the scenario's process ended abnormally: status " + std::to_string(status) + " " + message;
    return message;
}

int RunProgramAsOrdinaryUser(const fs::path& home, const std::vector<std::string>& argv,
                             const std::vector<std::pair<std::string, std::string>>& environment,
                             std::chrono::seconds deadline)
{
    if (argv.empty())
        return -1;
    // Holds pointers into argv's strings, which stay alive during the call; the list ends with a
    // null pointer, as execv requires.
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!BecomeOrdinaryUser())
            _exit(126);
        ChildEnvironment(home);
        // Set after the sandbox's variables, so a name given by the caller replaces the default.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so this checks every 10 ms.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            // Collects the killed child so that it does not remain as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
