#include "OnlineTestEnvironment.h"

#include "CLog.h"
#include "CPaintManagerUI.h"
#include "MessageApi.h"
#include "TempDir.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace {

constexpr char kLogName[] = "online-test.log";

std::filesystem::path LogFolder()
{
    static const TempDir folder;
    return folder.path();
}

class OnlineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        duikit::CPaintManagerUI::SetInstance(nullptr);
        CLog::Instance().Init(LogFolder().c_str(), kLogName);
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new OnlineEnvironment);

std::uintmax_t SizeOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

std::filesystem::path TestLogPath()
{
    return LogFolder() / kLogName;
}

LogWatch::LogWatch()
{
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

ResultWindow::ResultWindow()
{
    Create(nullptr, L"online results", duikit::WS_POPUP, 0, 0, 0, 100, 100);
}

ResultWindow::~ResultWindow()
{
    if (duikit::IsWindow(GetHWND()))
        duikit::DestroyWindow(GetHWND());
    duikit::PumpPendingMessages();
}

duikit::LRESULT ResultWindow::HandleMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam)
{
    if (msg == WM_HTTP_RESULT) {
        results.emplace_back(reinterpret_cast<HttpResult*>(wParam));
        return 0;
    }
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

// fontconfig keeps its per-process configuration for the life of the process
// once the kit has started; nothing of ours is suppressed.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
