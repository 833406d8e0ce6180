/*
 * Opens one log for the whole test program and gives tests ways to wait for work on other threads.
 * LogWatch notes the size of the log file and later returns what was added, ResultCollector
 * gathers results under a lock, and WaitUntil polls a condition.
 */
#include "OnlineTestEnvironment.h"

#include "CLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

constexpr char kLogName[] = "online-test.log";

std::filesystem::path LogFolder()
{
    static const TempDir folder;
    return folder.path();
}

class OnlineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CLog::Instance().Init(LogFolder().c_str(), kLogName); }
};

// Registered before main runs. Googletest takes ownership and deletes the object, so nothing here
// does.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new OnlineEnvironment);

std::uintmax_t SizeOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // A log file not yet written counts as empty, so a watch then starts at its beginning.
    return error ? 0 : size;
}

}  // namespace

std::filesystem::path TestLogPath()
{
    return LogFolder() / kLogName;
}

LogWatch::LogWatch()
{
    // Lines still queued from earlier work would otherwise be written after the measurement and
    // pass for new ones.
    CLog::Instance().WaitIdle(std::chrono::milliseconds(kDeadlineMs));
    m_startSize = SizeOf(TestLogPath());
}

std::vector<std::string> LogWatch::NewLines() const
{
    EXPECT_TRUE(CLog::Instance().WaitIdle(std::chrono::milliseconds(kDeadlineMs))) << "the log did not catch up";
    std::ifstream file(TestLogPath(), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(m_startSize));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

HttpResultSink ResultCollector::Sink()
{
    // The sink holds a pointer to the collector, which must therefore outlive its requests.
    return [this](std::unique_ptr<HttpResult> result) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_results.push_back(std::move(result));
        m_arrived.notify_all();
    };
}

bool ResultCollector::WaitFor(size_t count)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_arrived.wait_for(hold, std::chrono::milliseconds(kDeadlineMs), [&] { return m_results.size() >= count; });
}

std::vector<std::unique_ptr<HttpResult>> ResultCollector::Take()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_results, {});
}

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Tested before the clock, so a condition that already holds succeeds even with a zero
    // deadline.
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
