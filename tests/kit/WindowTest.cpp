/*
 * Drives real windows with simulated mouse, key and system input and checks where each event ends
 * up: in the click list, in the other notifications, in a custom handler or in the window's own
 * state. The fixture opens one window and lays it out, since clicks are aimed at the centre of a
 * control's position. Tests step in through the window's replaceable hooks, which have to be set
 * before the event they are meant for. The modal tests act from a timer, because ShowModal does
 * not return until the dialog is closed.
 */
#include "GalleryWindow.h"
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "InputSimulation.h"
#include "controls/CLabelUI.h"
#include "controls/COptionUI.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwnd = window.Open();
        ASSERT_NE(hwnd, nullptr);
        // Control positions come from the layout pass, and Click would otherwise aim at places not
        // yet worked out.
        window.GetPaintManager().UpdateLayout();
    }
    void TearDown() override { DestroyWindow(hwnd); }
    void Click(const wchar_t* name) { SimulateClick(hwnd, CenterOf(window.Find(name))); }
    // The cast is unchecked: the name must belong to an existing COptionUI.
    bool Selected(const wchar_t* name) { return static_cast<COptionUI*>(window.Find(name))->IsSelected(); }

    GalleryWindow window;
    HWND hwnd = nullptr;
};

TEST_F(WindowTest, InitWindowRunsOnTheBuiltTree)
{
    EXPECT_TRUE(window.treeReadyAtInit);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(RectWidth(rc), 760);
}

// Four clicks give two entries, since the label and the disabled button add none. The last note is
// still that of the radio button, so the two clicks after it brought no further notification
// either.
TEST_F(WindowTest, ClicksReachOnClickAndOtherNotificationsReachNotify)
{
    Click(L"btn_ok");
    Click(L"radio_jpg");
    Click(L"label_cjk");
    Click(L"btn_disabled");
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"btn_ok", L"radio_jpg"}));
    EXPECT_EQ(window.notes.back(), (std::pair<std::wstring, std::wstring>{L"selectchanged", L"radio_jpg"}));
}

TEST_F(WindowTest, AHandledCustomMessageNeverReachesTheControls)
{
    const RECT guarded = window.Find(L"radio_bmp")->GetPos();
    // An empty result lets the message go on to the controls, while a value ends its handling.
    // Only the press inside the rectangle is held back; the release still passes, and alone it
    // must not select the option.
    window.custom = [&](UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_LBUTTONDOWN || !PtInRect(guarded, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return std::nullopt;
        return 0;
    };
    Click(L"radio_bmp");
    // Shows that the handler stops one area and not the mouse as a whole.
    Click(L"radio_jpg");
    EXPECT_FALSE(Selected(L"radio_bmp"));
    EXPECT_TRUE(Selected(L"radio_jpg"));
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"radio_jpg"}));
}

TEST_F(WindowTest, CaptionDragsTheWindowButItsButtonsDoNot)
{
    RECT before{};
    GetWindowRect(hwnd, &before);
    const POINT grip = CenterOf(window.Find(L"title"));
    SimulateMouse(hwnd, WM_LBUTTONDOWN, grip);
    // The two distances differ, 40 across and 30 down, so that swapped axes would show.
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{grip.x + 40, grip.y + 30});
    SimulateMouse(hwnd, WM_LBUTTONUP, POINT{grip.x + 40, grip.y + 30});
    RECT after{};
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    Click(L"closeBtn");
    RECT still{};
    GetWindowRect(hwnd, &still);
    EXPECT_EQ(still.left, after.left);
    // The list holds this one click, so the drag on the caption did not count as a click.
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"closeBtn"}));
}

// The plain window acts on Enter, unlike the windows based on CWinBaseEx, where the same key must
// do nothing.
TEST_F(WindowTest, EnterClicksTheFocusedButton)
{
    window.Find(L"btn_ok")->SetFocus();
    SimulateKey(hwnd, VK_RETURN, L"\r");
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"btn_ok"}));
}

