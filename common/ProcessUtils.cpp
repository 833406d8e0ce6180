#include "ProcessUtils.h"

#include "DebugOutput.h"
#include "ModulePath.h"
#include "Process.h"

namespace {

void ReportLaunchFailure(int error)
{
    platform::DebugOutput(L"CreateProcess failed. Error: " + std::to_wstring(error));
}

}  // namespace

std::wstring GetModuleDir()
{
    const std::wstring path = platform::GetModulePath();
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool FindProcessByName(const std::wstring& exeName, pid_t& pid)
{
    const std::optional<pid_t> found = platform::FindProcessByExeName(exeName);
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
