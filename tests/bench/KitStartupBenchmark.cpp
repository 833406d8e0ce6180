// Time from process start to the first painted frame of a 1000 x 640 skinned
// window (kit_first_frame_app, headless), measured from spawn to its
// "painted" line.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

// Looks for the helper beside the running benchmark: /build/bench/x gives
// /build/bench/kit_first_frame_app. readlink adds no terminator, so the length comes from its
// result.
std::string HelperPath()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/kit_first_frame_app";
}

// Seconds from spawn to "painted"; negative when the helper failed.
double RunOnce(const std::string& helper)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once the helper exits without painting,
    // and the loop ends instead of waiting for the timeout.
    close(out[1]);
    std::string text;
    char chunk[64];
    pollfd ready{out[0], POLLIN, 0};
    // Searches the accumulated text, since a pipe may deliver "pain" and "ted" in separate reads.
    // The 30 seconds limit each wait, not the whole run.
    while (spawned && text.find("painted") == std::string::npos && poll(&ready, 1, 30000) > 0) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    // Taken before waitpid, so the helper's exit isn't part of the measured time.
    const auto end = std::chrono::steady_clock::now();
    close(out[0]);
    if (spawned)
        waitpid(pid, nullptr, 0);
    if (text.find("painted") == std::string::npos)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void BM_ProcessStartToFirstFrame(benchmark::State& state)
{
    // Set in this process because RunOnce hands its environ to the helper.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string helper = HelperPath();
    for (auto _ : state) {
        const double seconds = RunOnce(helper);
        if (seconds < 0) {
            state.SkipWithError("kit_first_frame_app did not paint");
            // SkipWithError doesn't leave the loop by itself.
            break;
        }
        state.SetIterationTime(seconds);
    }
}
// Manual time makes the benchmark report the seconds from RunOnce, leaving out pipe setup and
// reaping; the count is fixed at 20 launches.
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
