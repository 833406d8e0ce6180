/*
 * Builds the file actions and attributes for posix_spawn, launches the child with them, and hands
 * its pid to a detached thread that waits for it. Launch errors come back as errno values in the
 * result. The thread is created only after a successful start, and failing to create it does not
 * turn the launch into a failure.
 */
#include "DetachedProcess.h"

#include "RetryIo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

LaunchResult StartDetachedProgram(const std::vector<std::string>& argv, const std::string& workingFolder)
{
    if (argv.empty() || argv[0].empty())
        return {0, EINVAL};
    // posix_spawn wants writable char pointers, so the arguments are copied; args must not change
    // once pointers refers to its strings.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    LaunchResult result;
    result.error = posix_spawn(&result.pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!result.started())
        return result;
    try {
        // The pid is captured by value because this function returns while the thread is still
        // waiting.
        std::thread([pid = result.pid] {
            int status = 0;
            RetryOnInterrupt([&] { return waitpid(pid, &status, 0); });
        }).detach();
    } catch (const std::system_error&) {
        // Without a reaper the child still runs; it is collected once we end.
    }
    return result;
}

}  // namespace platform
