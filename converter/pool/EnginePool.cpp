/*
 * Spreads the requests of several owners over a fixed set of slots, each a thread with an engine
 * process of its own. Submit queues a task under its owner; a slot's Serve loop picks one with
 * TakeTask, runs it with Work and passes the result to done. One lock guards the queues and the
 * slots' states, and it is released before a done is called, so a callback may take locks of its
 * own. Once an engine cannot be started, the pool stays unavailable and Submit says so at once.
 */
#include "EnginePool.h"

#include "CLog.h"
#include "EngineProcess.h"
#include "ImageFailure.h"
#include "SpecialFolders.h"
#include "StagedOutput.h"
#include "StringUtils.h"
#include "TextEncoding.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr wchar_t kLogSource[] = L"EnginePool.cpp";
constexpr int kMostProcesses = 8;

bool WritesOutput(const EngineRequest& request)
{
    return request.kind == EngineRequestKind::Convert || request.kind == EngineRequestKind::Compress;
}

EngineResult Failed(EngineOutcome outcome, ImageFailure failure, std::string reason)
{
    EngineResult result;
    result.outcome = outcome;
    result.answer.failure = static_cast<std::int32_t>(failure);
    result.answer.errorText = std::move(reason);
    return result;
}

// For outcomes whose answer the worker does not read: it drops a cancelled item and converts an
// unavailable one in process.
EngineResult Only(EngineOutcome outcome)
{
    EngineResult result;
    result.outcome = outcome;
    return result;
}

}  // namespace

EnginePool::EnginePool(EnginePoolOptions options) : m_options(std::move(options))
{
    // A write to an engine that just died must fail with EPIPE rather than
    // end the converter.
    std::signal(SIGPIPE, SIG_IGN);
    if (access(m_options.program.c_str(), X_OK) != 0)
        MarkUnavailable("`" + m_options.program + "' is missing or not executable");
}

EnginePool::~EnginePool()
{
    Shutdown();
}

int EnginePool::DefaultSize()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown. 0 gives 1, 6 gives 6 and 32
    // gives 8.
    return std::clamp(static_cast<int>(cores), 1, kMostProcesses);
}

bool EnginePool::IsAvailable() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_available;
}

void EnginePool::MarkUnavailable(const std::string& reason)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Several slots can fail to start at about the same time; only the first gets past this,
        // so the log has one line.
        if (!m_available)
            return;
        m_available = false;
    }
    WriteLog(3, kLogSource, __LINE__, L"EnginePool::Start",
             L"%s pictavo-engine cannot be started (%s): converting in process", L"EnginePool::Start",
             AnsiToWide(reason));
}

void EnginePool::StartEngines()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_available || m_shutDown)
        return;
    StartThreads();
    m_startAhead = true;
    // Each idle slot must wake to start its own engine, whereas Submit wakes one slot for its one
    // task.
    m_changed.notify_all();
}

void EnginePool::Submit(int owner, EngineRequest request, EngineCallback done)
{
    Task task{owner, std::move(request), std::move(done), {}};
    // This asks the file system for the input's size, so it is done before the lock is taken.
    task.timeLimit = TimeLimitFor(task.request);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_available && !m_shutDown) {
            StartThreads();
            m_waiting[owner].push_back(std::move(task));
            m_changed.notify_one();
            return;
        }
    }
    task.done(Only(m_shutDown ? EngineOutcome::Cancelled : EngineOutcome::Unavailable));
}

void EnginePool::Cancel(int owner)
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        dropped.swap(m_waiting[owner]);
        for (auto& slot : m_slots) {
            if (!slot->busy || slot->owner != owner)
                continue;
            // Set even when no process is known yet, since Work checks it after Launch. It also
            // lets Work tell this kill from a crash.
            slot->cancelled = true;
            // A pid of -1 stands for no process, and kill with -1 would signal every process it
            // may reach.
            if (slot->pid > 0)
                kill(slot->pid, SIGKILL);
        }
    }
    for (Task& task : dropped)
        task.done(Only(EngineOutcome::Cancelled));
}

