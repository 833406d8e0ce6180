#include "CInstallMgr.h"

#include "Process.h"
#include "ProcessUtils.h"
#include "StringUtils.h"

#include "InstallerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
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

class ProcessEndingTest : public InstallerFixture {};

// The installer ends the converter before it replaces its files.
TEST_F(ProcessEndingTest, RunningConverterOfThisUserIsEndedBeforeTheCopy)
{
    const fs::path programs = m_root / "running";
    fs::create_directories(programs);
    const fs::path converter = programs / "Pictavo.exe";
    fs::copy_file(PICTAVO_STANDIN, converter);
    const platform::LaunchResult started = platform::StartProcess(L"\"" + AnsiToWide(converter.string()) + L"\"");
    ASSERT_TRUE(started.started());
    pid_t found = 0;
    ASSERT_TRUE(WaitUntil([&] { return FindProcessByName(L"Pictavo.exe", found); }));
    if (found != started.pid) {
        platform::TerminateProcess(started.pid);
        GTEST_SKIP() << "another Pictavo.exe runs on this machine (pid " << found << ")";
    }

    CInstallMgr manager(m_records.Sink());
    Prepare(manager);
    // Only the converter: the uninstaller and updater of other tests on this machine live on.
    manager.SetProgramsToEnd({L"Pictavo.exe"});
    manager.SetReleasePause(10ms);
    WriteTextFile(m_payload / "Pictavo.exe", "program");
    manager.IntallSoftware();

    EXPECT_TRUE(WaitUntil([&] { return platform::HasProcessEnded(started.pid); }));
    const std::vector<StepProgress> records = m_records.Take();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), (StepProgress{100, 0, L"安装完成"}));
    EXPECT_EQ(ReadTextFile(m_installDir / "Pictavo.exe"), "program");
}

}  // namespace
