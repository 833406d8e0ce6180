#pragma once

#include <string>
#include <sys/types.h>

// The one headless browser of this process. It talks over a socket pair given
// to it as its debugging pipe (fds 3 and 4), uses a fresh profile folder under
// the user's cache folder, and runs in a process group of its own. It ends when
// we close our end (also when this process dies: the kernel closes it then).
class CBrowserProcess {
public:
    CBrowserProcess() = default;
    ~CBrowserProcess() { Stop(); }
    CBrowserProcess(const CBrowserProcess&) = delete;
    CBrowserProcess& operator=(const CBrowserProcess&) = delete;

    // The browser program to run: $PICTAVO_WEBVIEW_BROWSER when set, else the
    // headless shell, else the full browser; empty when none is installed.
    static std::string FindBrowser();

    // Starts the browser; false with Problem() set when that failed.
    bool Start(const std::string& program);
    bool IsRunning() const { return m_pid > 0; }
    // Our end of the debugging pipe (non-blocking), -1 when not running.
    int Channel() const { return m_channel; }
    pid_t Pid() const { return m_pid; }
    const std::string& Problem() const { return m_problem; }

    // Closes the pipe, waits a bounded time for the browser and its helpers
    // to end, kills what is left and removes the profile.
    void Stop();

private:
    bool MakeProfile();

    pid_t m_pid = -1;
    int m_channel = -1;
    std::string m_profile;
    std::string m_problem;
};