void EnginePool::Shutdown()
{
    std::vector<int> owners;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_shutDown)
            return;
        m_shutDown = true;
        for (const auto& [owner, tasks] : m_waiting)
            owners.push_back(owner);
        for (auto& slot : m_slots)
            owners.push_back(slot->owner);
    }
    // Cancel takes the lock itself, so it can only be called after the block above has released
    // it. m_shutDown is already set, so Submit queues nothing more behind it.
    for (int owner : owners)
        Cancel(owner);
    m_changed.notify_all();
    for (auto& slot : m_slots)
        if (slot->thread.joinable())
            slot->thread.join();
    // Only after the joins, because until then a slot may still use its folder.
    if (!m_scratchRoot.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_scratchRoot, ignored);
    }
}

std::vector<pid_t> EnginePool::Processes() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<pid_t> pids;
    for (const auto& slot : m_slots)
        if (slot->pid > 0)
            pids.push_back(slot->pid);
    return pids;
}

std::vector<pid_t> EnginePool::ProcessesWorkingFor(int owner) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<pid_t> pids;
    for (const auto& slot : m_slots)
        if (slot->pid > 0 && slot->busy && slot->owner == owner)
            pids.push_back(slot->pid);
    return pids;
}

// Called with the lock held.
void EnginePool::StartThreads()
{
    if (m_threadsStarted)
        return;
    m_threadsStarted = true;
    std::string pattern = platform::WideToUtf8(platform::GetTemporaryFolder()) + "pictavo-engines-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_scratchRoot = pattern;
    for (int i = 0; i < m_options.size; ++i)
        m_slots.push_back(std::make_unique<Slot>());
    // All slots exist before the first thread starts, since growing m_slots could move its storage
    // under a running Serve. The new threads block in TakeTask until the caller releases the lock.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i]->thread = std::thread([this, i] { Serve(i); });
}

std::string EnginePool::ScratchFolderOf(std::size_t slot) const
{
    return m_scratchRoot + "/" + std::to_string(slot);
}

std::chrono::milliseconds EnginePool::TimeLimitFor(const EngineRequest& request) const
{
    struct stat info {};
    const long long bytes = stat(request.input.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    // Rounded up to whole mebibytes: 3,500,000 bytes count as 4. A file whose size cannot be had
    // counts as 0 and gets the base limit alone.
    const long long mebibytes = (bytes + (1 << 20) - 1) >> 20;
    return m_options.baseTimeLimit + m_options.timeLimitPerMebibyte * mebibytes;
}

// The owner with the fewest requests running gets the next process; among
// equals, the one served longest ago. With nothing to do, a slot whose engine
// is not running starts it when engines are wanted ahead.
EnginePool::Next EnginePool::TakeTask(std::size_t slot, bool engineRunning, Task& task)
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (m_shutDown)
            return Next::End;
        auto chosen = m_waiting.end();
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (it->second.empty())
                continue;
            // Of two owners with 2 and 1 requests running, the one with 1 is chosen. If both have
            // 1 and were last served at 7 and 5, it is the one at 5. An owner never served has 0
            // and wins such a tie.
            if (chosen == m_waiting.end() || std::make_pair(m_running[it->first], m_lastServed[it->first]) <
                                                 std::make_pair(m_running[chosen->first], m_lastServed[chosen->first]))
                chosen = it;
        }
        if (chosen != m_waiting.end()) {
            task = std::move(chosen->second.front());
            chosen->second.pop_front();
            ++m_running[task.owner];
            m_lastServed[task.owner] = ++m_serveCount;
            // Claimed under the same lock that took the task, so a cancel finds the task either in
            // the queue or in a busy slot, never in between.
            Slot& mine = *m_slots[slot];
            mine.busy = true;
            mine.owner = task.owner;
            mine.cancelled = false;
            return Next::Work;
        }
        // A failed Launch clears m_available, so a slot does not try again and again.
        if (m_startAhead && m_available && !engineRunning)
            return Next::StartEngine;
        m_changed.wait(hold);
    }
}

