#include "CInstallMgr.h"

#include "Process.h"
#include "ProcessUtils.h"
#include "StringUtils.h"

#include "InstallerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A stand-in converter of this user runs when each case starts.
class ProcessEndingTest : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        const fs::path programs = m_root / "running";
        fs::create_directories(programs);
        const fs::path converter = programs / "Pictavo.exe";
        fs::copy_file(PICTAVO_STANDIN, converter);
        m_converter = platform::StartProcess(L"\"" + AnsiToWide(converter.string()) + L"\"");
        ASSERT_TRUE(m_converter.started());
        pid_t found = 0;
        ASSERT_TRUE(WaitUntil([&] { return FindProcessByName(L"Pictavo.exe", found); }));
        if (found != m_converter.pid) {
            platform::TerminateProcess(m_converter.pid);
            GTEST_SKIP() << "another Pictavo.exe runs on this machine (pid " << found << ")";
        }
    }

    platform::LaunchResult m_converter;
};

// The installer ends the converter before it replaces its files.
TEST_F(ProcessEndingTest, RunningConverterOfThisUserIsEndedBeforeTheCopy)
{
    CInstallMgr manager(m_records.Sink());
    Prepare(manager);
    // Only the converter: the uninstaller and updater of other tests on this machine live on.
    manager.SetProgramsToEnd({L"Pictavo.exe"});
    manager.SetReleasePause(10ms);
    WriteTextFile(m_payload / "Pictavo.exe", "program");
    manager.IntallSoftware();

    EXPECT_TRUE(WaitUntil([&] { return platform::HasProcessEnded(m_converter.pid); }));
    const std::vector<StepProgress> records = m_records.Take();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), (StepProgress{100, 0, L"安装完成"}));
    EXPECT_EQ(ReadTextFile(m_installDir / "Pictavo.exe"), "program");
}

// Closing the window waits for the install thread: a close during the pause
// after ending the converter ends the pause, and nothing is installed.
TEST_F(ProcessEndingTest, AStopDuringThePauseAfterEndingTheConverterEndsItAndTouchesNothing)
{
    auto manager = std::make_unique<CInstallMgr>(m_records.Sink());
    Prepare(*manager);
    manager->SetProgramsToEnd({L"Pictavo.exe"});
    // Far longer than this test may take: only the stop can end it in time.
    manager->SetReleasePause(10min);
    WriteTextFile(m_payload / "Pictavo.exe", "program");
    ASSERT_TRUE(manager->BeginInstallThread());
    ASSERT_TRUE(WaitUntil([&] { return platform::HasProcessEnded(m_converter.pid); }));

    const auto closing = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 20s) << "the pause kept the window from closing";
    EXPECT_EQ(m_records.Take(), (std::vector<StepProgress>{{5, 0, L""}}));
    EXPECT_FALSE(fs::exists(m_installDir / "Pictavo.exe"));
}

}  // namespace
