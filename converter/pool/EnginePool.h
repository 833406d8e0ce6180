#pragma once

#include "EngineProtocol.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// How one request handed to the pool ended.
enum class EngineOutcome {
    // The engine answered; the answer says whether the picture converted.
    Answered,
    // The engine process died on it, or gave no answer in time: the answer
    // carries a plain reason, and no output was left behind.
    Crashed,
    TimedOut,
    // Its owner cancelled it (or the pool shut down) before the answer came.
    Cancelled,
    // No engine process can be started; the caller converts in its own
    // process instead.
    Unavailable,
};

struct EngineResult {
    EngineOutcome outcome = EngineOutcome::Unavailable;
    EngineAnswer answer;
};

// Called once per request, on one of the pool's threads.
using EngineCallback = std::function<void(EngineResult)>;

struct EnginePoolOptions {
    // The pictavo-engine program.
    std::string program;
    // Engine processes at most; see EnginePool::DefaultSize.
    int size = 1;
    // The time an engine gets for a request: the base plus a share per MiB
    // of the input file, since decoding time grows with the file.
    std::chrono::milliseconds baseTimeLimit{30000};
    std::chrono::milliseconds timeLimitPerMebibyte{5000};
};

// A pool of pictavo-engine processes shared by the converter's tabs. Each
// process is started when first needed and serves one request at a time; a
// process that crashes or hangs fails only its request and is replaced for
// the next. When several owners (tabs) wait, a free process goes to the one
// with the fewest requests running, so none starves another. Knows nothing of
// windows. All calls may come from any thread.
class EnginePool {
public:
    explicit EnginePool(EnginePoolOptions options);
    // Shuts down.
    ~EnginePool();
    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;

    // As many processes as the machine has cores, at least 1, at most 8.
    static int DefaultSize();
    int Size() const { return m_options.size; }
    // False once an engine process could not be started (or the program is
    // missing): requests then come back Unavailable at once.
    bool IsAvailable() const;

    // Starts every engine process now rather than with the first request, and
    // again whenever one ends, so a batch finds them ready: the converter
    // calls it once a list has files to convert. Returns at once.
    void StartEngines();
    // Queues the request for `owner`; `done` gets its result exactly once.
    void Submit(int owner, EngineRequest request, EngineCallback done);
    // Drops the owner's waiting requests and kills the processes working on
    // its requests; all of them come back Cancelled, without output.
    void Cancel(int owner);
    // Cancels everything, ends every engine process and the pool's threads.
    void Shutdown();

    // The engine processes running now, and those working for owner.
    std::vector<pid_t> Processes() const;
    std::vector<pid_t> ProcessesWorkingFor(int owner) const;

private:
    struct Task {
        int owner = 0;
        EngineRequest request;
        EngineCallback done;
        std::chrono::milliseconds timeLimit{0};
    };
    struct Slot {
        std::thread thread;
        pid_t pid = -1;
        int owner = -1;
        bool busy = false;
        bool cancelled = false;
    };

    // What a slot's thread does next.
    enum class Next { Work, StartEngine, End };

    void StartThreads();
    void Serve(std::size_t slot);
    Next TakeTask(std::size_t slot, bool engineRunning, Task& task);
    bool Launch(std::size_t slot, class EngineProcess& process);
    EngineResult Work(std::size_t slot, class EngineProcess& process, const Task& task);
    void MarkUnavailable(const std::string& reason);
    std::string ScratchFolderOf(std::size_t slot) const;
    std::chrono::milliseconds TimeLimitFor(const EngineRequest& request) const;

    const EnginePoolOptions m_options;
    std::string m_scratchRoot;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<int, std::deque<Task>> m_waiting;
    std::map<int, int> m_running;
    std::map<int, std::uint64_t> m_lastServed;
    std::uint64_t m_serveCount = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    bool m_threadsStarted = false;
    bool m_startAhead = false;
    bool m_shutDown = false;
    bool m_available = true;
};
