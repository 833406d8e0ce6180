/*
 * Every query lists the numeric folders in /proc afresh and reads each process's stat file for its
 * state, parent and group. Nothing is cached, and a process that ends between listing and reading
 * is simply skipped. Waiting for a group to end repeats that query until it finds nobody alive.
 */
#include "BrowserProcesses.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct ProcStat {
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
};

bool ReadStat(pid_t pid, ProcStat& stat)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and brackets: the fields start after the last ')'.
    const size_t close = text.rfind(')');
    // A file that could not be read leaves the text empty, so it ends here as well.
    if (close == std::string::npos)
        return false;
    std::istringstream fields(text.substr(close + 1));
    fields >> stat.state >> stat.parent >> stat.group;
    return static_cast<bool>(fields);
}

std::vector<pid_t> AllPids()
{
    std::vector<pid_t> pids;
    std::error_code error;
    // With the error_code form, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

}  // namespace

std::vector<pid_t> BrowserChildren(pid_t parent)
{
    std::vector<pid_t> found;
    for (pid_t pid : AllPids()) {
        ProcStat stat;
        std::error_code error;
        const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
        if (ReadStat(pid, stat) && stat.parent == parent && exe.find("chromium") != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

std::vector<pid_t> LiveGroupMembers(pid_t group)
{
    std::vector<pid_t> found;
    for (pid_t pid : AllPids()) {
        ProcStat stat;
        // Z is a zombie and X a dead process: both still have an entry but no longer run.
        if (ReadStat(pid, stat) && stat.group == group && stat.state != 'Z' && stat.state != 'X')
            found.push_back(pid);
    }
    return found;
}

bool WaitForGroupEnd(pid_t group, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The group is looked at before the clock, so even a zero deadline gets one check.
    while (!LiveGroupMembers(group).empty()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
