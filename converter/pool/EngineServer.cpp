/*
 * Answers framed requests one after another until a frame cannot be read or written. A payload
 * that does not decode still gets an answer, which keeps requests and answers paired for the
 * converter. Test kinds are sorted out before the normal runner sees them, and whether they run is
 * settled once, before the first request.
 */
#include "EngineServer.h"

#include "EngineProtocol.h"
#include "EngineRequestRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool TestRequestsAllowed()
{
    const char* value = std::getenv(kEngineTestRequestsVariable);
    return value && std::string_view(value) == "1";
}

[[noreturn]] void Crash()
{
    // With the default action back in place, a handler installed earlier cannot catch the signal,
    // and the process dies of SIGSEGV, the number EngineProcess::End then returns. The abort
    // covers a raise that comes back, as it would with the signal blocked.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

[[noreturn]] void Hang()
{
    // pause returns after a handled signal, hence the loop; only a signal that ends the process
    // gets out of it.
    for (;;)
        pause();
}

// What the filter does to a network socket and to a new process.
EngineAnswer ProbeSandbox()
{
    EngineAnswer answer;
    const int socketFile = socket(AF_INET, SOCK_STREAM, 0);
    // errno is saved right after each call, since close, fork and waitpid may overwrite it before
    // the text is built.
    const int socketError = socketFile < 0 ? errno : 0;
    if (socketFile >= 0)
        close(socketFile);
    const pid_t child = fork();
    const int forkError = child < 0 ? errno : 0;
    // Reached only where fork is allowed. The child leaves through _exit so that it neither runs
    // the parent's exit handlers nor flushes copied buffers, and the parent reaps it below.
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    // Success means both calls were refused; a single one let through makes the probe fail, and
    // the text names which.
    answer.succeeded = socketError != 0 && forkError != 0;
    answer.errorText = std::string("socket: ") + (socketError ? std::strerror(socketError) : "allowed") +
                       "; fork: " + (forkError ? std::strerror(forkError) : "allowed");
    return answer;
}

bool IsTestRequest(EngineRequestKind kind)
{
    return kind == EngineRequestKind::TestCrash || kind == EngineRequestKind::TestHang ||
           kind == EngineRequestKind::TestProbeSandbox;
}

EngineAnswer RunTestRequest(EngineRequestKind kind)
{
    if (kind == EngineRequestKind::TestCrash)
        Crash();
    if (kind == EngineRequestKind::TestHang)
        Hang();
    // Crash and Hang do not return, and the caller lets only test kinds in, so what is left is the
    // probe.
    return ProbeSandbox();
}

}  // namespace

void ServeEngineRequests(int requests, int answers)
{
    const bool testRequests = TestRequestsAllowed();
    std::string payload;
    while (ReadFrame(requests, payload)) {
        // Fresh for each frame, so no field of one request or answer carries over into the next.
        EngineRequest request;
        EngineAnswer answer;
        if (!DecodeRequest(payload, request))
            answer = UnknownRequestAnswer();
        else if (IsTestRequest(request.kind))
            answer = testRequests ? RunTestRequest(request.kind) : UnknownRequestAnswer();
        else
            answer = RunEngineRequest(request);
        if (!WriteFrame(answers, EncodeAnswer(answer)))
            return;
    }
}
