// pictavo-engine: converts pictures for the converter, one request at a time,
// in a process of its own that limits itself before it reads any picture.
// Started by the converter's engine pool with its requests on standard input
// and its answers on standard output.
#include "EngineSandbox.h"
#include "EngineServer.h"
#include "EngineWarmUp.h"
#include "MagickRuntime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// An engine converts one picture after another, mostly of like sizes. Left
// to itself, the C library maps and unmaps a picture's buffers anew for many
// requests, and the kernel zero-fills every page again each time: about twice
// the processor time per small photo. Fixed thresholds keep buffers up to a
// few mebibytes in the heap for the next picture, and bound what an idle
// engine keeps.
void KeepPictureBuffersBetweenRequests()
{
    constexpr int kMebibyte = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 4 * kMebibyte);
    mallopt(M_TRIM_THRESHOLD, 8 * kMebibyte);
}

// A request already waiting loads what it needs itself, and sooner than the
// warm-up would.
bool RequestWaiting(int requests)
{
    pollfd waiting{requests, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

}  // namespace

int main()
{
    KeepPictureBuffersBetweenRequests();
    // Ends with the converter even when the converter is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 1;
    // Answers get a descriptor of their own; whatever a library prints to
    // standard output goes to standard error and cannot break a frame.
    const int answers = dup(STDOUT_FILENO);
    if (answers < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    int status = 0;
    {
        MagickRuntime magick;
        std::string problem;
        if (!magick.IsReady()) {
            std::fprintf(stderr, "pictavo-engine: %s\n", magick.Problem().c_str());
            status = 1;
        } else if (!RestrictEngineProcess(problem)) {
            std::fprintf(stderr, "pictavo-engine: %s\n", problem.c_str());
            status = 1;
        } else {
            if (!RequestWaiting(STDIN_FILENO))
                WarmUpEngine();
            ServeEngineRequests(STDIN_FILENO, answers);
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit runs in a tracer process, which the filter
    // refuses; the engine's code is leak-checked in process by its tests.
    std::_Exit(status);
#endif
    return status;
}
