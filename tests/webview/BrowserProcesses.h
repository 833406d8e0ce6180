#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

// The browser processes a test can see, found in /proc.

// Children of parent that run a Chromium program.
std::vector<pid_t> BrowserChildren(pid_t parent);
// Processes of the group that have not ended (zombies count as ended).
std::vector<pid_t> LiveGroupMembers(pid_t group);
// True when the group is empty before the deadline.
bool WaitForGroupEnd(pid_t group, std::chrono::milliseconds deadline);