TEST_F(WindowTest, SystemCommandsMinimiseRestoreAndNeverMaximiseAFixedWindow)
{
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_FALSE(IsZoomed(hwnd)) << "no WS_MAXIMIZEBOX: the window keeps its size";
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // The two flags make the call ignore its zero position and size, so only the topmost state
    // changes.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(ModalWindowTest, ShowModalReturnsTheCodeGivenToCloseAndTheWindowMayDeleteItself)
{
    GalleryWindow owner;
    const HWND ownerHwnd = owner.Open();
    // On the heap because the onFinal hook deletes it; a local object would be destroyed a second
    // time at the end of the test.
    auto* dialog = new GalleryWindow;
    bool ownerDisabled = false;
    dialog->onClick = [&](GalleryWindow& self, TNotifyUI& msg) {
        if (msg.pSender->GetName() == L"closeBtn")
            self.Close(1);
    };
    dialog->custom = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        // A window timer repeats until it is killed, so it goes first; otherwise a second tick
        // could click again while the dialog closes.
        KillTimer(dialog->GetHWND(), 1);
        // Has to be read while the dialog is open, as the owner is enabled again once ShowModal
        // has returned.
        ownerDisabled = !IsWindowEnabled(ownerHwnd);
        // This dialog was opened without the fixture, so it needs its own layout pass before a
        // control's centre can be clicked.
        dialog->GetPaintManager().UpdateLayout();
        SimulateClick(dialog->GetHWND(), CenterOf(dialog->Find(L"closeBtn")));
        return 0;
    };
    bool finalRan = false;
    // The captured references live in the hook, which is part of the dialog. The flag is therefore
    // set first, and nothing captured may be used after the delete.
    dialog->onFinal = [&] {
        finalRan = true;
        delete dialog;
    };
    dialog->Open(ownerHwnd, L"modal");
    // Started before ShowModal, whose message loop then delivers the tick.
    SetTimer(dialog->GetHWND(), 1, 20);
    // The dialog has deleted itself by the time this returns, so nothing below may use the
    // pointer.
    EXPECT_EQ(dialog->ShowModal(), 1u);
    EXPECT_TRUE(finalRan);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    DestroyWindow(ownerHwnd);
}

TEST(ModalWindowTest, EscapeClosesWithCancel)
{
    GalleryWindow dialog;
    dialog.custom = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        KillTimer(dialog.GetHWND(), 1);
        SimulateKey(dialog.GetHWND(), VK_ESCAPE, L"\x1b");
        return 0;
    };
    dialog.Open();
    SetTimer(dialog.GetHWND(), 1, 20);
    // Without any handler for the key, Escape alone ends the dialog, and the result is IDCANCEL
    // instead of a code passed to Close.
    EXPECT_EQ(dialog.ShowModal(), IDCANCEL);
}

class Fancy : public CLabelUI {
public:
    const wchar_t* GetClass() const override { return L"Fancy"; }
};

TEST(WindowBuildTest, CustomTagsComeFromCreateControl)
{
    GalleryWindow window;
    window.layout =
        L"<Window size=\"200,100\"><VerticalLayout><Fancy name=\"f\"/><Nothing name=\"n\"/></VerticalLayout></Window>";
    std::vector<std::wstring> asked;
    // Asked only for tags the builder does not know itself: the list ends up with Fancy and
    // Nothing but not VerticalLayout. A null answer leaves that one control out, and the rest of
    // the tree is still built.
    window.factory = [&](std::wstring_view name) -> CControlUI* {
        asked.emplace_back(name);
        return name == L"Fancy" ? new Fancy : nullptr;
    };
    const HWND hwnd = window.Open();
    ASSERT_NE(window.Find(L"f"), nullptr);
    EXPECT_STREQ(window.Find(L"f")->GetClass(), L"Fancy");
    EXPECT_EQ(window.Find(L"n"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Fancy", L"Nothing"}));
    DestroyWindow(hwnd);
}

// A missing layout makes Open fail as a whole; no handle is left behind in the window object.
TEST(WindowBuildTest, AWindowWithoutItsLayoutIsNotCreated)
{
    GalleryWindow window;
    window.layout = L"missing.xml";
    EXPECT_EQ(window.Open(), nullptr);
    EXPECT_EQ(window.GetHWND(), nullptr);
}

}  // namespace
