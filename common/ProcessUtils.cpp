/*
 * Finds and starts programs through the platform layer, turning its results into plain return
 * values and reporting failed launches on the debugger output. The search for the user's own
 * processes also reads each name match's real user id from /proc before accepting it.
 */
#include "ProcessUtils.h"

#include "DebugOutput.h"
#include "ModulePath.h"
#include "Process.h"
#include "TextEncoding.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

void ReportLaunchFailure(int error)
{
    platform::DebugOutput(L"CreateProcess failed. Error: " + std::to_wstring(error));
}

// The real user id of a process, from its status file.
std::optional<uid_t> RealUidOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line lists the real, effective, saved and file-system ids in that order, so the
        // first number is the real one.
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream fields(line.substr(4));
            long uid = -1;
            if (fields >> uid && uid >= 0)
                return static_cast<uid_t>(uid);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::wstring GetModuleDir()
{
    const std::wstring path = platform::GetModulePath();
    const size_t slash = path.rfind(L'/');
    // "/opt/app/tool" gives "/opt/app"; a path without a slash gives an empty folder.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool FindProcessByName(const std::wstring& exeName, pid_t& pid)
{
    const std::optional<pid_t> found = platform::FindProcessByExeName(exeName);
    // Without a match pid keeps the caller's value, so only the return value tells whether it is
    // meaningful.
    if (found)
        pid = *found;
    return found.has_value();
}

bool LaunchProcess(const std::wstring& commandLine, bool /*hidden*/)
{
    const platform::LaunchResult result = platform::StartProcess(commandLine);
    if (!result.started())
        ReportLaunchFailure(result.error);
    return result.started();
}

bool LaunchProcessAndWait(const std::wstring& commandLine, int& exitCode)
{
    const platform::LaunchResult result = platform::RunProcessAndWait(commandLine, exitCode);
    if (!result.started()) {
        ReportLaunchFailure(result.error);
        exitCode = -1;
    }
    return result.started();
}

bool FindOwnProcessByName(const std::wstring& exeName, pid_t& pid)
{
    const std::string wanted = platform::WideToUtf8(exeName);
    const bool root = geteuid() == 0;
    for (const platform::ProcessEntry& process : platform::SnapshotProcesses()) {
        if (process.exeName != wanted)
            continue;
        // A process that ended after the snapshot has no readable status file; the empty optional
        // equals no user id, so it is passed over. Root skips this lookup altogether.
        if (root || RealUidOf(process.pid) == getuid()) {
            pid = process.pid;
            return true;
        }
    }
    return false;
}
