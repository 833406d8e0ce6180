// The converter's tray icon on a real main window: its tip, a left click that
// brings the window back, and the menu of a right click, run through the
// converter's own message loop while a script plays keys on a timer.
#include "MainWindowFixture.h"
#include "ProbeWindow.h"

#include "CPaintManagerUI.h"
#include "ConversionWorker.h"
#include "InputSimulation.h"
#include "controls/CControlUI.h"
#include "detail/CWindowTable.h"
#include "menu/CMenuWnd.h"
#include "shell/TrayIcon.h"

#include <functional>

using namespace duikit;

namespace {

constexpr UINT kTrayIconId = 102;
constexpr UINT_PTR kScriptTimer = 9;
constexpr int kIdleTicksBeforeGivingUp = 500;

std::vector<CMenuWnd*> OpenMenuWindows()
{
    std::vector<CMenuWnd*> menus;
    for (const HWND hwnd : GetProcessWindows())
        if (auto* menu = dynamic_cast<CMenuWnd*>(detail::CWindowTable::Instance().Window(hwnd)))
            menus.push_back(menu);
    return menus;
}

class TrayIconTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // The destroyed window posted the quit message, as at the converter's
        // end; the loop takes it, so it cannot end the next test's loops.
        CPaintManagerUI::MessageLoop();
    }

    // Right-clicks the icon and runs the converter's loop: the steps play one
    // per timer tick, then the loop is ended unless the menu ended it.
    void RightClickAndPlay(std::vector<std::function<void()>> steps)
    {
        size_t next = 0;
        int idle = 0;
        ProbeWindow driver;
        driver.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (msg != WM_TIMER || wParam != kScriptTimer)
                return std::nullopt;
            if (next < steps.size())
                steps[next++]();
            else if (++idle == 20 || idle == kIdleTicksBeforeGivingUp)
                PostQuitMessage(0);
            return 0;
        };
        const HWND driverHwnd = driver.Create(nullptr, L"", WS_POPUP, 0);
        SetTimer(driverHwnd, kScriptTimer, 10);
        ASSERT_TRUE(SimulateTrayClick(hwnd, kTrayIconId, WM_RBUTTONDOWN));
        CPaintManagerUI::MessageLoop();
        DestroyWindow(driverHwnd);
    }
    std::function<void()> Key(WPARAM key)
    {
        return [this, key] { SimulateKey(hwnd, key); };
    }
};

TEST_F(TrayIconTest, TheIconShowsTheApplicationNameAndALeftClickBringsTheMinimisedWindowBack)
{
    EXPECT_EQ(GetTrayTip(hwnd, kTrayIconId), L"Pictavo");
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE);
    PumpPendingMessages();  // the desktop's answer to minimising comes first
    ASSERT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(GetTrayTip(hwnd, kTrayIconId), L"Pictavo") << "the icon stays while the window is minimised";
    ASSERT_TRUE(SimulateTrayClick(hwnd, kTrayIconId, WM_LBUTTONDOWN));
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return !IsIconic(hwnd) && IsWindowVisible(hwnd) && GetForegroundWindow() == hwnd; }, kDeadlineMs))
        << "the window did not come back to the front";
}

TEST_F(TrayIconTest, TheMenuOfARightClickShowsTheWindowOrEndsTheConverter)
{
    struct Row {
        const char* what;
        std::vector<WPARAM> keys;
        bool exits;
    };
    // Exit comes last: it ends this window's life as the converter's.
    const Row rows[] = {
        {"Escape chooses nothing", {VK_ESCAPE}, false},
        {"显示主界面 shows the minimised window", {VK_DOWN, VK_RETURN}, false},
        {"退出 ends the converter as the close button does", {VK_DOWN, VK_DOWN, VK_RETURN}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShowWindow(hwnd, SW_MINIMIZE);
        PumpPendingMessages();
        ASSERT_TRUE(IsIconic(hwnd));
        std::vector<std::wstring> labels;
        RECT menuRect{};
        std::vector<std::function<void()>> steps{[&] {
            const std::vector<CMenuWnd*> menus = OpenMenuWindows();
            ASSERT_EQ(menus.size(), 1u);
            GetWindowRect(menus.front()->GetHWND(), &menuRect);
            for (const wchar_t* item : {L"menu_shownormal", L"menu_exit"}) {
                CControlUI* row = menus.front()->GetPaintManager().FindControl(item);
                CControlUI* label =
                    row ? menus.front()->GetPaintManager().FindSubControlByName(row, L"menu_label") : nullptr;
                labels.push_back(label ? label->GetText() : L"?");
            }
        }};
        for (const WPARAM key : row.keys)
            steps.push_back(Key(key));
        RightClickAndPlay(steps);

        EXPECT_EQ(labels, (std::vector<std::wstring>{L"显示主界面", L"退出"}));
        EXPECT_EQ(menuRect.right - menuRect.left, 100);
        EXPECT_EQ(menuRect.bottom - menuRect.top, 48);
        EXPECT_TRUE(OpenMenuWindows().empty()) << "a menu window outlived its menu";
        EXPECT_EQ(g_ExitFlag.load(), row.exits);
        if (row.exits) {
            EXPECT_FALSE(IsWindowVisible(hwnd));
            EXPECT_EQ(GetTrayTip(hwnd, kTrayIconId), L"") << "exit removes the icon";
        } else if (row.keys.back() == VK_RETURN) {
            EXPECT_FALSE(IsIconic(hwnd));
            EXPECT_TRUE(IsWindowVisible(hwnd));
        }
    }
}

}  // namespace
