#pragma once

#include "Process.h"

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (a path; PATH is not searched) with exactly these arguments,
// no shell and no splitting in between, in a session of its own (setsid) with
// `workingFolder` as its current folder and standard input, output and error
// on /dev/null, so it outlives this process and the terminal or desktop
// session that started it, and holds no folder of ours open. Returns without
// waiting; a thread of ours reaps it should it end while we still run.
LaunchResult StartDetachedProgram(const std::vector<std::string>& argv, const std::string& workingFolder);

}  // namespace platform
