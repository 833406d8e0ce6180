/*
 * Creates the real update window and drives it as its thread or a second updater would: status
 * records are posted, window messages are sent, and messages are pumped until a condition holds or
 * five seconds pass. The checks read the status text, the window's state and the main folder. The
 * window's own thread sits in a ten-minute first wait, so the records handled here come from the
 * tests.
 */
#include "CUpdateDlg.h"
#include "UpdateContext.h"

#include "TempDir.h"
#include "TreeSnapshot.h"
#include "UpdateFixtures.h"

#include "CWndShadow.h"
#include "KitConstants.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"
#include "controls/CControlUI.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fs = std::filesystem;
using namespace duikit;

namespace {

constexpr DWORD kUpdaterStyle = 0x10CF0000;
constexpr DWORD kUpdaterExStyle = 0x60000;

// The window with an update thread that only waits: it ends no program and,
// within a test, never reaches the installation.
class UpdateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting is static and outlives the window, which is why TearDown puts it back to
        // Pictavo for the tests that follow.
        CWinBaseEx::SetProgram(SkinProgram::Update);
        CWndShadow::Initialize(nullptr);
        WriteInstallation(m_main.path());
        WriteNestedFile(PackageFile(m_main.path()), "a package");
        UpdateMgrOptions options;
        options.initialWait = std::chrono::minutes(10);
        // Short enough to keep the failure test quick, yet long enough for that test to see the
        // text before the window goes.
        options.failureShown = std::chrono::milliseconds(200);
        options.programsToEnd.clear();
        m_window = new CUpdateDlg(m_main.path().wstring(), options);
        m_hwnd = m_window->Create(nullptr, L"Pictavo", kUpdaterStyle, kUpdaterExStyle, 0, 0, 710, 470);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override
    {
        // Some tests end with the window already closed, so the handle is asked first; m_window is
        // not touched here.
        if (IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        // Empties the queue so that a message left from this test is not delivered during the next
        // one.
        PumpPendingMessages();
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }

    std::wstring StatusText() { return m_window->GetPaintManager().FindControl(L"txtStatus")->GetText(); }

    TempDir m_main;
    CUpdateDlg* m_window = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(UpdateDlgTest, OpensAsAFixedSizeBarSayingTheUpgradeRuns)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_hwnd, &client));
    // Create was asked for 710 by 470, so the 400 by 40 client area is the window's own choice.
    EXPECT_EQ(client.right - client.left, 400);
    EXPECT_EQ(client.bottom - client.top, 40);
    EXPECT_EQ(StatusText(), L"正在升级...");
    EXPECT_EQ(GetWindowLong(m_hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(GetMainExeDir(), m_main.path().wstring());
}

TEST_F(UpdateDlgTest, DownloadAndStepRecordsChangeNothing)
{
    UpdateStopSignal neverStopped;
    for (const int kind : {kUpdateStatusDownload, kUpdateStatusStep}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(PostUpdateStatus({kind, 100, L"解压完成..."}, {}, neverStopped));
        // The text is unchanged before the record is handled too, so the check means something
        // only once the queue has been emptied.
        ASSERT_TRUE(PumpMessagesUntil([this] { return GetQueuedMessageCount(m_hwnd) == 0; }, 5000));
        EXPECT_EQ(StatusText(), L"正在升级...");
        EXPECT_TRUE(IsWindowVisible(m_hwnd));
    }
}

// A refused package must not leave the user without the converter: the bar
// says so, then the converter starts as after a success and the bar goes.
TEST_F(UpdateDlgTest, AFailureIsShownThenTheWindowRestartsTheConverterAndCloses)
{
    UpdateStopSignal neverStopped;
    ASSERT_TRUE(PostUpdateStatus({kUpdateStatusFailure, 100, L"解压失败..."}, {}, neverStopped));
    // The record says L"解压失败..." but the bar shows a text of its own, so the two strings differ.
    ASSERT_TRUE(PumpMessagesUntil([this] { return StatusText() == L"升级失败"; }, 5000));
    EXPECT_TRUE(IsWindowVisible(m_hwnd)) << "the failure is shown first";

    // Nothing in the test closes the window; it goes by itself while messages are pumped, and five
    // seconds is just the upper limit.
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, 5000));
}

TEST_F(UpdateDlgTest, ASecondUpdaterBringsTheBarBack)
{
    // The rows share one window and each sets its state first. The last row checks that a bar
    // already on screen stays there.
    const struct {
        const char* state;
        int showCommand;
    } cases[] = {{"hidden", SW_HIDE}, {"minimised", SW_MINIMIZE}, {"shown", SW_SHOWNORMAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ShowWindow(m_hwnd, c.showCommand);
        COPYDATASTRUCT block{};
        // SendMessage returns after the window has handled the message, so its state can be
        // checked at once without pumping. The block carries no data.
        EXPECT_EQ(SendMessage(m_hwnd, WM_COPYDATA, 2024, reinterpret_cast<LPARAM>(&block)), 1);
        EXPECT_TRUE(IsWindowVisible(m_hwnd));
        EXPECT_FALSE(IsIconic(m_hwnd));
    }
}

TEST_F(UpdateDlgTest, ClosingDuringTheFirstWaitEndsTheThreadAndTouchesNothing)
{
    const auto before = SnapshotTree(m_main.path());
    SendMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE);
    // Closing within five seconds shows that the thread's ten-minute wait is cut short and not sat
    // out.
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, 5000));
    EXPECT_EQ(SnapshotTree(m_main.path()), before) << "the package stays for the next start";
}

}  // namespace
