/*
 * Runs a Chromium browser as a child process with its own profile folder and a socket as debugging
 * channel. Start creates the profile, then the socket, then forks; Stop undoes this by closing the
 * channel, ending the process group and deleting the profile. m_pid, m_channel and m_profile carry
 * the state between the two, and m_problem keeps the reason for a failed start.
 */
#include "CBrowserProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kBrowserCandidates[] = {
    "/usr/lib/chromium/chromium-headless-shell",
    "/usr/lib/chromium/chromium",
};
constexpr auto kExitDeadline = 3s;
constexpr auto kHelpersDeadline = 2s;

bool IsExecutable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::string CacheFolder()
{
    // Only absolute paths are accepted from the environment; otherwise the folder is ".cache"
    // below HOME, or below /tmp.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return cache;
    const char* home = std::getenv("HOME");
    return std::string(home && *home == '/' ? home : "/tmp") + "/.cache";
}

// Profiles of converters that died without shutting the kit down: their
// folder name carries the owner's pid.
void RemoveStaleProfiles(const fs::path& parent)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        int owner = 0;
        if (std::sscanf(name.c_str(), "profile-%d-", &owner) != 1 || owner <= 0)
            continue;
        // Signal 0 only probes. Any error but ESRCH, such as EPERM for another user's process,
        // means that the owner may still live, so its profile stays.
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        // The link test is needed because is_directory follows links.
        if (entry.is_symlink(error) || !entry.is_directory(error))
            continue;
        fs::remove_all(entry.path(), error);
    }
}

std::vector<std::string> BrowserArguments(const std::string& program, const std::string& profile)
{
    std::vector<std::string> args = {
        program,
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-sync",
        "--disable-extensions",
        "--disable-component-update",
        "--disable-breakpad",
        "--disable-crash-reporter",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        "--disable-default-apps",
        "--mute-audio",
    };
    if (fs::path(program).filename() != "chromium-headless-shell")
        args.push_back("--headless");
    // The sandbox needs an unprivileged user; a root process cannot have it.
    if (::geteuid() == 0)
        args.push_back("--no-sandbox");
    return args;
}

bool WaitForExit(pid_t pid, std::chrono::steady_clock::duration deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, which counts as ended.
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

// The probe succeeds as long as the group has a member, so this also covers helpers that are not
// our children and cannot be waited for.
bool WaitForGroupEnd(pid_t group, std::chrono::steady_clock::duration deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (::kill(-group, 0) == 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

std::string CBrowserProcess::FindBrowser()
{
    // Once the variable is set it decides alone: an unusable path gives an empty result, not a
    // fallback to the candidates.
    if (const char* chosen = std::getenv("PICTAVO_WEBVIEW_BROWSER"))
        return IsExecutable(chosen) ? chosen : "";
    for (const char* candidate : kBrowserCandidates)
        if (IsExecutable(candidate))
            return candidate;
    return {};
}

bool CBrowserProcess::MakeProfile()
{
    const fs::path parent = fs::path(CacheFolder()) / "Pictavo" / "webview";
    std::error_code error;
    fs::create_directories(parent, error);
    struct stat info {};
    // lstat does not follow a link in the last component, so the folder must be a real directory
    // of the effective user. This also covers a failed create_directories, whose error is not
    // looked at.
    if (::lstat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        m_problem = "no private cache folder for the browser profile: " + parent.string();
        return false;
    }
    ::chmod(parent.c_str(), 0700);
    RemoveStaleProfiles(parent);
    // The pid is what RemoveStaleProfiles parses later, as in "profile-4321-" plus six characters.
    // mkdtemp fills those in within the string itself.
    std::string pattern = (parent / ("profile-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        m_problem = "cannot create the browser profile in " + parent.string() + ": " + std::strerror(errno);
        return false;
    }
    m_profile = pattern;
    return true;
}

// True means that the child was forked. A failed exec shows only later, as the child exiting with
// 127.
bool CBrowserProcess::Start(const std::string& program)
{
    if (IsRunning())
        return true;
    if (!MakeProfile())
        return false;
    int ends[2];
    // One socket pair carries both directions, so the child gets the same end as descriptors 3 and
    // 4, where the browser expects its debugging pipe.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        m_problem = std::string("no debugging pipe: ") + std::strerror(errno);
        return false;
    }
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Built before the fork, because the child must not allocate. argv points into args, which
    // must stay unchanged until exec.
    const std::vector<std::string> args = BrowserArguments(program, m_profile);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    // Parent and child both call setpgid, so the group exists whichever runs first, and Stop can
    // signal it as -m_pid.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the death signal was armed, and then it would never
        // arrive; a changed parent pid reveals that.
        if (::getppid() != parent)
            ::_exit(127);
        // dup2 onto itself would keep close-on-exec: take the end above 4 first.
        const int channel = ends[1] > 4 ? ends[1] : ::fcntl(ends[1], F_DUPFD, 5);
        ::dup2(channel, 3);
        ::dup2(channel, 4);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::syscall(SYS_close_range, 5U, ~0U, 0U);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        m_problem = std::string("cannot start the browser: ") + std::strerror(errno);
        return false;
    }
    ::setpgid(pid, pid);
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_channel = ends[0];
    return true;
}

// Waits at most about 3 + 3 + 2 seconds. It can be called repeatedly, and also removes a profile
// left by a start that failed after MakeProfile.
void CBrowserProcess::Stop()
{
    // The closed channel is the browser's cue to quit by itself; SIGKILL follows only after the
    // deadline.
    if (m_channel >= 0) {
        ::close(m_channel);
        m_channel = -1;
    }
    if (m_pid > 0) {
        if (!WaitForExit(m_pid, kExitDeadline)) {
            ::kill(-m_pid, SIGKILL);
            // Reaps the killed browser, which would otherwise remain a zombie and keep the group
            // alive for the probe below.
            WaitForExit(m_pid, kExitDeadline);
        }
        // Renderers and the zygote follow the browser; whatever lingers goes.
        if (!WaitForGroupEnd(m_pid, kHelpersDeadline))
            ::kill(-m_pid, SIGKILL);
        m_pid = -1;
    }
    // Comes last, so that the browser and its helpers no longer write to the folder while it is
    // deleted.
    if (!m_profile.empty()) {
        std::error_code error;
        fs::remove_all(m_profile, error);
        m_profile.clear();
    }
}