void EnginePool::Serve(std::size_t slot)
{
    EngineProcess process;
    Task task;
    for (;;) {
        const Next next = TakeTask(slot, process.IsRunning(), task);
        if (next == Next::End)
            break;
        if (next == Next::StartEngine) {
            Launch(slot, process);
            continue;
        }
        EngineResult result = Work(slot, process, task);
        {
            // The slot is freed before done is called, so a cancel from then on no longer kills an
            // engine that has finished the owner's work.
            std::lock_guard<std::mutex> hold(m_lock);
            Slot& mine = *m_slots[slot];
            mine.busy = false;
            mine.owner = -1;
            --m_running[task.owner];
        }
        task.done(std::move(result));
        // Lets go of the callback and the item it holds now, rather than when the next task
        // arrives.
        task = Task{};
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_slots[slot]->pid = -1;
    }
    process.End();
}

// Starts the slot's engine process; when it cannot be started, the pool is
// marked unavailable and false returned.
bool EnginePool::Launch(std::size_t slot, EngineProcess& process)
{
    const std::string folder = ScratchFolderOf(slot);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string reason;
    if (m_scratchRoot.empty() || !process.Start(m_options.program, folder, reason)) {
        MarkUnavailable(m_scratchRoot.empty() ? "no scratch folder" : reason);
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_slots[slot]->pid = process.Pid();
    return true;
}

EngineResult EnginePool::Work(std::size_t slot, EngineProcess& process, const Task& task)
{
    if (!process.IsRunning() && !Launch(slot, process))
        return Only(EngineOutcome::Unavailable);
    // An engine that never answered and ends without a signal could not set
    // itself up: it would fail every request the same way.
    const bool fresh = !process.HasAnswered();
    {
        // A cancel that came before the process was known kills it now.
        std::lock_guard<std::mutex> hold(m_lock);
        Slot& mine = *m_slots[slot];
        if (mine.cancelled)
            kill(mine.pid, SIGKILL);
    }
    EngineAnswer answer;
    // The limit counts from here, so time spent waiting in the queue does not use it up.
    const EngineProcess::Reply reply =
        process.Ask(task.request, answer, std::chrono::steady_clock::now() + task.timeLimit);
    if (reply == EngineProcess::Reply::Answered) {
        EngineResult result;
        result.outcome = EngineOutcome::Answered;
        result.answer = std::move(answer);
        return result;
    }

    bool cancelled = false;
    {
        // No kill may reach the process id once it is reaped below.
        std::lock_guard<std::mutex> hold(m_lock);
        Slot& mine = *m_slots[slot];
        cancelled = mine.cancelled || m_shutDown;
        mine.pid = -1;
    }
    const int signal = process.End();
    // A killed engine cannot remove its unfinished output, but the request's tag gives the path
    // here.
    if (WritesOutput(task.request) && !task.request.scratchTag.empty())
        unlink(StagedOutput::ScratchPathFor(task.request.output, task.request.scratchTag).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolderOf(slot), ignored);

    // Asked first, because an engine killed by a cancel would otherwise be reported as a crash.
    if (cancelled)
        return Only(EngineOutcome::Cancelled);
    // All three conditions matter: a picture that kills a new engine leaves a signal and counts as
    // a crash, and an engine that has answered before has shown that it can be set up.
    if (fresh && reply == EngineProcess::Reply::Ended && signal == 0) {
        MarkUnavailable("it ended before its first answer");
        return Only(EngineOutcome::Unavailable);
    }
    if (reply == EngineProcess::Reply::TimedOut)
        return Failed(EngineOutcome::TimedOut, ImageFailure::Other,
                      "the conversion was stopped after " + std::to_string(task.timeLimit.count() / 1000) +
                          " s without a result");
    return Failed(EngineOutcome::Crashed, ImageFailure::Damaged,
                  "the picture made the conversion fail (signal " + std::to_string(signal) + ")");
}
