#pragma once

#include "LocalFileHandler.h"
#include "LockHelper.h"
#include "ThreadHelper.h"
#include "WideFormat.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <string>

// The process-wide log. Any thread formats its own line and queues it; one
// writer thread appends the queue to the log file, opening and closing the
// file for every line so other processes may read or delete it in between.
// In debug-output mode each line goes to standard error instead.
//
// Levels: 0 debug, 1 info, 2 warn, 3 error; lines below the threshold
// (default 1) are not written.
class CLog : public ThreadHelper {
public:
    // The logger every program uses, created on first use.
    static CLog& Instance();

    // Programs use Instance(); tests build loggers of their own.
    CLog() = default;
    // Writes the lines queued so far, then ends the writer thread.
    ~CLog() override;

    // Creates folder with its parents, opens the log file and starts the
    // writer. fileName nullptr selects today's "YYYY-MM-DD.log" and deletes
    // old logs beyond the newest seven. Call once, at start-up.
    void Init(const char* folder, const char* fileName);
    // Both are meant for start-up, before other threads log.
    void SetLevel(int threshold) { m_level = threshold; }
    void SetDebugOutput(bool on) { m_debugOutput = on; }
    // Queues a finished line (without line end).
    void Push(std::string line);

    // Formats one line on the caller's thread and queues it; never throws.
    template <typename... Args>
    void Write(int level, const wchar_t* format, const Args&... args) noexcept
    {
        if (level < m_level)
            return;
        try {
            PushMessage(level, WideFormat(format, args...));
        } catch (const std::exception&) {
            // Out of memory: the logger has nowhere to report its own failure.
        }
    }

    // For tests and benchmarks: true once everything queued so far has been
    // written, false if that did not happen within timeout.
    bool WaitIdle(std::chrono::milliseconds timeout);

protected:
    // The writer loop; runs on the writer thread only.
    void Run() override;

private:
    void PushMessage(int level, std::wstring message);
    bool WriteNextLine();
    void AppendToFile(std::string& line);
    void SleepUnlessStopped();
    void Stop();

    // Guards the queue, the file and the paths.
    LockHelper m_lock;
    std::shared_ptr<LocalFileHandler> m_file;
    std::list<std::string> m_queue;
    std::string m_logPath;
    std::atomic<int> m_level{1};
    std::atomic<bool> m_debugOutput{false};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopRequested{false};
};

// The call every component logs with. sourceFile, line and function are
// accepted for the call sites' sake and not written; callers that want the
// function in the line pass it as the first argument of a "%s ..." format.
template <typename... Args>
void WriteLog(int level, [[maybe_unused]] const wchar_t* sourceFile, [[maybe_unused]] int line,
              [[maybe_unused]] const wchar_t* function, const wchar_t* format, const Args&... args)
{
    CLog::Instance().Write(level, format, args...);
}
