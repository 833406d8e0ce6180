#pragma once

#include "HttpResult.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Shared by the online tests: the process log goes to one known file, and
// request results are caught by a sink, with no window in between.

// The file the process log writes to in this test binary.
std::filesystem::path TestLogPath();
// Log lines written from now on, once the logger has caught up.
class LogWatch {
public:
    LogWatch();
    std::vector<std::string> NewLines() const;

private:
    std::uintmax_t m_startSize = 0;
};

// Keeps the request results its sink is handed on the workers' threads.
class ResultCollector {
public:
    HttpResultSink Sink();
    // False when fewer than count results arrived by the deadline.
    bool WaitFor(size_t count);
    // The results so far, handed over; the collector starts empty again.
    std::vector<std::unique_ptr<HttpResult>> Take();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::unique_ptr<HttpResult>> m_results;
};

constexpr int kDeadlineMs = 20000;

// Polls cond until it holds or the deadline passes; true when it held.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline);

// Waits for cond with a deadline; fails with what.
#define WAIT_UNTIL(cond, what)                                                                                         \
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(cond); }, std::chrono::milliseconds(kDeadlineMs)))            \
        << "timed out waiting for " << what
