#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>

// The processor time (user and system) a process has used so far, in clock
// ticks (sysconf(_SC_CLK_TCK) per second); -1 once it is gone.
inline long long ProcessorTicksOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The command name, in parentheses, may hold anything: count from its end.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skipped;
    for (int field = 3; field <= 13 && fields >> skipped; ++field) {}
    long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return user + system;
}
