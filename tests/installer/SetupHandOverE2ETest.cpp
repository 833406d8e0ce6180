// A second Setup.exe started while the installer's window is open: it hands
// over to that window, which comes back, and ends at once.
#include "SetupWindowFixture.h"

#include "ChildProcess.h"

#include "PrivatePlaces.h"
#include "SingleInstance.h"

#include "TextEncoding.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using namespace duikit;

TEST_F(SetupWindowTest, ASecondSetupProgramRestoresTheMinimisedWindowAndEnds)
{
    // This process plays the first installer: it holds the lock, and its window has the setup title.
    ASSERT_FALSE(EnsureSingleInstance(kSetupMutexName, GetSetupTitle()));
    ShowWindow(m_hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(m_hwnd));

    ChildProcess second({PICTAVO_SETUP_EXE},
                        {{"QT_QPA_PLATFORM", "offscreen"},
                         {"LSAN_OPTIONS", "suppressions=" PICTAVO_INSTALLER_LSAN_SUPPRESSIONS ":print_suppressions=0"}},
                        m_package / "second.out");
    ASSERT_TRUE(second.Started());
    // The hand-over is answered on this thread, so the loop must run while the second waits.
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsIconic(m_hwnd); }, 20000)) << "the window was not restored";
    EXPECT_EQ(second.WaitForExit(20s), 0) << second.Output();
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    EXPECT_EQ(Page(), 0) << "the window is as the user left it";
}

TEST(SetupProgramTest, StartsWithItsLogInThePrivateFolderAndTheLockTaken)
{
    TempDir output;
    ChildProcess first({PICTAVO_SETUP_EXE},
                       {{"QT_QPA_PLATFORM", "offscreen"},
                        {"LSAN_OPTIONS", "suppressions=" PICTAVO_INSTALLER_LSAN_SUPPRESSIONS ":print_suppressions=0"}},
                       output / "first.out");
    ASSERT_TRUE(first.Started());
    const std::filesystem::path log = std::filesystem::path(platform::WideToUtf8(PrivateLogFolder())) / "install.log";
    EXPECT_TRUE(PumpMessagesUntil([&log] { return std::filesystem::exists(log); }, 20000)) << "no install.log";
    EXPECT_TRUE(EnsureSingleInstance(kSetupMutexName, GetSetupTitle())) << "the installer holds its lock";
    EXPECT_EQ(first.WaitForExit(0ms), -1) << "the installer ended: " << first.Output();
}

}  // namespace
