#include "CLog.h"

#include "DebugOutput.h"
#include "FileUtils.h"
#include "LogRetention.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kMaxMessageChars = 3999;
constexpr size_t kLineChars = 4096;
// "[" thread id "][" timestamp "][ERROR]": the longest prefix a line can get.
constexpr size_t kLongestPrefixChars = 1 + 10 + 2 + 23 + 8;
static_assert(kMaxMessageChars + kLongestPrefixChars < kLineChars,
              "a cut message always fits the line, so lines need no second cut");

constexpr size_t kKeptDailyLogs = 7;
constexpr auto kIdlePoll = std::chrono::milliseconds(100);

const char* LineFormat(int level)
{
    switch (level) {
    case 1:
        return "[%d][%s][INFO]%s";
    case 2:
        return "[%d][%s][WARN]%s";
    case 3:
        return "[%d][%s][ERROR]%s";
    default:
        return "[%d][%s][DEBUG]%s";
    }
}

struct LocalTime {
    std::tm calendar{};
    int milliseconds = 0;
};

LocalTime Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    LocalTime local;
    localtime_r(&now.tv_sec, &local.calendar);
    local.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return local;
}

std::string Timestamp(const LocalTime& time)
{
    const std::tm& t = time.calendar;
    return fmt::sprintf("%d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                        t.tm_min, t.tm_sec, time.milliseconds);
}

// gettid is a system call; a thread's id never changes, so ask once per thread.
pid_t CurrentThreadId()
{
    thread_local const pid_t id = gettid();
    return id;
}

std::string DailyLogName()
{
    const LocalTime now = Now();
    const std::tm& t = now.calendar;
    return fmt::sprintf("%d-%02d-%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

}  // namespace

CLog& CLog::Instance()
{
    static CLog instance;
    return instance;
}

CLog::~CLog()
{
    Stop();
}

void CLog::Init(const char* folder, const char* fileName)
{
    const std::string folderPath = folder ? folder : "";
    CreateDirectoryTree(platform::Utf8ToWide(folderPath));

    ScopedLock guard(&m_lock);
    std::string name;
    if (fileName) {
        name = fileName;
    } else {
        name = DailyLogName();
        DeleteOldLogs(folderPath, kKeptDailyLogs);
    }
    m_logPath = JoinPath(folderPath, name);

    m_file = std::make_shared<LocalFileHandler>();
    if (!m_file->OpenForAppend(m_logPath)) {
        const int error = errno;
        std::printf("open file=%s error=%d\n", m_logPath.c_str(), error);
        std::fflush(stdout);
    }
    if (!IsStarted())
        Start();
}

void CLog::Push(std::string line)
{
    ScopedLock guard(&m_lock);
    m_queue.push_back(std::move(line));
}

void CLog::PushMessage(int level, std::wstring message)
{
    if (message.size() > kMaxMessageChars)
        message.resize(kMaxMessageChars);
    Push(fmt::sprintf(LineFormat(level), CurrentThreadId(), Timestamp(Now()), platform::WideToUtf8(message)));
}

bool CLog::WaitIdle(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            // The writer writes while holding the lock, so an empty queue
            // means every line taken from it is already written.
            ScopedLock guard(&m_lock);
            if (m_queue.empty())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CLog::Run()
{
    while (!m_stopRequested) {
        if (!WriteNextLine())
            SleepUnlessStopped();
    }
    // A program's last lines usually explain how it ended, so an orderly stop
    // writes what was queued by then; lines pushed later are dropped, which
    // keeps a thread that logs without pause from holding up the exit.
    size_t pending = 0;
    {
        ScopedLock guard(&m_lock);
        pending = m_queue.size();
    }
    while (pending-- > 0 && WriteNextLine()) {}
}

bool CLog::WriteNextLine()
{
    ScopedLock guard(&m_lock);
    if (m_queue.empty())
        return false;
    std::string line = std::move(m_queue.front());
    m_queue.pop_front();
    if (m_debugOutput)
        platform::DebugOutput(line);
    else
        AppendToFile(line);
    return true;
}

void CLog::AppendToFile(std::string& line)
{
    // Files here have no text mode: "\n" is the whole line end.
    line += '\n';
    // Without Init there is no file; a line whose open fails is dropped.
    if (!m_file || (!m_file->IsOpen() && !m_file->OpenForAppend(m_logPath)))
        return;
    m_file->Write(line.data(), line.size());
    m_file->Close();
}

void CLog::SleepUnlessStopped()
{
    std::unique_lock<std::mutex> wakeLock(m_wakeMutex);
    m_wake.wait_for(wakeLock, kIdlePoll, [this] { return m_stopRequested.load(); });
}

void CLog::Stop()
{
    if (!IsStarted())
        return;
    {
        std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    Join();
}
