/*
 * Spawns a program with one pipe on its standard input and another on its standard output, and
 * exchanges framed messages with it. A successful Start comes first; Ask then writes the request,
 * polls against the deadline and reads. Ask leaves the process alone when it fails, so the caller
 * must call End before starting another: after a timeout, a late answer would otherwise be read as
 * the reply to the next request. A pid or descriptor of -1 means there is none, which lets End run
 * again from the destructor.
 */
#include "EngineProcess.h"

#include "RetryIo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr char kTemporaryFolderVariable[] = "TMPDIR=";

std::vector<std::string> EngineEnvironment(const std::string& scratchFolder)
{
    std::vector<std::string> variables;
    // The comparison covers the seven characters of "TMPDIR=", equals sign included, so a variable
    // whose name merely begins with TMPDIR is kept. Leaving the old entry out means the child
    // finds just one.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, kTemporaryFolderVariable, sizeof kTemporaryFolderVariable - 1) != 0)
            variables.emplace_back(*entry);
    variables.push_back(kTemporaryFolderVariable + scratchFolder);
    return variables;
}

// The pointers borrow the texts' own storage, so the vector passed in must stay alive and
// unchanged while they are used. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseIfOpen(int& file)
{
    if (file >= 0)
        close(file);
    file = -1;
}

}  // namespace

EngineProcess::~EngineProcess()
{
    End();
}

bool EngineProcess::Start(const std::string& program, const std::string& scratchFolder, std::string& reason)
{
    // Close-on-exec everywhere: an engine must not hold another's pipe ends,
    // or a dead engine's answers would never reach their end.
    int requests[2];
    int answers[2];
    if (pipe2(requests, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (pipe2(answers, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        close(requests[0]);
        close(requests[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    m_answered = false;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A blocked signal and an ignored SIGPIPE would both be inherited through exec, so the child
    // gets an empty mask and the default SIGPIPE whatever the calling thread has set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments{program};
    std::vector<std::string> environment = EngineEnvironment(scratchFolder);
    const int error = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, Pointers(arguments).data(),
                                  Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies of these two ends. Keeping the write end of the answers open
    // here would hide the engine's death, since the read would never see the end of the stream.
    close(requests[0]);
    close(answers[1]);
    m_requests = requests[1];
    m_answers = answers[0];
    if (error != 0) {
        m_pid = -1;
        CloseChannels();
        reason = std::strerror(error);
        return false;
    }
    return true;
}

EngineProcess::Reply EngineProcess::Ask(const EngineRequest& request, EngineAnswer& answer,
                                        std::chrono::steady_clock::time_point deadline)
{
    if (!WriteFrame(m_requests, EncodeRequest(request)))
        return Reply::Ended;
    pollfd wait{m_answers, POLLIN, 0};
    for (;;) {
        // Rounding up keeps the last fraction of a millisecond: with 0.4 ms left it polls for 1
        // ms, where truncation would report a timeout early. The time is worked out anew on each
        // pass, so an interrupted poll does not extend the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Reply::TimedOut;
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready > 0)
            break;
        if (ready < 0 && errno != EINTR)
            return Reply::Ended;
    }
    std::string payload;
    // A closed pipe also wakes poll, so an engine that died while working gets here, where the
    // failed read turns into Ended.
    if (!ReadFrame(m_answers, payload) || !DecodeAnswer(payload, answer))
        return Reply::Ended;
    m_answered = true;
    return Reply::Answered;
}

int EngineProcess::End()
{
    CloseChannels();
    if (m_pid <= 0)
        return 0;
    // Until waitpid reaps it, a dead child keeps its pid, so this cannot hit an unrelated process.
    // It does not alter the status of one already dead either: an earlier SIGSEGV is still
    // returned, while a process killed here gives SIGKILL.
    kill(m_pid, SIGKILL);
    int status = 0;
    platform::RetryOnInterrupt([&] { return waitpid(m_pid, &status, 0); });
    m_pid = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void EngineProcess::CloseChannels()
{
    CloseIfOpen(m_requests);
    CloseIfOpen(m_answers);
}
