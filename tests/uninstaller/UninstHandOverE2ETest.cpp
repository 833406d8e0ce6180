// A second Uninst.exe started while the uninstaller's window is open: it
// hands over to that window, which comes back, and ends at once.
#include "UninstWindowFixture.h"

#include "ChildProcess.h"

#include "SingleInstance.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace duikit;

TEST_F(UninstWindowTest, ASecondUninstallerRestoresTheMinimisedWindowAndEnds)
{
    // This process plays the first uninstaller: it holds the lock, and its window has the uninstaller's title.
    ASSERT_FALSE(EnsureSingleInstance(kUninstMutexName, Title()));
    ShowWindow(m_hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(m_hwnd));

    ChildProcess second({PICTAVO_UNINST_EXE}, {{"QT_QPA_PLATFORM", "offscreen"}}, m_installation / "second.out");
    ASSERT_TRUE(second.Started());
    // The hand-over is answered on this thread, so the loop must run while the second waits.
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsIconic(m_hwnd); }, 20000)) << "the window was not restored";
    EXPECT_EQ(second.WaitForExit(20s), 0) << second.Output();
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    EXPECT_EQ(Page(), 0) << "the window is as the user left it";
}

}  // namespace
