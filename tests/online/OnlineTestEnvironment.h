#pragma once

#include "CWindowWnd.h"
#include "HttpResult.h"
#include "MessagePump.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Shared by the online tests: the process log goes to one known file, and the
// kit is started once so request results can be posted to a real window.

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

// A bare window that keeps the request results posted to it.
class ResultWindow : public duikit::CWindowWnd {
public:
    ResultWindow();
    ~ResultWindow() override;
    const wchar_t* GetWindowClassName() const override { return L"OnlineResultWindow"; }

    std::vector<std::unique_ptr<HttpResult>> results;

protected:
    duikit::LRESULT HandleMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam) override;
};

constexpr int kDeadlineMs = 20000;

// Waits for cond with a deadline, pumping the UI loop; fails with what.
#define PUMP_UNTIL(cond, what)                                                                                         \
    ASSERT_TRUE(duikit::PumpMessagesUntil([&] { return static_cast<bool>(cond); }, kDeadlineMs))                       \
        << "timed out waiting for " << what
