#pragma once

#include "EngineProtocol.h"

#include <chrono>
#include <string>
#include <sys/types.h>

// One pictavo-engine process seen from the converter: started with pipes on
// its standard input and output, asked one request at a time. Used by one
// thread at a time; another thread may only kill the process by its Pid()
// while it is not yet reaped (End reaps).
class EngineProcess {
public:
    enum class Reply { Answered, Ended, TimedOut };

    EngineProcess() = default;
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Starts `program` with TMPDIR pointing at `scratchFolder`, so whatever
    // ImageMagick leaves behind in a killed process stays in one known place.
    bool Start(const std::string& program, const std::string& scratchFolder, std::string& reason);
    bool IsRunning() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Whether this process has answered a request since it started.
    bool HasAnswered() const { return m_answered; }

    // Sends the request and waits for its answer until the deadline.
    Reply Ask(const EngineRequest& request, EngineAnswer& answer, std::chrono::steady_clock::time_point deadline);
    // Kills the process if it still runs and reaps it; returns the signal
    // that ended it, 0 when it exited.
    int End();

private:
    void CloseChannels();

    pid_t m_pid = -1;
    int m_requests = -1;
    int m_answers = -1;
    bool m_answered = false;
};
